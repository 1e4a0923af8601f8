# `cpack -G DEB` in the build folder makes orphix_VERSION_ARCH.deb, installed
# under /usr, its library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orphix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Orphix developers")
set(CPACK_PACKAGE_CONTACT "${ORPHIX_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
	"music player with two miniature spectrum analyzers")
set(CPACK_PACKAGE_DESCRIPTION "Orphix plays music in any format FFmpeg reads
through visual add-ons. Two come with it: Flitscope, a tiny analyzer that
follows the mouse pointer and shows each new song's title, and Traywave, an
analyzer in the player's menu bar. Both draw 32 bars in colours from a
palette the user picks.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The compiler's version notes left after the strip, as Debian's own packages
# leave none.
set(CPACK_ORPHIX_OBJCOPY "${CMAKE_OBJCOPY}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The system font the kits draw with, found through fontconfig at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-ipafont-gothic, pulseaudio")

include(CPack)
