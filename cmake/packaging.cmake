# What `cmake --install` puts in place, and the Debian package that
# `cpack -G DEB` makes of it.

# Debian keeps games in /usr/games (on every user's PATH, not root's).
set(BRAINTEASERS_INSTALL_GAMESDIR games CACHE PATH
    "Where the program is installed, under the prefix")
install(TARGETS brainteasers RUNTIME DESTINATION ${BRAINTEASERS_INSTALL_GAMESDIR})

# compressDocument(TARGET FILE): FILE, in the build directory, compressed
# beside it as Debian keeps man pages and changelogs (-n: no name or time
# stamp inside, so the same sources give the same file), by TARGET.
find_program(GZIP gzip REQUIRED)
function(compressDocument target file)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND ${GZIP} -9nc ${file} > ${file}.gz
    DEPENDS ${PROJECT_BINARY_DIR}/${file}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${file}.gz)
endfunction()

# The man page, with the version and the documentation directory filled in.
configure_file(docs/brainteasers.6 ${PROJECT_BINARY_DIR}/brainteasers.6 @ONLY)
compressDocument(compressed_man_page brainteasers.6)
install(FILES ${PROJECT_BINARY_DIR}/brainteasers.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_CONTACT "brainteasers developers <brainteasers@example.org>")

# The documents, with the changelog and the copyright a Debian package
# carries.
configure_file(docs/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
compressDocument(compressed_changelog changelog)
install(FILES README.md docs/keys.md docs/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME brainteasers)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arithmetic brain-teasers on a text screen")
set(CPACK_PACKAGE_DESCRIPTION
    "Four arithmetic brain-teasers on an 80 x 25 text screen, black on red, for one\n"
    "person at a keyboard: type a number or two, watch the program work through a\n"
    "short chain of arithmetic one step at a time, and see your numbers come back.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(ALSA_FOUND)
  # The sound library is opened when the program starts; without it the
  # tones are silent.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libasound2)
endif()
include(CPack)
