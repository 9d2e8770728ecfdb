# SPDX-License-Identifier: Apache-2.0
# What `cmake --install` puts in place, in four components that are also the
# Debian packages CPack makes (cmake/Debian.cmake):
#   lib    libvelmor.so.0, the library alone                  -> libvelmor0
#   dev    headers, the .so link, CMake package, pkg-config
#          file and velmor-headless, the developer's tool     -> libvelmor-dev
#   tools  the designer, velmor-print, velmor-store and
#          velmor-demo, with the samples                      -> velmor-tools
#   doc    the README and the user documentation              -> velmor-doc
include(CMakePackageConfigHelpers)

set(VELMOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velmor)

install(TARGETS velmor EXPORT VelmorTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/velmor DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
        FILES_MATCHING PATTERN "*.h")

set(velmor_programs)
foreach(program velmor-store velmor-print velmor-headless velmor-designer velmor-demo)
  if(TARGET ${program})
    list(APPEND velmor_programs ${program})
  endif()
endforeach()
function(velmor_program_component program out)
  if(program STREQUAL "velmor-headless")
    set(${out} dev PARENT_SCOPE)
  else()
    set(${out} tools PARENT_SCOPE)
  endif()
endfunction()

# Each program with its man page (from its --help, when help2man is there)
# and its bash completion.
find_program(VELMOR_HELP2MAN help2man)
set(velmor_man_pages)
foreach(program ${velmor_programs})
  velmor_program_component(${program} component)
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  install(FILES tools/cli/completion.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME ${program} COMPONENT ${component})
  if(VELMOR_HELP2MAN)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DOUTPUT=${page}
              -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
      DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
      COMMENT "Man page of ${program}" VERBATIM)
    list(APPEND velmor_man_pages ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endif()
endforeach()
if(velmor_man_pages)
  add_custom_target(velmor_man_pages ALL DEPENDS ${velmor_man_pages})
endif()
if(TARGET velmor-designer)
  install(FILES tools/velmor-designer/velmor-designer.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT tools)
  install(FILES tools/velmor-designer/velmor-designer.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT tools)
endif()

install(EXPORT VelmorTargets NAMESPACE Velmor:: DESTINATION ${VELMOR_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(cmake/VelmorConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/VelmorConfig.cmake
                              INSTALL_DESTINATION ${VELMOR_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VelmorConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VelmorConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/VelmorConfigVersion.cmake
        DESTINATION ${VELMOR_CMAKE_DIR} COMPONENT dev)

# Relocatable: the prefix is found from where the file lies.
file(RELATIVE_PATH VELMOR_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(cmake/velmor.pc.in ${CMAKE_CURRENT_BINARY_DIR}/velmor.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/velmor.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

set(velmor_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmor)
install(FILES README.md DESTINATION ${velmor_docdir} COMPONENT doc)
install(DIRECTORY docs/ DESTINATION ${velmor_docdir} COMPONENT doc
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
install(DIRECTORY samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velmor/samples COMPONENT tools)

include(cmake/Debian.cmake)
