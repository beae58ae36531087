# The Debian package: cpack -G DEB in the build folder makes it from the install rules; a build
# configured with -DCMAKE_INSTALL_PREFIX=/usr puts the game in Debian's folders for games. The
# programs carry glyphs of GNU Unifont, built in from the package unifont: a Debian source
# package of vorpelix names it in Built-Using, which CPack cannot write.
# The source package: cpack --config CPackSourceConfig.cmake makes vorpelix-VERSION.tar.xz of
# the source folder, without the build folders and what git ignores.
set(VORPELIX_MAINTAINER "The vorpelix developers <vorpelix@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorpelix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VORPELIX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player worm game for one keyboard, with a level editor")
set(CPACK_PACKAGE_DESCRIPTION
    "A magenta worm and a cyan worm crawl over a playfield of 24 by 24
cells, eat the food that turns up, grow and speed up with it, leave poop
behind and die when they crawl into a wall, a worm, poop or off the
field. A worm that finds the hole carries its score on to the next
level; a worm that dies may enter the table of the five best results.

The package holds the game vorpelix, its level editor vorpedit and 15
levels. The game's texts are in Finnish.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VORPELIX_MAINTAINER})
# Debian's section games holds the packages whose commands are in /usr/games.
if(CMAKE_INSTALL_FULL_BINDIR STREQUAL "/usr/games")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
else()
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VORPELIX_HOMEPAGE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link (SDL2's runtime, the C and C++ libraries) become the
# dependencies, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cpack-options.cmake.in
               ${CMAKE_CURRENT_BINARY_DIR}/cpack-options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack-options.cmake)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME vorpelix-${PROJECT_VERSION})
# The patterns meet whole paths: the top folders are anchored at the source folder.
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" SOURCE_PATTERN "${CMAKE_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${SOURCE_PATTERN}/(\\.git|build[^/]*|shots)(/|$)" "/node_modules/"
    "/__pycache__/" "\\.swp$")
include(CPack)
