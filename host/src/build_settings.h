// Build settings chosen at configure time; each executable links the values of its own build
// (build_settings.cpp.in). Empty means the feature stays quiet.
#pragma once

namespace murmelo::build_settings {
extern const char* const version;
extern const char* const release_endpoint;
extern const char* const update_pubkey;
extern const char* const sponsor_feed_origin;
// Test builds only: a PEM file of certificate authorities the updater trusts besides the system's.
extern const char* const update_test_ca;
// "murmelo-build-kind:" followed by "test-trust" when update_test_ca is set, else "release".
extern const char* const build_kind;
} // namespace murmelo::build_settings
