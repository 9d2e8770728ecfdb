# SPDX-License-Identifier: Apache-2.0
# velmor_library(NAME <name> [DEPS targets...])
# A static, position-independent archive from every .cc file in the calling
# folder (not below it), with the repository root on the include path so that
# headers are included as "store/contents.h". Its symbols keep default
# visibility: libvelmor.so's version script decides which are public and which
# only its own programs may link (library/velmor.map).
function(velmor_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  add_library(velmor_${ARG_NAME} STATIC ${sources})
  velmor_internal_visibility(velmor_${ARG_NAME})
  add_library(Velmor::${ARG_NAME} ALIAS velmor_${ARG_NAME})
  target_include_directories(velmor_${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(velmor_${ARG_NAME} PUBLIC ${ARG_DEPS})
endfunction()

# Code linked whole into libvelmor.so that the programs call: exported (the
# version script puts it under VELMOR_PRIVATE), and inline functions too, so
# that a program and the library never hold two copies of a static local.
function(velmor_internal_visibility target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
endfunction()

# velmor_test(NAME <name> [SERVER] DEPS targets...)
# One GoogleTest executable from every .cc file in the calling folder,
# registered with CTest test by test. SERVER: its tests need the run's
# throw-away PostgreSQL server (the CTest fixture "server").
function(velmor_test)
  cmake_parse_arguments(ARG "SERVER" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  add_executable(test_${ARG_NAME} ${sources})
  target_link_libraries(test_${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${ARG_NAME} PRIVATE VELMOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             VELMOR_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_SERVER)
    list(APPEND properties FIXTURES_REQUIRED server)
  endif()
  gtest_discover_tests(test_${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# velmor_test_on_server(TEST <name> NAME <ctest name> [FILTER <gtest filter>])
# Runs test_<name> once more (whole, or the filter's tests) with each test's
# store on the run's throw-away PostgreSQL server, as "<ctest name>.OnAServerStore".
function(velmor_test_on_server)
  cmake_parse_arguments(ARG "" "TEST;NAME;FILTER" "" ${ARGN})
  set(args)
  if(ARG_FILTER)
    set(args --gtest_filter=${ARG_FILTER})
  endif()
  add_test(NAME ${ARG_NAME}.OnAServerStore COMMAND test_${ARG_TEST} ${args})
  set_tests_properties(${ARG_NAME}.OnAServerStore PROPERTIES FIXTURES_REQUIRED server
                       ENVIRONMENT "VELMOR_TEST_STORE=server;QT_QPA_PLATFORM=offscreen")
endfunction()
