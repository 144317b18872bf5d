# macOS: murmelo becomes Murmelo.app with its Info.plist (host/macos/Info.plist.in; CMake names the
# executable in it), the mark as an .icns and, when a signing identity is given, a hardened-runtime
# signature with host/macos/murmelo.entitlements.
# Included by CMakeLists.txt on Apple systems only; the Qt frameworks are bundled by macdeployqt afterwards.
set(MURMELO_MACOS_SIGN_IDENTITY "" CACHE STRING
  "codesign identity for Murmelo.app at install time (empty: left unsigned; '-' signs ad hoc)")

set(MURMELO_ICNS "${CMAKE_BINARY_DIR}/macos/Murmelo.icns")
set(iconset "${CMAKE_BINARY_DIR}/macos/Murmelo.iconset")
set(scaled "${CMAKE_BINARY_DIR}/macos/scaled")
set(copies "")
# iconutil's names: icon_NxN.png and icon_NxN@2x.png (twice the pixels).
foreach(pair 16:16 16@2x:32 32:32 32@2x:64 128:128 128@2x:256 256:256 256@2x:512 512:512 512@2x:1024)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 label)
  list(GET pair 1 pixels)
  string(REPLACE "@2x" "" points "${label}")
  string(FIND "${label}" "@2x" retina)
  set(suffix "")
  if(retina GREATER -1)
    set(suffix "@2x")
  endif()
  list(APPEND copies COMMAND "${CMAKE_COMMAND}" -E copy "${scaled}/${pixels}x${pixels}/apps/murmelo.png"
    "${iconset}/icon_${points}x${points}${suffix}.png")
endforeach()
add_custom_command(
  OUTPUT "${MURMELO_ICNS}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${iconset}"
  COMMAND murmelo_icon_sizes "${CMAKE_SOURCE_DIR}/assets/icon.png" "${scaled}" murmelo 16 32 64 128 256 512 1024
  ${copies}
  COMMAND iconutil -c icns -o "${MURMELO_ICNS}" "${iconset}"
  DEPENDS murmelo_icon_sizes "${CMAKE_SOURCE_DIR}/assets/icon.png"
  COMMENT "Making the bundle icon")
target_sources(murmelo PRIVATE "${MURMELO_ICNS}")
set_source_files_properties("${MURMELO_ICNS}" PROPERTIES MACOSX_PACKAGE_LOCATION Resources)

set(MURMELO_ENTITLEMENTS "${CMAKE_SOURCE_DIR}/host/macos/murmelo.entitlements")
set_target_properties(murmelo PROPERTIES
  MACOSX_BUNDLE TRUE
  OUTPUT_NAME Murmelo
  MACOSX_BUNDLE_INFO_PLIST "${CMAKE_SOURCE_DIR}/host/macos/Info.plist.in"
  MACOSX_BUNDLE_BUNDLE_NAME Murmelo
  MACOSX_BUNDLE_GUI_IDENTIFIER "${MURMELO_APP_ID}"
  MACOSX_BUNDLE_SHORT_VERSION_STRING "${PROJECT_VERSION}"
  MACOSX_BUNDLE_BUNDLE_VERSION "${PROJECT_VERSION}"
  MACOSX_BUNDLE_ICON_FILE Murmelo.icns
  XCODE_ATTRIBUTE_PRODUCT_BUNDLE_IDENTIFIER "${MURMELO_APP_ID}"
  XCODE_ATTRIBUTE_ENABLE_HARDENED_RUNTIME YES
  XCODE_ATTRIBUTE_CODE_SIGN_ENTITLEMENTS "${MURMELO_ENTITLEMENTS}")

if(MURMELO_MACOS_SIGN_IDENTITY)
  # Signed as installed, so the signature covers the bundle as it ships.
  set(timestamp --timestamp)
  if(MURMELO_MACOS_SIGN_IDENTITY STREQUAL "-")
    set(timestamp "") # an ad hoc signature cannot carry a timestamp
  endif()
  install(CODE "execute_process(COMMAND codesign --force ${timestamp} --options runtime
      --entitlements \"${MURMELO_ENTITLEMENTS}\" --sign \"${MURMELO_MACOS_SIGN_IDENTITY}\"
      \"\${CMAKE_INSTALL_PREFIX}/Murmelo.app\" COMMAND_ERROR_IS_FATAL ANY)" COMPONENT murmelo)
endif()
