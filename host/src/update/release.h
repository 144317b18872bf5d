// The release server's answer: the endpoint address for this build, and the release description read
// into an offer (or no update, or the error text the check answers).
#pragma once

#include "base_names.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace murmelo::update {

// What the running build is: placeholders of the endpoint and the platform keys of a description.
struct Target {
    std::string os;          // "linux", "darwin", "windows"
    std::string arch;        // "x86_64", "aarch64", ...
    std::string bundle_type; // "tar" for the Linux folder archive, "app" for a macOS bundle
    std::string current_version;
};

// The running system's names for os and arch; bundle_type and version are the caller's.
Target this_platform(std::string bundle_type, std::string current_version);

// Puts the target into {{current_version}}, {{target}}, {{arch}}, {{bundle_type}} and their
// percent-encoded forms.
std::string fill_endpoint(std::string url, const Target& target);

struct Offer {
    std::string current_version;
    std::string version; // without leading 'v'
    std::optional<std::string> date;
    std::optional<std::string> body;
    std::string url;
    std::string signature;
    std::optional<std::uint64_t> size; // the archive's size in bytes, when the description names it
    nlohmann::ordered_json raw;        // as received, keys in their order
};

// A description is read whole and copied recursively (into the handle, over the bridge): bounded in size
// and in nesting before anything parses it.
inline constexpr std::size_t kMaxDescriptionBytes = 64 * 1024;
inline constexpr int kMaxDescriptionDepth = 64;

// "failed to deserialize update response: REASON"
std::string undecodable_description(std::string_view reason);
// The text of a description over kMaxDescriptionBytes, whether the download or the reader stops it.
std::string description_too_large();

// Answer to one endpoint: nullopt for no update (204, or not newer), an offer, or the error text.
Result<std::optional<Offer>> read_release_answer(int status, const std::string& body, const Target& target);

// RFC 3339 date-time check; answers an empty text when valid, else the reason.
std::string rfc3339_problem(const std::string& text);

} // namespace murmelo::update
