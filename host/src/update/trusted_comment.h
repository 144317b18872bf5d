// The trusted comment a release's signature carries: which version, for which platform. The release tool
// (scripts/make-release.mjs) writes it from the format below and the updater reads it back, so an archive
// signed for another platform or version is never installed as this offer.
#pragma once

#include "base_names.h"
#include "release.h"

#include <optional>
#include <string>
#include <string_view>

namespace murmelo::update {

// The release tool reads this line as it stands: keep the format one string literal. {platform} is the
// description's platform key with the bundle kind, os-arch-bundle_type ("linux-x86_64-tar").
inline constexpr std::string_view kTrustedCommentFormat = "murmelo {version} {platform}";

struct SignedFor {
    std::string version;
    std::string platform;
};

// The platform key a release for `target` is signed for.
std::string signed_platform(const Target& target);

std::string trusted_comment(std::string_view version, std::string_view platform);

// The version and platform a trusted comment names; nullopt when it does not follow the format (a
// comment without a platform among them).
std::optional<SignedFor> parse_trusted_comment(std::string_view comment);

// Holds when the comment names exactly `version` and the platform of `target`; else the reason.
Status check_signed_for(std::string_view comment, const std::string& version, const Target& target);

} // namespace murmelo::update
