# SPDX-License-Identifier: Apache-2.0
# The API reference: Doxygen HTML and a .qch for Qt Creator, from the public
# headers. Built with the project when doxygen is there; the test
# ApiReference builds it again with every warning (an undocumented public
# name among them) an error.
find_program(VELMOR_DOXYGEN doxygen)
find_program(VELMOR_QHELPGENERATOR qhelpgenerator PATHS /usr/lib/qt6/libexec /usr/lib/qt6/bin
             NO_DEFAULT_PATH)
if(NOT VELMOR_DOXYGEN)
  message(STATUS "doxygen not found: no API reference")
  return()
endif()

set(VELMOR_API_QHP NO)
if(VELMOR_QHELPGENERATOR)
  set(VELMOR_API_QHP YES)
endif()

# docs/api/Doxyfile.in for OUTPUT_DIR with WARN_AS_ERROR set to WARN.
function(velmor_doxyfile file output warn)
  set(VELMOR_API_OUTPUT ${output})
  set(VELMOR_API_WARN_AS_ERROR ${warn})
  configure_file(${PROJECT_SOURCE_DIR}/docs/api/Doxyfile.in ${file} @ONLY)
endfunction()

set(api_dir ${CMAKE_CURRENT_BINARY_DIR}/api)
velmor_doxyfile(${CMAKE_CURRENT_BINARY_DIR}/Doxyfile ${api_dir} NO)
file(GLOB_RECURSE api_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/velmor/*.h)
add_custom_command(OUTPUT ${api_dir}/html/index.html
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${api_dir}
                   COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${VELMOR_DOXYGEN}
                           ${CMAKE_CURRENT_BINARY_DIR}/Doxyfile
                   DEPENDS ${api_headers} ${PROJECT_SOURCE_DIR}/docs/api/mainpage.md
                           ${CMAKE_CURRENT_BINARY_DIR}/Doxyfile
                   COMMENT "API reference")
add_custom_target(api-doc ALL DEPENDS ${api_dir}/html/index.html)

set(velmor_api_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmor)
install(DIRECTORY ${api_dir}/html/ DESTINATION ${velmor_api_docdir}/api COMPONENT doc)
if(VELMOR_QHELPGENERATOR)
  install(FILES ${api_dir}/velmor.qch DESTINATION ${velmor_api_docdir} COMPONENT doc)
endif()

if(VELMOR_BUILD_TESTS)
  velmor_doxyfile(${CMAKE_CURRENT_BINARY_DIR}/Doxyfile.check ${CMAKE_CURRENT_BINARY_DIR}/api-check
                  FAIL_ON_WARNINGS)
  add_test(NAME ApiReference
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-api-doc.sh ${VELMOR_DOXYGEN}
                   ${CMAKE_CURRENT_BINARY_DIR}/Doxyfile.check ${CMAKE_CURRENT_BINARY_DIR}/api-check
                   ${VELMOR_API_QHP})
endif()
