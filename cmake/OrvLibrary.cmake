# orv_widget_library(<target>): the target's sources reuse orv_ui's precompiled Qt Widgets header. The widget
# libraries all sit under src/ and link orv_ui, so they compile with the macros that header was built with.
function(orv_widget_library target)
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM orv_ui)
endfunction()

# orv_library(<target> <dependencies...>): a static library of the *.cpp and *.h of the calling folder, with
# src/ as its include root. A folder that holds only headers gives an interface library.
function(orv_library target)
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  file(GLOB _units CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(_units)
    add_library(${target} STATIC ${_sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()
