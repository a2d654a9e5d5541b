# The Debian package: cpack -G DEB in a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr (so that the filter lands in the multiarch
# GStreamer folder the system scans).
set(KORVO_REGSVR ${CMAKE_INSTALL_FULL_BINDIR}/korvo-regsvr)
set(KORVO_FILTER_MODULE ${CMAKE_INSTALL_PREFIX}/${KORVO_FILTER_INSTALL_DIR}/libTurnFilter.so)
set(KORVO_SYSTEM_REGISTRY ${CMAKE_INSTALL_FULL_DATADIR}/korvo/registry)
set(_scripts)
foreach(script postinst prerm postrm)
  configure_file(debian/${script}.in ${CMAKE_CURRENT_BINARY_DIR}/debian/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  list(APPEND _scripts ${CMAKE_CURRENT_BINARY_DIR}/debian/${script})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvomediaplayer)
set(CPACK_PACKAGE_VERSION ${KORVO_VERSION})
set(CPACK_PACKAGE_CONTACT "KorvoMediaPlayer maintainers <korvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for multi-channel camera recordings (.kvx)")
# One string: set() with several would make a list, and its separators would
# show in the package's description.
set(CPACK_PACKAGE_DESCRIPTION
    "Plays the recordings of a multi-channel camera recorder side by side, one pane \
per camera, with the recorder's sound. Includes kvxsplit, which splits a \
recording into one file per channel, korvo-thumbnailer, which makes the pictures \
file managers show for recordings, and the rotation filter for GStreamer.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# Staged through DESTDIR, which tells the install scripts not to register
# the filter at the staging path; postinst does it at the real one.
set(CPACK_SET_DESTDIR ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not say: the plug-ins the graphs are built from,
# the Qt platform plug-ins, and the MIME database the type goes into; and,
# named although the library check finds it too, libcrypto (libssl3), which
# kvxsplit and the player hash evidence packages with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, qt6-qpa-plugins, shared-mime-info, libssl3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, hicolor-icon-theme, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_scripts})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
