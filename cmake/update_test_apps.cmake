# Two executables for the real-app update test, built on request only (EXCLUDE_FROM_ALL): the same code
# as murmelo with the settings the test writes to build/update-test/{old,new}.settings (version, loopback
# endpoint, test key, test CA). Only their settings object is compiled; everything else is reused.
#   cmake --build build --target murmelo_update_old murmelo_update_new
#   cmake --install build --component update_old --prefix DIR
set(MURMELO_UPDATE_TEST_DIR "${CMAKE_BINARY_DIR}/update-test")
foreach(variant old new)
  set(dir "${MURMELO_UPDATE_TEST_DIR}/${variant}")
  add_custom_command(
    OUTPUT "${dir}/build_settings.cpp" "${dir}/version"
    COMMAND "${CMAKE_COMMAND}" "-DSETTINGS_FILE=${MURMELO_UPDATE_TEST_DIR}/${variant}.settings"
      "-DOUT_CPP=${dir}/build_settings.cpp" "-DOUT_VERSION=${dir}/version"
      "-DTEMPLATE=${CMAKE_SOURCE_DIR}/host/src/build_settings.cpp.in"
      -P "${CMAKE_SOURCE_DIR}/cmake/build_settings.cmake"
    DEPENDS "${MURMELO_UPDATE_TEST_DIR}/${variant}.settings" "${CMAKE_SOURCE_DIR}/host/src/build_settings.cpp.in"
    COMMENT "Writing the update test's ${variant} build settings")
  add_executable(murmelo_update_${variant} EXCLUDE_FROM_ALL "${dir}/build_settings.cpp")
  target_link_libraries(murmelo_update_${variant} PRIVATE murmelo_app)
  set_target_properties(murmelo_update_${variant} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${dir}")
  install(PROGRAMS "${dir}/murmelo_update_${variant}" DESTINATION bin RENAME murmelo
    COMPONENT update_${variant} EXCLUDE_FROM_ALL)
  install(FILES "${dir}/version" DESTINATION share/murmelo COMPONENT update_${variant} EXCLUDE_FROM_ALL)
endforeach()
