# SPDX-License-Identifier: Apache-2.0
# Run by CPack on the staged components before it makes the packages: each
# gets /usr/share/doc/<package>/copyright and changelog.gz, and the programs
# lose the RPATH that finds the library beside them in other prefixes.
foreach(entry IN LISTS CPACK_VELMOR_PACKAGES)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 component)
  list(GET pair 1 package)
  set(root ${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})
  if(NOT IS_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY}/${component})
    continue()
  endif()
  set(doc ${root}/share/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  file(COPY_FILE ${CPACK_VELMOR_SOURCE_DIR}/packaging/copyright ${doc}/copyright)
  file(COPY_FILE ${CPACK_VELMOR_SOURCE_DIR}/packaging/changelog ${doc}/changelog)
  execute_process(COMMAND gzip -9nf ${doc}/changelog RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${doc}/changelog")
  endif()
  file(GLOB programs ${root}/bin/*)
  foreach(program IN LISTS programs)
    file(RPATH_REMOVE FILE ${program})
  endforeach()
  # Files and directories as a package holds them, whatever the umask.
  execute_process(COMMAND chmod -R u+rwX,go+rX,go-w ${CPACK_TEMPORARY_DIRECTORY}/${component})
endforeach()
