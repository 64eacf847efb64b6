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

# Debian's documentation: the copyright file in its machine-readable form, carrying the licence
# texts of the tree, and the changelog and manual pages gzipped without name or time stamp.
# _pondly_dep5_body: a licence text as the body of a License paragraph (blank lines as " .").
function(_pondly_dep5_body out text)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text "${text}")
  set(${out} " ${text}" PARENT_SCOPE)
endfunction()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/resources/questions/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _text)
string(FIND "${_text}" "Permission is hereby granted" _at)
string(SUBSTRING "${_text}" ${_at} -1 _text)
_pondly_dep5_body(PONDLY_EXPAT_TEXT "${_text}")
file(READ ${PROJECT_SOURCE_DIR}/resources/questions/LICENSE _text)
_pondly_dep5_body(PONDLY_CC_BY_TEXT "${_text}")
set(_doc ${CMAKE_CURRENT_BINARY_DIR}/debian-doc)
configure_file(${_pkg}/debian/copyright.in ${_doc}/copyright @ONLY)

find_program(PONDLY_GZIP gzip REQUIRED)
set(_gzipped)
foreach(src man/pondly.1 man/pondlyctl.1 debian/changelog)
  get_filename_component(name ${src} NAME)
  add_custom_command(OUTPUT ${_doc}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${_pkg}/${src} ${_doc}/${name}
    COMMAND ${PONDLY_GZIP} -9nf ${_doc}/${name}
    DEPENDS ${_pkg}/${src}
    VERBATIM)
  list(APPEND _gzipped ${_doc}/${name}.gz)
endforeach()
add_custom_target(pondly_debian_doc ALL DEPENDS ${_gzipped})
install(FILES ${_doc}/pondly.1.gz ${_doc}/pondlyctl.1.gz DESTINATION share/man/man1)
install(FILES ${_doc}/copyright ${_doc}/changelog.gz DESTINATION share/doc/pondly)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pondly)
set(CPACK_PACKAGE_VENDOR "The Pondly developers")
set(CPACK_PACKAGE_CONTACT "The Pondly developers <maintainers@pondly.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "three short questions a day, from the tray")
# Debian wraps the long description at 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Pondly sits in the tray and asks three short questions a day, spread over\n"
  "ten subjects. Answer from memory in your own words, then discuss the answer\n"
  "with a chat assistant in the browser. pondlyctl drives a running Pondly\n"
  "from scripts and exports the history of answers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PONDLY_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${_pkg}/strip_comment.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# No Homepage field: the project has no web site, so project() names no HOMEPAGE_URL.
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt, C++ and simdjson libraries come from dpkg-shlibdeps; these are loaded at run time:
# the X11 platform plugin, OpenSSL for the Qt TLS backend of the update check.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libssl3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-quicksand, xdg-utils, default-dbus-session-bus | dbus-session-bus")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
include(CPack)
