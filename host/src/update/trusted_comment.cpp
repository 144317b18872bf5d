// The trusted comment of a release's signature, written and read by one format.
#include "trusted_comment.h"

#include "semver.h"

namespace murmelo::update {

namespace {

// Writes and reads the signed comment through one format string, so both directions agree, and
// checks that a comment names the offered version and this platform. parts() cuts the format at
// its two placeholders; the writer joins the pieces around the values and the parser strips them
// off again. This check is what refuses a correctly signed archive that belongs to another release
// or platform.
constexpr std::string_view kVersion = "{version}";
constexpr std::string_view kPlatform = "{platform}";

// The format's literal text around its two fields: before the version, between them, after the platform.
struct Parts {
    std::string_view before, between, after;
};

// In "a {version} b {platform}" the fields start at 2 and 14, so the text between them has 14 - 2
// - 9 = 3 characters. The subtraction needs the version to come first, which the assertion below
// enforces at compile time.
constexpr Parts parts() {
    const auto v = kTrustedCommentFormat.find(kVersion);
    const auto p = kTrustedCommentFormat.find(kPlatform);
    return {kTrustedCommentFormat.substr(0, v),
            kTrustedCommentFormat.substr(v + kVersion.size(), p - v - kVersion.size()),
            kTrustedCommentFormat.substr(p + kPlatform.size())};
}
static_assert(kTrustedCommentFormat.find(kVersion) < kTrustedCommentFormat.find(kPlatform) &&
                  kTrustedCommentFormat.find(kPlatform) != std::string_view::npos,
              "the version comes before the platform");

// The cast keeps bytes above 0x7F from counting as negative and so as control characters.
bool plain_word(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c == ' ' || c == '\t' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

} // namespace

// The bundle type is part of the name even when the download was found under the shorter os-arch
// key.
std::string signed_platform(const Target& target) {
    return target.os + "-" + target.arch + "-" + target.bundle_type;
}

std::string trusted_comment(std::string_view version, std::string_view platform) {
    const Parts p = parts();
    return std::string(p.before) + std::string(version) + std::string(p.between) + std::string(platform) +
           std::string(p.after);
}

std::optional<SignedFor> parse_trusted_comment(std::string_view comment) {
    const Parts p = parts();
    // The length test keeps the subtractions from wrapping and the leading and trailing text from
    // overlapping.
    if (comment.substr(0, p.before.size()) != p.before || comment.size() < p.before.size() + p.after.size() ||
        comment.substr(comment.size() - p.after.size()) != p.after)
        return std::nullopt;
    comment = comment.substr(p.before.size(), comment.size() - p.before.size() - p.after.size());
    // The first match divides the fields; whatever follows it belongs to the platform and must
    // pass plain_word.
    const auto split = comment.find(p.between);
    if (split == std::string_view::npos)
        return std::nullopt;
    SignedFor out{std::string(comment.substr(0, split)),
                  std::string(comment.substr(split + p.between.size()))};
    if (!plain_word(out.version) || !plain_word(out.platform))
        return std::nullopt;
    return out;
}

Status check_signed_for(std::string_view comment, const std::string& version, const Target& target) {
    const std::string expected = trusted_comment(version, signed_platform(target));
    auto named = parse_trusted_comment(comment);
    if (!named)
        return Status::fail(
            "the update is not signed for any one version and platform: its signed comment is \"" +
            std::string(comment) + "\", not \"" + expected + "\"");
    // Both versions are compared in their rebuilt form, so "v1.2.0" equals "1.2.0". Unlike in
    // compare(), a different build part is a mismatch here.
    const auto signed_version = parse_semver(named->version);
    const auto offered = parse_semver(version);
    if (!signed_version || !offered || signed_version->text() != offered->text() ||
        named->platform != signed_platform(target))
        return Status::fail("the update is signed for " + named->version + " on " + named->platform +
                            ", not for the offered " + version + " on " + signed_platform(target));
    return Status::ok();
}

} // namespace murmelo::update
