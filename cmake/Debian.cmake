# SPDX-License-Identifier: Apache-2.0
# The Debian packages of the install components (cpack, or
# scripts/make-debs.sh for packages built as a distribution builds them).
set(VELMOR_MAINTAINER "Velmor developers <velmor-maintainers@example.org>"
    CACHE STRING "The Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELMOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMOR_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL lib dev tools doc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# Depends from what the library and programs link (Qt 6, SQLite, libpq);
# the library itself is no system library, so its dependents name it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})

set(velmor_exact "(= ${PROJECT_VERSION})")
# CPack indents every line after the first by one space.
set(velmor_about
    "Velmor lets the users of an application design the printed reports it\n"
    "makes: a banded page editor (page form, headers, footers and details) with\n"
    "fields, text, boxes, lines, images and check boxes, and a runtime that\n"
    "applies the chosen design to the report the application prints. Designs\n"
    "live in a design store, a SQLite file or a PostgreSQL database shared by\n"
    "many desks, and travel between stores in an exchange file.")
string(REPLACE ";" "" velmor_about "${velmor_about}")

set(CPACK_DEBIAN_LIB_PACKAGE_NAME libvelmor0)
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
# The shlibs file, and ldconfig from a trigger rather than maintainer scripts.
configure_file(${PROJECT_SOURCE_DIR}/packaging/shlibs.in ${CMAKE_BINARY_DIR}/debian-lib/shlibs @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/triggers ${CMAKE_BINARY_DIR}/debian-lib/triggers COPYONLY)
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian-lib/shlibs ${CMAKE_BINARY_DIR}/debian-lib/triggers)
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_LIB_DESCRIPTION
    "embeddable banded report designer and report runtime - library\n${velmor_about}\n.\nThis package holds the shared library.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvelmor-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libvelmor0 ${velmor_exact}, qt6-base-dev")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "embeddable banded report designer and report runtime - development files\n${velmor_about}\n.\nThis package holds the headers, the CMake package and pkg-config file\nto build a host application on libvelmor, and velmor-headless, which\nruns the designer from a script for automated tests.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME velmor-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libvelmor0 ${velmor_exact}")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS "velmor-doc")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "embeddable banded report designer and report runtime - programs\n${velmor_about}\n.\nThis package holds the designer as a desktop program, velmor-print\n(prints a design with data, in batches or to a print queue),\nvelmor-store (administers a design store) and velmor-demo, a small\nhost application with sample reports.")

set(CPACK_DEBIAN_DOC_PACKAGE_NAME velmor-doc)
set(CPACK_DEBIAN_DOC_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_DOC_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_DOC_DESCRIPTION
    "embeddable banded report designer and report runtime - documentation\n${velmor_about}\n.\nThis package holds the user guide and the guides to the print data,\nstore JSON and headless script formats.")

# Per package: the copyright file and changelog Debian wants, and no RPATH
# (the library lies in the system's directory).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianFinish.cmake)
set(CPACK_VELMOR_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_VELMOR_PACKAGES "lib=libvelmor0;dev=libvelmor-dev;tools=velmor-tools;doc=velmor-doc")
include(CPack)
