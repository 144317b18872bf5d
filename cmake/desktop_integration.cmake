# Install rules that make the tree a desktop application on Linux: the desktop entry, the mark in the
# icon theme's sizes and the AppStream metainfo, all named by the application's reverse-DNS id. Included
# by CMakeLists.txt after the executable's own rules; the release archive and the .deb carry the same tree.
set(MURMELO_APP_ID "com.quillfen.murmelo")
set(MURMELO_HOMEPAGE "https://quillfen.com/murmelo" CACHE STRING
  "Project homepage named in the AppStream metainfo; screenshots are looked up under it")
# Honours SOURCE_DATE_EPOCH, so a reproducible build states the date it is given.
string(TIMESTAMP MURMELO_RELEASE_DATE "%Y-%m-%d" UTC)

set(MURMELO_ICON_SIZES 16 22 24 32 48 64 128 256 512)
add_executable(murmelo_icon_sizes host/tools/icon_sizes.cpp)
target_link_libraries(murmelo_icon_sizes PRIVATE Qt6::Gui)
set_target_properties(murmelo_icon_sizes PROPERTIES AUTOMOC OFF)
set(MURMELO_ICON_DIR "${CMAKE_BINARY_DIR}/icons/hicolor")
set(icon_outputs "")
foreach(size IN LISTS MURMELO_ICON_SIZES)
  list(APPEND icon_outputs "${MURMELO_ICON_DIR}/${size}x${size}/apps/${MURMELO_APP_ID}.png")
endforeach()
add_custom_command(
  OUTPUT ${icon_outputs}
  COMMAND murmelo_icon_sizes "${CMAKE_SOURCE_DIR}/assets/icon.png" "${MURMELO_ICON_DIR}" "${MURMELO_APP_ID}"
    ${MURMELO_ICON_SIZES}
  DEPENDS murmelo_icon_sizes "${CMAKE_SOURCE_DIR}/assets/icon.png"
  COMMENT "Scaling the mark to the icon theme's sizes")
add_custom_target(murmelo_icons ALL DEPENDS ${icon_outputs})

configure_file(host/linux/${MURMELO_APP_ID}.metainfo.xml.in
  "${CMAKE_BINARY_DIR}/desktop/${MURMELO_APP_ID}.metainfo.xml" @ONLY)

if(NOT APPLE AND NOT WIN32)
  install(FILES host/linux/${MURMELO_APP_ID}.desktop DESTINATION share/applications COMPONENT murmelo)
  install(FILES "${CMAKE_BINARY_DIR}/desktop/${MURMELO_APP_ID}.metainfo.xml" DESTINATION share/metainfo
    COMPONENT murmelo)
  install(DIRECTORY "${MURMELO_ICON_DIR}" DESTINATION share/icons COMPONENT murmelo)
endif()
