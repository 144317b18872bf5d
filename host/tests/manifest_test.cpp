// The manifest as data: main window, permission table, the link-opening scope, and the macOS bundle's
// template stating the same microphone text.
#include "build_settings.h"
#include "error_text.h"
#include "manifest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace manifest = murmelo::manifest;

// Pins the values exactly, so a deliberate change to the window's definition has to be made here
// too.
TEST(Manifest, MainWindowDefinition) {
    const auto& w = manifest::main_window();
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.title, "Murmelo");
    EXPECT_EQ(w.x, 20);
    EXPECT_EQ(w.y, 20);
    EXPECT_EQ(w.width, 420);
    EXPECT_EQ(w.height, 620);
    EXPECT_EQ(w.min_width, 200);
    EXPECT_EQ(w.min_height, 36);
    EXPECT_TRUE(w.always_on_top);
    EXPECT_TRUE(w.decorations);
    EXPECT_EQ(manifest::identity().version, murmelo::build_settings::version);
}

// Names match as whole, case-sensitive texts: a trailing space or a capital letter is enough to
// refuse a granted command. Being in a plugin with granted commands is not enough either, as
// window|set_position shows.
TEST(Manifest, PermissionTable) {
    for (const char* granted :
         {"plugin:shell|open", "plugin:resources|close", "plugin:process|restart",
          "plugin:global-shortcut|register", "plugin:global-shortcut|unregister_all",
          "plugin:global-shortcut|availability", "plugin:global-shortcut|configure", "plugin:updater|check",
          "plugin:updater|download_and_install", "plugin:updater|rolled_back",
          "plugin:window|set_decorations", "plugin:menu|set_as_help_menu_for_nsapp"})
        EXPECT_TRUE(manifest::is_granted(granted)) << granted;
    for (const char* refused :
         {"plugin:window|start_dragging", "plugin:window|set_position", "plugin:fs|read_file",
          "plugin:shell|execute", "get_config", "plugin:shell|open ", "plugin:Shell|open"})
        EXPECT_FALSE(manifest::is_granted(refused)) << refused;
    EXPECT_EQ(base::error_text::not_allowed("plugin:window|start_dragging"),
              "Command plugin:window|start_dragging not allowed by ACL");
}

TEST(Manifest, LinkScope) {
    for (const char* ok : {"https://example.org/x?utm_source=murmelo", "http://a.b",
                           "mailto:someone@example.org", "tel:123456"})
        EXPECT_TRUE(manifest::link_in_scope(ok)) << ok;
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "https://", "https://a",
                                "ftp://x.org", " https://example.org", "HTTPS://example.org",
                                "https://\nexample.org", "data:text/html,x", "murmelo://app/index.html"})
        EXPECT_FALSE(manifest::link_in_scope(refused)) << refused;
}

// Long addresses: a 60 000-character one once overflowed the stack of the regular expression that checked it.
TEST(Manifest, LinkScopeOfLongAndOddAddresses) {
    const std::string web = "https://example.org/";
    struct Case {
        // The web prefix is subtracted from the limit so that the whole address, not only its
        // tail, is exactly kMaxLinkLength long in the accepted case and one longer in the refused
        // one. A line break inside a tel address is refused, but a single newline at its end is
        // accepted.
        std::string address;
        bool in_scope;
    } cases[] = {
        {"tel:" + std::string(60000, '1'), false},
        {web + std::string(manifest::kMaxLinkLength - web.size(), 'a'), true},
        {web + std::string(manifest::kMaxLinkLength + 1 - web.size(), 'a'), false},
        {"tel:1\n2", false},
        {"tel:1\r2", false},
        {"tel:12\n", true},
        {"https://_x", true},
        {"https://-x.org", false},
        {"https://\xc3\xa9x.org", false},
        {"http:/x.org", false},
        {"mailto:ab", true},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manifest::link_in_scope(c.address), c.in_scope) << c.address.substr(0, 40);
}

// The system shows the bundle's text, not the executable's: both must say the same.
TEST(Manifest, MacBundleTemplateStatesTheMicrophoneText) {
    std::ifstream in(MURMELO_SOURCE_DIR "/host/macos/Info.plist.in");
    ASSERT_TRUE(in) << "no Info.plist template";
    std::stringstream plist;
    plist << in.rdbuf();
    // The search includes the line break and the two spaces between key and text, so re-indenting
    // the template fails this test even when the wording is unchanged. Finding the key together
    // with its text proves that the text belongs to that key.
    EXPECT_NE(plist.str().find(std::string("<key>NSMicrophoneUsageDescription</key>\n  <string>") +
                               manifest::microphone_usage_text() + "</string>"),
              std::string::npos);
}
