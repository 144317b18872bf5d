// minisign signatures: the public-key and signature files (each handed over base64-encoded) and the
// check of a file's bytes against them.
#pragma once

#include "base_names.h"

#include <string>
#include <string_view>

namespace murmelo::update {

// Checks `data` against `signature_b64` (base64 of a minisign signature file) with `pubkey_b64` (base64 of
// a minisign public-key file): algorithm, key id, the signature over the data (or over its BLAKE2b-512
// digest for "ED"), and the global signature over signature + trusted comment. Answers the trusted
// comment when everything holds.
Result<std::string> verify_minisign(std::string_view data, std::string_view signature_b64,
                                    std::string_view pubkey_b64);

} // namespace murmelo::update
