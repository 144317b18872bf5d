// minisign signatures checked with libsodium.
#include "minisign.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace murmelo::update {

namespace {

// Decodes a public-key file and a signature file and checks a file's bytes against them, answering
// the signed comment on success. Both inputs carry base64 twice: the outer layer yields a text
// file, which is cut into lines, and the lines that hold a key or a signature are decoded again.
// The checks run in a fixed order and stop at the first failure: key, signature layout, algorithm,
// key id, signature over the data, signature over the comment. The comment is handed out only
// after both signatures have passed.
constexpr size_t kKeyIdBytes = 8;

// The buffer is as long as the text, which is enough because four base64 characters hold at most
// three bytes. Blanks and line ends are skipped. Given an end pointer, libsodium stops at a
// foreign character without an error, so comparing `end` with the text's end is what refuses
// trailing garbage.
std::optional<std::string> base64_decode(std::string_view text) {
    std::string out(text.size(), '\0');
    size_t len = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          " \t\r\n", &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(len);
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        // Empty lines inside the text are kept, so fixed line indexes stay right. A final newline
        // adds no empty line: "a\r\nb\n" gives "a" and "b".
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

bool starts_with(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

Result<std::string> verify_minisign(std::string_view data, std::string_view signature_b64,
                                    std::string_view pubkey_b64) {
    using Answer = Result<std::string>;
    // A repeated call answers 1, not an error, so each check may start the library again.
    if (sodium_init() < 0)
        return Answer::fail("the signature library failed to start");

    auto key_file = base64_decode(pubkey_b64);
    if (!key_file)
        return Answer::fail("the update public key is not valid base64");
    auto key_lines = lines_of(*key_file);
    if (key_lines.size() < 2 || !starts_with(key_lines[0], "untrusted comment:"))
        return Answer::fail("the update public key is not a minisign public-key file");
    auto key = base64_decode(key_lines[1]);
    // Two bytes of algorithm, 8 of key id and 32 of key: 42 in all. The pointers below rely on
    // this exact size.
    if (!key || key->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES || key->compare(0, 2, "Ed") != 0)
        return Answer::fail("the update public key is not a minisign Ed25519 key");
    const auto* key_id = reinterpret_cast<const unsigned char*>(key->data() + 2);
    const auto* public_key = reinterpret_cast<const unsigned char*>(key->data() + 2 + kKeyIdBytes);

    auto sig_file = base64_decode(signature_b64);
    if (!sig_file)
        return Answer::fail("the signature is not valid base64");
    auto sig_lines = lines_of(*sig_file);
    if (sig_lines.size() < 4 || !starts_with(sig_lines[0], "untrusted comment:") ||
        !starts_with(sig_lines[2], "trusted comment: "))
        return Answer::fail("the signature is not a minisign signature file");
    auto sig = base64_decode(sig_lines[1]);
    // The same layout with a 64-byte signature: 74 bytes in all.
    if (!sig || sig->size() != 2 + kKeyIdBytes + crypto_sign_BYTES)
        return Answer::fail("the signature is malformed");
    const std::string algorithm = sig->substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED")
        return Answer::fail("the signature uses an unknown algorithm");
    // The key id is not covered by either signature; comparing it only tells a wrong key apart
    // from a changed file.
    if (std::memcmp(sig->data() + 2, key_id, kKeyIdBytes) != 0)
        return Answer::fail("the signature was made with another key");
    const auto* signature = reinterpret_cast<const unsigned char*>(sig->data() + 2 + kKeyIdBytes);

    int verdict;
    // "ED" signs the 64-byte unkeyed BLAKE2b digest of the data, "Ed" the data itself.
    if (algorithm == "ED") {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(data.data()),
                           data.size(), nullptr, 0);
        verdict = crypto_sign_verify_detached(signature, digest.data(), digest.size(), public_key);
    } else {
        verdict = crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(data.data()),
                                              data.size(), public_key);
    }
    if (verdict != 0)
        return Answer::fail("the signature does not match the downloaded file");

    const std::string trusted_comment = sig_lines[2].substr(std::strlen("trusted comment: "));
    auto global = base64_decode(sig_lines[3]);
    if (!global || global->size() != crypto_sign_BYTES)
        return Answer::fail("the signature's global signature is malformed");
    // The second signature covers the first one's 64 bytes followed by the comment without its
    // prefix, so a comment taken from another signature by the same key does not pass.
    std::string signed_part(reinterpret_cast<const char*>(signature), crypto_sign_BYTES);
    signed_part += trusted_comment;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                    reinterpret_cast<const unsigned char*>(signed_part.data()),
                                    signed_part.size(), public_key) != 0)
        return Answer::fail("the signature's trusted comment was changed");
    return Answer(trusted_comment);
}

} // namespace murmelo::update
