# What `cmake --install` puts in place, and the Debian packages that
# `cpack -G DEB` makes of it (scripts/package.sh builds them as a
# distribution does).

# The project's own name and address, for the package's Maintainer and
# Homepage and the software centre's listing.
set(BRAINTEASERS_MAINTAINER "brainteasers developers <brainteasers@example.org>")
set(BRAINTEASERS_APPSTREAM_ID org.example.brainteasers)

# The folder of the program is chosen when it is installed, since
# `cmake --install --prefix` may name another prefix than the configuration
# did: games/ where a distribution keeps its games (/usr, /usr/local; on
# every user's PATH there), bin/ under any other prefix (~/.local/bin is on a
# user's PATH, ~/.local/games on no one's). The program finds its documents
# from its own folder, so either works.
#
# The program is installed stripped (a cold start reads the whole file).
# While CPack stages a package it stays whole: CPack splits the debug
# symbols off into the -dbgsym package and strips it then. A whole program
# is installed with `cmake -DCMAKE_INSTALL_DO_STRIP=OFF -P
# build/cmake_install.cmake`.
install(CODE [[
  if(CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/*$")
    set(BRAINTEASERS_PROGRAM_DIRECTORY games)
  else()
    set(BRAINTEASERS_PROGRAM_DIRECTORY bin)
  endif()
  if(NOT DEFINED CMAKE_INSTALL_DO_STRIP AND NOT DEFINED ENV{BRAINTEASERS_STAGING_PACKAGE})
    set(CMAKE_INSTALL_DO_STRIP ON)
  endif()
]])
install(TARGETS brainteasers RUNTIME DESTINATION "\${BRAINTEASERS_PROGRAM_DIRECTORY}")

# compressDocument(TARGET FILE): FILE, in the build directory, compressed
# beside it as Debian keeps man pages and changelogs (-n: no name or time
# stamp inside, so the same sources give the same file), by TARGET, which
# the default build makes.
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

set(CPACK_PACKAGE_CONTACT "${BRAINTEASERS_MAINTAINER}")

# The documents, with the changelog and the copyright a Debian package
# carries.
configure_file(docs/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
compressDocument(compressed_changelog changelog)
install(FILES README.md docs/keys.md docs/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The desktop's application menu and software centre: an entry that opens
# the program in the user's terminal, its icon at the sizes the icon theme
# looks for (drawn from the SVG by scripts/render-icons.sh), and the
# AppStream metadata under the same id.
configure_file(docs/desktop/brainteasers.desktop
               ${PROJECT_BINARY_DIR}/${BRAINTEASERS_APPSTREAM_ID}.desktop @ONLY)
configure_file(docs/desktop/brainteasers.metainfo.xml
               ${PROJECT_BINARY_DIR}/${BRAINTEASERS_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${BRAINTEASERS_APPSTREAM_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/${BRAINTEASERS_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES docs/desktop/brainteasers.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
file(GLOB iconSizes RELATIVE ${PROJECT_SOURCE_DIR}/docs/desktop/icons
     ${PROJECT_SOURCE_DIR}/docs/desktop/icons/*)
foreach(size IN LISTS iconSizes)
  install(FILES docs/desktop/icons/${size}/brainteasers.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()

set(CPACK_PACKAGE_NAME brainteasers)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arithmetic brain-teasers on a text screen")
set(CPACK_PACKAGE_DESCRIPTION
    "Four arithmetic brain-teasers on an 80 x 25 text screen, black on red, for one\n"
    "person at a keyboard: type a number or two, watch the program work through a\n"
    "short chain of arithmetic one step at a time, and see your numbers come back.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The program is staged whole; CPack keeps its debug symbols in
# brainteasers-dbgsym and strips the program in the main package.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_staging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/repair_dbgsym.cmake)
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
