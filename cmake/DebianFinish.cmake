# SPDX-License-Identifier: Apache-2.0
# Run by CPack on the finished packages: libvelmor0 keeps its ldconfig
# trigger only. CPack writes postinst and postrm scripts that call ldconfig
# for any package with a library in /usr/lib, which Debian has done with a
# trigger since ldconfig learnt to run from one.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${package} NAME)
  if(NOT name MATCHES "^libvelmor[0-9]+_")
    continue()
  endif()
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/rebuild-${name})
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb -R ${package} ${tree} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot unpack ${name}")
  endif()
  file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b ${tree} ${package}
                  OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot pack ${name} again")
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
