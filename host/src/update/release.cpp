// The release server's answer read into an offer.
#include "release.h"

#include "semver.h"

#include <algorithm>
#include <cstdio>

namespace murmelo::update {

using nlohmann::json;

namespace {

// The search resumes after the inserted text, so a value that itself contains `from` is not
// expanded again and the loop ends. `from` must not be empty, since an empty pattern matches at
// every position.
void replace_all(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// A range running past the end answers false instead of throwing, so callers may probe an offset
// without checking the length first.
bool digits(const std::string& s, size_t at, size_t n) {
    if (at + n > s.size())
        return false;
    for (size_t i = at; i < at + n; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// Call only after digits() accepted the same range: std::stoi throws on text that does not start
// with a number. The ranges read here are two or four digits, so the value cannot overflow.
int num(const std::string& s, size_t at, size_t n) {
    return std::stoi(s.substr(at, n));
}

// An absent key and an explicit null both give nullopt and leave `problem` alone; a value of
// another type gives nullopt and sets it. `problem` is never cleared here, so a caller can read
// several fields and test it once afterwards.
std::optional<std::string> optional_string(const json& doc, const char* key, std::string& problem) {
    auto it = doc.find(key);
    if (it == doc.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string()) {
        problem = std::string("invalid type for `") + key + "`: expected a string";
        return std::nullopt;
    }
    return it->get<std::string>();
}

// The deepest nesting of objects and arrays in a JSON text, counting brackets outside strings; stops
// counting once past `limit`.
int nesting_depth(const std::string& text, int limit) {
    int depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it stay uncounted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            // The depth rises before the comparison, so `[[1]]` gives 2, and a text past the limit
            // returns limit + 1 without being read further.
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

// The system and architecture are fixed when the program is compiled, so they describe the build,
// not the machine it runs on. The same strings fill the endpoint's placeholders and form the keys
// looked up under `platforms`.
Target this_platform(std::string bundle_type, std::string current_version) {
    Target t;
#if defined(__APPLE__)
    t.os = "darwin";
#elif defined(_WIN32)
    t.os = "windows";
#else
    t.os = "linux";
#endif
#if defined(__aarch64__) || defined(_M_ARM64)
    t.arch = "aarch64";
#elif defined(__x86_64__) || defined(_M_X64)
    t.arch = "x86_64";
#elif defined(__i386__) || defined(_M_IX86)
    t.arch = "i686";
#elif defined(__arm__)
    t.arch = "armv7";
#else
    t.arch = "unknown";
#endif
    t.bundle_type = std::move(bundle_type);
    t.current_version = std::move(current_version);
    return t;
}

std::string fill_endpoint(std::string url, const Target& target) {
    const std::pair<const char*, const std::string*> names[] = {{"current_version", &target.current_version},
                                                                {"target", &target.os},
                                                                {"arch", &target.arch},
                                                                {"bundle_type", &target.bundle_type}};
    for (auto [name, value] : names) {
        replace_all(url, std::string("{{") + name + "}}", *value);
        // Catches placeholders whose braces were already percent-encoded in the URL.
        replace_all(url, std::string("%7B%7B") + name + "%7D%7D", *value);
    }
    return url;
}

// Empty when `s` is valid, else the reason. The shortest valid form has 20 characters, 19 for date
// and time plus `Z`; checking that first keeps the fixed positions below inside the string.
std::string rfc3339_problem(const std::string& s) {
    // YYYY-MM-DDTHH:MM:SS[.frac](Z|+HH:MM|-HH:MM)
    if (s.size() < 20)
        return "premature end of input";
    if (!digits(s, 0, 4) || s[4] != '-' || !digits(s, 5, 2) || s[7] != '-' || !digits(s, 8, 2) ||
        (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || !digits(s, 11, 2) || s[13] != ':' ||
        !digits(s, 14, 2) || s[16] != ':' || !digits(s, 17, 2))
        return "input contains invalid characters";
    const int year = num(s, 0, 4), month = num(s, 5, 2), day = num(s, 8, 2);
    const int hour = num(s, 11, 2), minute = num(s, 14, 2), second = num(s, 17, 2);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is tested before it indexes `days`; reordering these conditions would read outside
    // the table. 2024-02-29 passes because the leap year raises 28 to 29, while 2023-02-29 is out
    // of range. Second 60 is accepted for leap seconds.
    if (month < 1 || month > 12 || day < 1 || day > days[month - 1] + (month == 2 && leap ? 1 : 0) ||
        hour > 23 || minute > 59 || second > 60)
        return "input is out of range";
    size_t at = 19;
    if (at < s.size() && s[at] == '.') {
        size_t start = ++at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9')
            ++at;
        if (at == start)
            return "input contains invalid characters";
    }
    if (at >= s.size())
        return "premature end of input";
    if (s[at] == 'Z' || s[at] == 'z') {
        ++at;
    } else if (s[at] == '+' || s[at] == '-') {
        if (!digits(s, at + 1, 2) || at + 3 >= s.size() || s[at + 3] != ':' || !digits(s, at + 4, 2))
            return "input contains invalid characters";
        if (num(s, at + 1, 2) > 23 || num(s, at + 4, 2) > 59)
            return "input is out of range";
        // Skips the sign, two digits, the colon and two digits. For `2024-02-29T12:00:00+01:00`
        // this moves from 19 to 25, the string's length, so nothing trails.
        at += 6;
    } else {
        return "input contains invalid characters";
    }
    return at == s.size() ? "" : "trailing input";
}

std::string undecodable_description(std::string_view reason) {
    return "failed to deserialize update response: " + std::string(reason);
}

std::string description_too_large() {
    return undecodable_description("the description is larger than " + std::to_string(kMaxDescriptionBytes) +
                                   " bytes");
}

// Has three outcomes: a failure for an unusable answer, a success holding no offer when there is
// nothing newer, and a success holding the offer.
Result<std::optional<Offer>> read_release_answer(int status, const std::string& body, const Target& target) {
    using Answer = Result<std::optional<Offer>>;
    // Must come before the parsing below: 204 is a success status without a body, which would
    // otherwise be reported as invalid JSON.
    if (status == 204) {
        std::fprintf(stderr, "update endpoint returned 204 No Content\n");
        return Answer(std::optional<Offer>{});
    }
    if (status < 200 || status > 299)
        return Answer::fail("update endpoint did not respond with a successful status code");

    // Size and nesting are checked on the raw text, so an oversized or too deeply nested body is
    // refused before a document tree is built from it.
    if (body.size() > kMaxDescriptionBytes)
        return Answer::fail(description_too_large());
    if (nesting_depth(body, kMaxDescriptionDepth) > kMaxDescriptionDepth)
        return Answer::fail(undecodable_description("the description is nested deeper than " +
                                                    std::to_string(kMaxDescriptionDepth) + " levels"));
    // The `false` turns exceptions off; malformed text yields a discarded value instead.
    json doc = json::parse(body, nullptr, false);
    if (doc.is_discarded())
        return Answer::fail(undecodable_description("the body is not JSON"));
    if (!doc.is_object())
        return Answer::fail(undecodable_description("expected an object"));
    auto version_it = doc.find("version");
    if (version_it == doc.end() || !version_it->is_string())
        return Answer::fail(undecodable_description("missing field `version`"));
    auto offered = parse_semver(version_it->get<std::string>());
    if (!offered)
        return Answer::fail(undecodable_description("`version` is not a semantic version: " +
                                                    version_it->get<std::string>()));

    Offer offer;
    offer.current_version = target.current_version;
    offer.version = offered->text();
    std::string problem;
    offer.body = optional_string(doc, "notes", problem);
    offer.date = optional_string(doc, "pub_date", problem);
    if (!problem.empty())
        return Answer::fail(undecodable_description(problem));
    if (offer.date) {
        if (std::string why = rfc3339_problem(*offer.date); !why.empty())
            return Answer::fail("invalid value for `pub_date`: " + why);
    }

    // An optional size of the archive caps its download.
    auto size_of = [&](const json& where) -> bool {
        // Absent or null leaves `offer.size` unset and still succeeds. Only a non-negative integer
        // is taken: 1048576 passes, while -1, 1.5 and "10" fail the whole answer.
        auto it = where.find("size");
        if (it == where.end() || it->is_null())
            return true;
        if (!it->is_number_unsigned())
            return false;
        offer.size = it->get<std::uint64_t>();
        return true;
    };
    auto platforms = doc.find("platforms");
    // A top-level pair is the download whether or not `platforms` is there too.
    auto given = [&](const char* key) {
        auto it = doc.find(key);
        return it != doc.end() && !it->is_null();
    };
    // Only presence is tested here, so a `url` of the wrong type still selects the top-level
    // branch and is reported there. With just one of the two given, `platforms` decides if it is
    // present.
    const bool top_level = given("url") && given("signature");
    if (top_level || platforms == doc.end() || platforms->is_null()) {
        auto url = optional_string(doc, "url", problem);
        auto signature = optional_string(doc, "signature", problem);
        if (!problem.empty())
            return Answer::fail(undecodable_description(problem));
        if (!url)
            return Answer::fail("the `url` field was not set on the updater response");
        if (!signature)
            return Answer::fail("the `signature` field was not set on the updater response");
        offer.url = *url;
        offer.signature = *signature;
        if (!size_of(doc))
            return Answer::fail(undecodable_description("`size` is not a number of bytes"));
    } else {
        if (!platforms->is_object())
            return Answer::fail(undecodable_description("`platforms` is not an object"));
        const std::string with_bundle = target.os + "-" + target.arch + "-" + target.bundle_type;
        const std::string plain = target.os + "-" + target.arch;
        const json* chosen = nullptr;
        // The more specific key wins: for linux, x86_64 and a bundle type of deb,
        // `linux-x86_64-deb` is tried before `linux-x86_64`. The first key found is final; a
        // malformed entry fails below rather than falling back to the plain key.
        for (const std::string& key : {with_bundle, plain}) {
            if (auto it = platforms->find(key); it != platforms->end()) {
                chosen = &*it;
                break;
            }
        }
        if (!chosen)
            return Answer::fail("the release offers no download for " + with_bundle + " or " + plain);
        // contains() has to precede each `[]`, because on a const object that operator requires
        // the key to exist.
        if (!chosen->is_object() || !chosen->contains("url") || !(*chosen)["url"].is_string() ||
            !chosen->contains("signature") || !(*chosen)["signature"].is_string())
            return Answer::fail(
                undecodable_description("a platform entry needs the strings `url` and `signature`"));
        offer.url = (*chosen)["url"].get<std::string>();
        offer.signature = (*chosen)["signature"].get<std::string>();
        if (!size_of(*chosen))
            return Answer::fail(undecodable_description("`size` is not a number of bytes"));
    }
    // Parsed a second time to keep the keys in the order the server sent, which the `json` type
    // does not. This call may throw, but the same text already parsed above.
    offer.raw = nlohmann::ordered_json::parse(body);

    auto current = parse_semver(target.current_version);
    if (!current)
        return Answer::fail("the running version is not a semantic version: " + target.current_version);
    // Compared last, so a malformed description is an error even when it offers nothing newer.
    // Running 1.4.0, an offered 1.4.0 or 1.3.9 gives no offer, and 1.5.0 gives one.
    if (compare(*offered, *current) <= 0)
        return Answer(std::optional<Offer>{});
    return Answer(std::optional<Offer>(std::move(offer)));
}

} // namespace murmelo::update
