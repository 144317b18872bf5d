// The reasons a capture ends, as the host names them and as the page knows them: a name the page does not
// list reads there as a plain failure, with the wrong words for the user.
#include "capture_backend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace {

// The quoted names of the page's list, CAPTURE_END_REASONS in ui/host/capture.ts.
std::set<std::string> page_reasons() {
    std::ifstream in(MURMELO_SOURCE_DIR "/ui/host/capture.ts");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::smatch list;
    if (!std::regex_search(text, list, std::regex(R"(CAPTURE_END_REASONS = \[([^\]]*)\])")))
        return {};
    std::set<std::string> names;
    const std::string body = list[1];
    const std::regex quoted("'([a-z_]+)'");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), quoted); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

} // namespace

TEST(CaptureEnd, HostAndPageNameTheSameReasons) {
    const std::set<std::string> page = page_reasons();
    ASSERT_FALSE(page.empty()) << "no CAPTURE_END_REASONS in ui/host/capture.ts";
    // Every end from the first to `stopped`, the last.
    std::set<std::string> host;
    for (int i = 0; i <= static_cast<int>(audio::CaptureEnd::stopped); ++i)
        host.insert(audio::capture_end_name(static_cast<audio::CaptureEnd>(i)));
    EXPECT_EQ(host.size(), static_cast<std::size_t>(audio::CaptureEnd::stopped) + 1)
        << "two ends share a name";
    EXPECT_EQ(host, page);
}
