# The Debian package: cpack -G DEB in the build folder makes it from the install rules. Debian
# keeps games in their own folders; configure the build for the package with
#   -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_LIBEXECDIR=lib/games
#   -DCMAKE_INSTALL_DATADIR=share/games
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
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VORPELIX_HOMEPAGE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link (SDL2's runtime, the C and C++ libraries) become the
# dependencies, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
