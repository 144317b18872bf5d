# Fuzz targets of the decoders that read outside input. With MURMELO_FUZZ (the "fuzz" preset, clang) they
# are libFuzzer programs; otherwise each replays its saved inputs once as a test of the normal build.
set(MURMELO_FUZZ_TARGETS config commands_args release minisign archive accelerator wav)
set(MURMELO_FUZZ_CORPUS "${CMAKE_SOURCE_DIR}/host/fuzz/corpus")
find_package(ZLIB REQUIRED)

if(MURMELO_FUZZ)
  # Only the update decoders, instrumented; the updater's network and install code is not fuzzed.
  add_library(murmelo_fuzz_update STATIC host/src/update/semver.cpp host/src/update/release.cpp
    host/src/update/trusted_comment.cpp host/src/update/minisign.cpp host/src/update/bundle_archive.cpp)
  target_link_libraries(murmelo_fuzz_update PUBLIC murmelo_core PRIVATE PkgConfig::SODIUM LibArchive::LibArchive)
  set_target_properties(murmelo_fuzz_update PROPERTIES AUTOMOC OFF)
  set(MURMELO_FUZZ_LIBRARY murmelo_fuzz_update)
else()
  enable_testing()
  set(MURMELO_FUZZ_LIBRARY murmelo_updater)
endif()

foreach(name IN LISTS MURMELO_FUZZ_TARGETS)
  set(target "murmelo_fuzz_${name}")
  if(MURMELO_FUZZ)
    add_executable(${target} host/fuzz/fuzz_${name}.cpp)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} host/fuzz/fuzz_${name}.cpp host/fuzz/corpus_driver.cpp)
    add_test(NAME "fuzz_corpus.${name}" COMMAND ${target} "${MURMELO_FUZZ_CORPUS}/${name}")
  endif()
  target_include_directories(${target} PRIVATE host/fuzz)
  target_link_libraries(${target} PRIVATE ${MURMELO_FUZZ_LIBRARY} PkgConfig::SODIUM ZLIB::ZLIB)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
endforeach()
