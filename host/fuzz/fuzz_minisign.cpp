// Fuzzes the minisign public-key and signature parsers. The input holds a public-key file, a signature
// file and the signed data, split at separator lines; the files are base64-encoded here as the updater
// receives them, and the raw pieces are tried as base64 too.
#include "fuzz_support.h"
#include "update/minisign.h"

#include <sodium.h>

using namespace murmelo;

namespace {

std::string base64(const std::string& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // the terminating zero
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::split(fuzz::as_text(data, size), 3);
    const std::string& key_file = parts[0];
    const std::string& signature_file = parts[1];
    const std::string& signed_data = parts[2];

    auto verdict = update::verify_minisign(signed_data, base64(signature_file), base64(key_file));
    if (verdict.is_ok()) {
        // A valid signature: the trusted comment is the third line of the signature file, as signed.
        fuzz::require(signature_file.find("trusted comment: " + verdict.value()) != std::string::npos,
                      "the answered trusted comment is the signed one");
    } else {
        fuzz::require(!verdict.error().empty(), "a refused signature names its problem");
    }
    update::verify_minisign(signed_data, signature_file, key_file);
    return 0;
}
