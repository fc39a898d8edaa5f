# Run by CPack once it has made the packages: puts the debug symbols'
# package in the form Debian's own take. CPack (3.25) lists the file in its
# md5sums under the absolute path it was staged at and leaves it executable;
# and a Debian package has its copyright and changelog, which the symbols'
# package takes from the program's through a link to its documents folder,
# as debhelper makes it. The package is mended where CPack made it, before
# it copies it out.
list(FILTER CPACK_PACKAGE_FILES INCLUDE REGEX "-dbgsym_[^/]*\\.ddeb$")
foreach(ddeb IN LISTS CPACK_PACKAGE_FILES)
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/dbgsym-repair")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${ddeb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE debugFiles RELATIVE "${tree}" "${tree}/usr/lib/debug/*")
  set(md5sums "")
  foreach(debugFile IN LISTS debugFiles)
    file(CHMOD "${tree}/${debugFile}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 "${tree}/${debugFile}" sum)
    string(APPEND md5sums "${sum}  ${debugFile}\n")
  endforeach()
  file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")
  file(MAKE_DIRECTORY "${tree}/usr/share/doc")
  file(CREATE_LINK ${CPACK_PACKAGE_NAME} "${tree}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym"
       SYMBOLIC)
  execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${ddeb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
