# Run by cpack before it packages the install tree: refuses an executable built with MURMELO_UPDATE_TEST_CA,
# which states so in its bytes (host/src/build_settings.cpp.in).
file(GLOB_RECURSE executables "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*murmelo")
list(FILTER executables INCLUDE REGEX "/bin/murmelo$")
if(NOT executables)
  message(FATAL_ERROR "refusing to package: no bin/murmelo in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(executable IN LISTS executables)
  file(STRINGS "${executable}" kinds REGEX "murmelo-build-kind:test-trust")
  if(kinds)
    message(FATAL_ERROR "refusing to package ${executable}: it is a test build whose updater trusts a test "
      "certificate authority (MURMELO_UPDATE_TEST_CA). Configure a build without it.")
  endif()
endforeach()
