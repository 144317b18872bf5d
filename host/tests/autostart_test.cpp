// The login start on XDG desktops: the entry's Exec line for awkward paths, a written entry that the
// desktop-file validator accepts and GLib's launcher starts with the right arguments, and its removal.
#include "autostart.h"
#include "test_env.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace autostart = murmelo::autostart;

namespace {

// Runs a shell command and answers its exit status and what it printed.
std::pair<int, std::string> run(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {-1, ""};
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), pipe))
        out += buf.data();
    return {pclose(pipe), out};
}

std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string exec_line(const std::string& entry) {
    std::istringstream in(entry);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Exec=", 0) == 0)
            return line.substr(5);
    return {};
}

class Autostart : public ConfigHome {
protected:
    std::filesystem::path entry() const { return root_ / "autostart" / "com.quillfen.murmelo.desktop"; }
};

} // namespace

TEST(AutostartEntry, ExecQuotesThePathByTheDesktopEntryRules) {
    struct Case {
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"/usr/bin/murmelo", R"("/usr/bin/murmelo" --hidden)"},
        {"/opt/My Apps/murmelo", R"("/opt/My Apps/murmelo" --hidden)"},
        // Inside quotes ", `, $ and \ take a backslash; the string value then doubles every backslash.
        {R"(/tmp/a"b`c$d\e/murmelo)", R"("/tmp/a\\"b\\`c\\$d\\\\e/murmelo" --hidden)"},
        {"/tmp/it's (new) & <odd>;#~|*?/murmelo", R"("/tmp/it's (new) & <odd>;#~|*?/murmelo" --hidden)"},
        {"/home/zoë/Programme/murmelo", R"("/home/zoë/Programme/murmelo" --hidden)"},
    };
    for (const auto& c : cases) {
        auto entry = autostart::desktop_entry(c.path);
        ASSERT_TRUE(entry.is_ok()) << c.path;
        EXPECT_EQ(exec_line(entry.value()), c.exec) << c.path;
    }
    // Not absolute, a line break or tab, not UTF-8, and a "%" (which GLib's launcher cannot find).
    for (const char* bad : {"murmelo", "", "/tmp/line\nbreak/murmelo", "/tmp/tab\there",
                            "/tmp/\xff\xfe/murmelo", "/tmp/100%/murmelo"})
        EXPECT_FALSE(autostart::desktop_entry(bad).is_ok()) << bad;
}

TEST_F(Autostart, SwitchWritesAValidEntryAndRemovesIt) {
    // A folder name with the characters the Exec rules care about; a script in it records how it was started.
    const std::filesystem::path exe = root_ / "bin $dir \"it's\" `x` a\\b" / "murmelo";
    const std::filesystem::path started = root_ / "started.txt";
    std::filesystem::create_directories(exe.parent_path());
    std::ofstream(exe) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > " << shell_quote(started.string())
                       << "\n";
    std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
    ASSERT_EQ(autostart::location(), entry());
    ASSERT_TRUE(autostart::enabled().is_ok());
    EXPECT_FALSE(autostart::enabled().value());

    ASSERT_TRUE(autostart::set_enabled(true, exe).is_ok());
    ASSERT_TRUE(std::filesystem::exists(entry()));
    EXPECT_TRUE(autostart::enabled().value());
    const auto [status, text] = run("desktop-file-validate " + shell_quote(entry().string()));
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(text, "");

    // GLib's launcher, which GNOME's session uses for login entries, starts the path with the option.
    const auto [launched, why] = run("gio launch " + shell_quote(entry().string()));
    ASSERT_EQ(launched, 0) << why;
    std::string args;
    for (int i = 0; i < 200 && args.empty(); ++i) {
        std::ifstream in(started);
        std::ostringstream s;
        s << in.rdbuf();
        args = s.str();
        if (args.empty())
            usleep(50'000);
    }
    EXPECT_EQ(args, exe.string() + "\n--hidden\n");

    // Switched off by the desktop's own settings, the entry no longer counts as on.
    { std::ofstream(entry(), std::ios::app) << "Hidden=true\n"; }
    EXPECT_FALSE(autostart::enabled().value());

    ASSERT_TRUE(autostart::set_enabled(false, exe).is_ok());
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_FALSE(autostart::enabled().value());
    // Switching off what is already off is no error.
    EXPECT_TRUE(autostart::set_enabled(false, exe).is_ok());
}

TEST_F(Autostart, RelativeConfigHomeFallsBackToHome) {
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    const std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", root_.c_str(), 1);
    EXPECT_EQ(autostart::location(), root_ / ".config" / "autostart" / "com.quillfen.murmelo.desktop");
    setenv("HOME", old_home.c_str(), 1);
}
