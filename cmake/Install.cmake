# SPDX-License-Identifier: Apache-2.0
# What `cmake --install` puts in place: libvelmor.so, the public headers, the
# programs, a CMake package (find_package(Velmor) -> Velmor::velmor) and a
# pkg-config file; CPack makes a Debian package of the same.
include(CMakePackageConfigHelpers)

set(VELMOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velmor)

install(TARGETS velmor EXPORT VelmorTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/velmor DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")

set(velmor_programs)
foreach(program velmor-store velmor-print velmor-headless velmor-designer velmor-demo)
  if(TARGET ${program})
    list(APPEND velmor_programs ${program})
  endif()
endforeach()
install(TARGETS ${velmor_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT VelmorTargets NAMESPACE Velmor:: DESTINATION ${VELMOR_CMAKE_DIR})
configure_package_config_file(cmake/VelmorConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/VelmorConfig.cmake
                              INSTALL_DESTINATION ${VELMOR_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VelmorConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VelmorConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/VelmorConfigVersion.cmake
        DESTINATION ${VELMOR_CMAKE_DIR})

# Relocatable: the prefix is found from where the file lies.
file(RELATIVE_PATH VELMOR_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(cmake/velmor.pc.in ${CMAKE_CURRENT_BINARY_DIR}/velmor.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/velmor.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(velmor_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmor)
install(FILES README.md DESTINATION ${velmor_docdir})
install(DIRECTORY docs/ DESTINATION ${velmor_docdir} FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(DIRECTORY samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velmor/samples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velmor developers <velmor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Embeddable banded end-user report designer and report runtime")
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends from what the library and programs link (Qt 6, SQLite).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
