# Desktop integration and the Debian package. Included once from the shell's CMakeLists.
set(_pkg ${CMAKE_CURRENT_LIST_DIR})

install(FILES ${_pkg}/org.pondly.Pondly.desktop DESTINATION share/applications)
install(FILES ${_pkg}/org.pondly.Pondly.metainfo.xml DESTINATION share/metainfo)
install(FILES ${_pkg}/icons/org.pondly.Pondly.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${_pkg}/icons/org.pondly.Pondly-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps
    RENAME org.pondly.Pondly.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pondly)
set(CPACK_PACKAGE_VENDOR "The Pondly developers")
set(CPACK_PACKAGE_CONTACT "The Pondly developers <maintainers@pondly.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "three short questions a day, from the tray")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Pondly sits in the tray and asks three short questions a day, spread over ten subjects.\n"
  "Answer from memory in your own words, then discuss the answer with a chat assistant\n"
  "in the browser. pondlyctl drives a running Pondly from scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt, C++ and simdjson libraries come from dpkg-shlibdeps; these are loaded at run time:
# the X11 platform plugin, OpenSSL for the Qt TLS backend of the update check.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libssl3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-quicksand, xdg-utils, default-dbus-session-bus | dbus-session-bus")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
include(CPack)
