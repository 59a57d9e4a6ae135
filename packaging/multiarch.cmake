# CPack post-build script: writes each package's Multi-Arch field into its control file, which
# the DEB generator of this CMake cannot do. CPACK_VORLAN_MULTIARCH holds PACKAGE=VALUE pairs; a
# package not named gets no field. Each package is unpacked and rebuilt with dpkg-deb, owned
# by root as CPack builds it, its compression kept. (Only CPACK_ variables reach this script.)
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(deb ${CPACK_PACKAGE_FILES})
  execute_process(COMMAND ${DPKG_DEB} -f ${deb} Package
                  OUTPUT_VARIABLE package OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(value "")
  foreach(pair ${CPACK_VORLAN_MULTIARCH})
    if(pair MATCHES "^${package}=(.*)$")
      set(value ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(value STREQUAL "")
    continue()
  endif()
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${DPKG_DEB} -R ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${tree}/DEBIAN/control control)
  # Fields begin a line; the leading line end lets the first field match as well.
  set(control "\n${control}")
  if(control MATCHES "\nMulti-Arch:" OR NOT control MATCHES "\nArchitecture: ")
    message(FATAL_ERROR "${package}: unexpected control file:${control}")
  endif()
  string(REGEX REPLACE "(\nArchitecture: [^\n]*\n)" "\\1Multi-Arch: ${value}\n" control
                       "${control}")
  string(SUBSTRING "${control}" 1 -1 control)
  file(WRITE ${tree}/DEBIAN/control "${control}")
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Z${CPACK_DEBIAN_COMPRESSION_TYPE}
                          --build ${tree} ${deb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
