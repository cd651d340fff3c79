# The shared test support (tests/*.cpp: the fresh embedded database, the local Firebird server, ...) is built
# once as orv_test_support, which also owns the tests' precompiled header. Every test executable links it and
# reuses that header, so all of them see the same Qt modules (the header is only valid for the same macros).
function(orv_add_test_support)
  file(GLOB _sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/*.cpp" "${PROJECT_SOURCE_DIR}/tests/*.h")
  add_library(orv_test_support STATIC ${_sources})
  target_include_directories(orv_test_support PUBLIC "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(orv_test_support PUBLIC orv_data Qt6::Test Qt6::Widgets Qt6::Network)
  # Public: a precompiled header is only used where every macro it was built with is defined alike.
  target_compile_definitions(orv_test_support PUBLIC ORV_TEST_FIREBIRD_SYSTEM_ROOT="${ORV_FIREBIRD_SYSTEM_ROOT}")
  target_precompile_headers(orv_test_support PRIVATE <QtWidgets> <QtTest>)
  # Qt Test names each test's own folders for QFINDTESTDATA, which no test uses; folders that differ from test
  # to test would void the shared header for all of them.
  target_compile_options(orv_test_support PUBLIC -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()

# Every tests/<module>/tst_<unit>.cpp becomes one Qt Test executable and one CTest test.
# Usage in tests/<module>/CMakeLists.txt:
#   orv_add_tests([UNITS tst_a tst_b ...] LIBS orv_data [EXTRA_SOURCES ...])
# Each test links only what its subject needs: a call with UNITS adds the tests it names, linked with its LIBS;
# the call without UNITS adds the folder's other tests, so it comes last.
function(orv_add_tests)
  cmake_parse_arguments(ARG "" "" "UNITS;LIBS;EXTRA_SOURCES" ${ARGN})
  foreach(_extra IN LISTS ARG_EXTRA_SOURCES)
    if(_extra MATCHES "/tests/[^/]+\\.cpp$")
      message(FATAL_ERROR "${_extra} is part of orv_test_support, which every test links: drop it from EXTRA_SOURCES")
    endif()
  endforeach()
  get_directory_property(_added ORV_TESTS_ADDED)
  get_directory_property(_rest_added ORV_TESTS_REST_ADDED)
  if(_rest_added)
    message(FATAL_ERROR "orv_add_tests: the call without UNITS adds the rest of the folder and must come last")
  endif()
  if(ARG_UNITS)
    set(_tests "")
    foreach(_unit IN LISTS ARG_UNITS)
      set(_src "${CMAKE_CURRENT_SOURCE_DIR}/${_unit}.cpp")
      if(NOT EXISTS "${_src}")
        message(FATAL_ERROR "orv_add_tests: no ${_unit}.cpp in ${CMAKE_CURRENT_SOURCE_DIR}")
      endif()
      list(APPEND _tests "${_src}")
    endforeach()
  else()
    file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    if(_added)
      list(REMOVE_ITEM _tests ${_added})
    endif()
    set_directory_properties(PROPERTIES ORV_TESTS_REST_ADDED TRUE)
  endif()
  set_property(DIRECTORY APPEND PROPERTY ORV_TESTS_ADDED ${_tests})
  get_filename_component(_module "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  foreach(_src IN LISTS _tests)
    get_filename_component(_name "${_src}" NAME_WE)
    set(_target "${_module}_${_name}")
    add_executable(${_target} "${_src}" ${ARG_EXTRA_SOURCES})
    target_link_libraries(${_target} PRIVATE orv_test_support ${ARG_LIBS})
    set_target_properties(${_target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM orv_test_support)
    add_test(NAME ${_target} COMMAND ${_target})
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/firebird-lock/${_target}")
    set_tests_properties(${_target} PROPERTIES
      # Each test its own lock folder for the embedded engine: one stuck process never stalls the others.
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORV_SOURCE_DIR=${PROJECT_SOURCE_DIR};LC_ALL=C.UTF-8;FIREBIRD_LOCK=${CMAKE_BINARY_DIR}/firebird-lock/${_target};ORV_CAIXA_CHAVE=${CMAKE_BINARY_DIR}/test-keys/${_target}/estacao.chave"
      TIMEOUT 300)
  endforeach()
endfunction()
