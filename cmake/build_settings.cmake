# Writes one executable's build settings (a .cpp from host/src/build_settings.cpp.in) and the version file
# its installed bundle carries. Included by CMakeLists.txt; also run as a script (cmake -P) to write the
# settings of the update test's executables from a KEY=VALUE file at build time:
#   cmake -DSETTINGS_FILE=f -DOUT_CPP=x.cpp -DOUT_VERSION=version -DTEMPLATE=... -P build_settings.cmake

function(murmelo_write_build_settings template out_cpp out_version version endpoint pubkey feed test_ca)
  foreach(name version endpoint pubkey feed test_ca)
    # C++ string literal contents: backslashes and quotes escaped, nothing else is expected in these.
    string(REPLACE "\\" "\\\\" v "${${name}}")
    string(REPLACE "\"" "\\\"" v "${v}")
    string(REPLACE "\n" "" v "${v}")
    set(esc_${name} "${v}")
  endforeach()
  set(BS_VERSION "${esc_version}")
  set(BS_RELEASE_ENDPOINT "${esc_endpoint}")
  set(BS_UPDATE_PUBKEY "${esc_pubkey}")
  set(BS_SPONSOR_FEED_ORIGIN "${esc_feed}")
  set(BS_UPDATE_TEST_CA "${esc_test_ca}")
  # The packaging tools look for this text in the executable (cmake/packaging.cmake, make-release.mjs).
  if(test_ca STREQUAL "")
    set(BS_BUILD_KIND "murmelo-build-kind:release")
  else()
    set(BS_BUILD_KIND "murmelo-build-kind:test-trust")
  endif()
  configure_file("${template}" "${out_cpp}" @ONLY)
  file(CONFIGURE OUTPUT "${out_version}" CONTENT "${version}\n" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND SETTINGS_FILE)
  file(STRINGS "${SETTINGS_FILE}" lines)
  foreach(key VERSION RELEASE_ENDPOINT UPDATE_PUBKEY SPONSOR_FEED_ORIGIN UPDATE_TEST_CA)
    set(S_${key} "")
  endforeach()
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Z_]+)=(.*)$")
      set(S_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  murmelo_write_build_settings("${TEMPLATE}" "${OUT_CPP}" "${OUT_VERSION}" "${S_VERSION}" "${S_RELEASE_ENDPOINT}"
    "${S_UPDATE_PUBKEY}" "${S_SPONSOR_FEED_ORIGIN}" "${S_UPDATE_TEST_CA}")
endif()
