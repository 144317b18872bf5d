// Semantic versions: parsing and precedence.
#include "semver.h"

#include <charconv>

namespace murmelo::update {

namespace {

// Parses version texts into SemVer, writes them back and orders them. The parser cuts from the
// right, first the build part, then the pre-release part, and what is left must be three numbers.
// compare() relies on the parser's rules: numeric identifiers have no leading zeros and no
// identifier is empty.
bool all_digits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool identifier_chars(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'))
            return false;
    return true;
}

// A numeric part: digits only, no leading zero unless it is "0".
std::optional<unsigned long long> number(std::string_view s) {
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0'))
        return std::nullopt;
    unsigned long long v = 0;
    // from_chars reports a value too large for unsigned long long, so such a number is refused
    // instead of wrapping around.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// Empty pieces are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty piece.
// The callers' checks then refuse them. The views point into the text passed in.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return out;
        start = at + 1;
    }
}

} // namespace

std::string SemVer::text() const {
    std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    for (size_t i = 0; i < pre.size(); ++i)
        s += (i == 0 ? "-" : ".") + pre[i];
    if (!build.empty())
        s += "+" + build;
    return s;
}

std::optional<SemVer> parse_semver(std::string_view text) {
    while (!text.empty() && text.front() == 'v')
        text.remove_prefix(1);
    SemVer v;
    // The build part goes first because it may contain hyphens: in "1.0.0+a-b" the hyphen starts
    // no pre-release.
    if (size_t plus = text.find('+'); plus != std::string_view::npos) {
        std::string_view build = text.substr(plus + 1);
        for (auto id : split(build, '.'))
            if (!identifier_chars(id))
                return std::nullopt;
        v.build = std::string(build);
        text = text.substr(0, plus);
    }
    if (size_t dash = text.find('-'); dash != std::string_view::npos) {
        for (auto id : split(text.substr(dash + 1), '.')) {
            // "rc" and "0a" pass, while "01" is refused for its leading zero. Build identifiers
            // above have no such rule.
            if (!identifier_chars(id) || (all_digits(id) && !number(id)))
                return std::nullopt;
            v.pre.emplace_back(id);
        }
        text = text.substr(0, dash);
    }
    auto core = split(text, '.');
    if (core.size() != 3)
        return std::nullopt;
    auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

int compare(const SemVer& a, const SemVer& b) {
    // Compares instead of subtracting, since an unsigned difference would wrap.
    auto three = [](unsigned long long x, unsigned long long y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (int c = three(a.major, b.major))
        return c;
    if (int c = three(a.minor, b.minor))
        return c;
    if (int c = three(a.patch, b.patch))
        return c;
    // With equal numbers, the side without a pre-release ranks higher: 1.0.0 comes after
    // 1.0.0-rc.1.
    if (a.pre.empty() || b.pre.empty())
        return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
    for (size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
        const bool an = all_digits(a.pre[i]), bn = all_digits(b.pre[i]);
        if (an && bn) {
            // Equal-length digit strings without leading zeros compare as numbers.
            if (a.pre[i].size() != b.pre[i].size())
                return a.pre[i].size() < b.pre[i].size() ? -1 : 1;
            if (int c = a.pre[i].compare(b.pre[i]))
                return c < 0 ? -1 : 1;
        } else if (an != bn) {
            // A numeric identifier ranks below one with letters or hyphens: 1.0.0-1 comes before
            // 1.0.0-alpha.
            return an ? -1 : 1;
        } else if (int c = a.pre[i].compare(b.pre[i])) {
            return c < 0 ? -1 : 1;
        }
    }
    // All shared identifiers are equal, so the longer list ranks higher: alpha comes before
    // alpha.1.
    return three(a.pre.size(), b.pre.size());
}

} // namespace murmelo::update
