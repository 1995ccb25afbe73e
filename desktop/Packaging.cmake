# A Debian package of the installed tree: `cpack -G DEB` in a build folder makes
# quorbit_<version>_<arch>.deb, installed under /usr. The desktop's caches (MIME types, menu
# entries, icons) are refreshed by dpkg's triggers of those packages, not by the package.
set(CPACK_PACKAGE_NAME quorbit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorbit developers")
set(CPACK_PACKAGE_CONTACT "The Quorbit developers <quorbit@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mandelbrot set explorer, and its headless renderer")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "An interactive explorer of the Mandelbrot set (French interface): zoom, colour, keep the history "
       "of the views, save views, images and palettes, print. The same program renders images from "
       "the command line without a display.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/quorbit/quorbit)
# The libraries the program links against, found by dpkg-shlibdeps when it is there.
find_program(QUORBIT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUORBIT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6widgets6, libqt6printsupport6, libqt6network6, libqt6gui6, libqt6core6")
endif()
# Qt's French catalogue and its image plug-ins (JPEG among them); FFmpeg's libraries, which the
# program loads only to encode a video (dpkg-shlibdeps does not see them).
string(REGEX MATCH "^[0-9]+" _avcodec ${FFMPEG_libavcodec_VERSION})
string(REGEX MATCH "^[0-9]+" _avformat ${FFMPEG_libavformat_VERSION})
string(REGEX MATCH "^[0-9]+" _swscale ${FFMPEG_libswscale_VERSION})
string(REGEX MATCH "^[0-9]+" _avutil ${FFMPEG_libavutil_VERSION})
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-image-formats-plugins, libavcodec${_avcodec}, \
libavformat${_avformat}, libswscale${_swscale}, libavutil${_avutil}")
# Only the program's own files: the tests and benchmarks install nothing.
set(CPACK_COMPONENTS_ALL "")
include(CPack)
