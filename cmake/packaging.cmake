# The Debian package: the install tree of component murmelo under /usr, its library dependencies computed
# by dpkg-shlibdeps. Made with `cpack --config build/CPackConfig.cmake -B DIR` after a build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME murmelo)
set(CPACK_PACKAGE_VENDOR Quillfen)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Real-time microphone loudness monitor for gamers")
set(CPACK_PACKAGE_DESCRIPTION
  "Murmelo listens to your microphone while you play or call, measures how loud your voice is and warns you \
while you stay too loud. Calibration, scored sessions with a history, breathing exercises, rest reminders, \
an always-on-top mini bar, a tray icon and global shortcuts come with it. All audio is analysed locally: \
nothing is recorded, stored or sent.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${MURMELO_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the application; the update test's builds are components of their own and never packaged.
set(CPACK_COMPONENTS_ALL murmelo)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_MONOLITHIC_INSTALL OFF)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Murmelo maintainers <murmelo@quillfen.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the X11/Wayland platform plugins (only recommended
# by Qt's GUI library, and apt may skip recommendations).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Opening sponsor and help links with the default browser; colour glyphs on the sponsor cards; the glyphs
# of the Chinese, Japanese and Korean texts (Noto Sans CJK, which the font stacks name). The CJK fonts are
# recommended, not required: they take 90 MB that a reader of the other nine languages has no use for, and
# apt installs recommendations unless told not to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-noto-color-emoji, fonts-noto-cjk")

# A build whose updater trusts a test certificate authority must never reach users.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/refuse_test_build.cmake")

include(CPack)
