# Every tests/<module>/tst_<unit>.cpp becomes one Qt Test executable and one CTest test.
# Usage in tests/<module>/CMakeLists.txt: orv_add_tests(LIBS orv_data [EXTRA_SOURCES ...])
function(orv_add_tests)
  cmake_parse_arguments(ARG "" "" "LIBS;EXTRA_SOURCES" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  get_filename_component(_module "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  foreach(_src IN LISTS _tests)
    get_filename_component(_name "${_src}" NAME_WE)
    set(_target "${_module}_${_name}")
    add_executable(${_target} "${_src}" ${ARG_EXTRA_SOURCES})
    target_link_libraries(${_target} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${_target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${_target} PRIVATE ORV_TEST_FIREBIRD_SYSTEM_ROOT="${ORV_FIREBIRD_SYSTEM_ROOT}")
    add_test(NAME ${_target} COMMAND ${_target})
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/firebird-lock/${_target}")
    set_tests_properties(${_target} PROPERTIES
      # Each test its own lock folder for the embedded engine: one stuck process never stalls the others.
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORV_SOURCE_DIR=${PROJECT_SOURCE_DIR};LC_ALL=C.UTF-8;FIREBIRD_LOCK=${CMAKE_BINARY_DIR}/firebird-lock/${_target}"
      TIMEOUT 300)
  endforeach()
endfunction()
