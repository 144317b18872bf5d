// The configuration file: decoding rules, exact file bytes, and the file routines on a real folder.
#include "config.h"
#include "test_env.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using murmelo::config::UserConfig;
namespace config = murmelo::config;

namespace {

// The whole file a default UserConfig encodes to: two-space indent, this key order, a fraction on
// the threshold, null for an unset window position and no newline after the closing brace. Tests
// compare it byte for byte, so a changed default, key or key order in the encoder has to be
// matched here.
const char* const kDefaultsFile = "{\n"
                                  "  \"threshold\": 70.0,\n"
                                  "  \"selected_mic\": \"default\",\n"
                                  "  \"mini_mode_default\": false,\n"
                                  "  \"sound_alerts\": false,\n"
                                  "  \"mini_position\": \"top-right\",\n"
                                  "  \"window_x\": null,\n"
                                  "  \"window_y\": null\n"
                                  "}";

// For texts that must decode. EXPECT_TRUE records a failure but lets the test run on, so the
// return falls back to a default UserConfig rather than asking a failed result for its value.
UserConfig decoded(const std::string& text) {
    auto r = config::decode_text(text);
    EXPECT_TRUE(r.is_ok()) << text << " -> " << (r.is_ok() ? "" : r.error());
    return r.is_ok() ? r.value() : UserConfig{};
}

} // namespace

TEST(ConfigCodec, DefaultsEncodeToTheExactFileBytes) {
    EXPECT_EQ(config::default_mini_position(), "top-right");
    EXPECT_EQ(config::encode_file(UserConfig{}).value(), kDefaultsFile);
    // The compact form holds the same keys in the same order, without any white space.
    EXPECT_EQ(config::encode_compact(UserConfig{}).value(),
              R"({"threshold":70.0,"selected_mic":"default","mini_mode_default":false,"sound_alerts":false,)"
              R"("mini_position":"top-right","window_x":null,"window_y":null})");
}

TEST(ConfigCodec, NumbersAreShortestAndAlwaysShowAFraction) {
    UserConfig c;
    c.threshold = 65;
    c.window_x = -8;
    c.window_y = 1234.5;
    std::string text = config::encode_file(c).value();
    EXPECT_NE(text.find("\"threshold\": 65.0,"), std::string::npos);
    EXPECT_NE(text.find("\"window_x\": -8.0,"), std::string::npos);
    // The newline and brace in the search text also pin window_y as the last key, with no comma
    // after it.
    EXPECT_NE(text.find("\"window_y\": 1234.5\n}"), std::string::npos);
    // Narrowed to float, 65.3 still reads as 65.3 rather than its double expansion.
    c.threshold = decoded(R"({"threshold":65.3,"selected_mic":"a","mini_mode_default":true})").threshold;
    EXPECT_NE(config::encode_file(c).value().find("\"threshold\": 65.3,"), std::string::npos);
}

TEST(ConfigCodec, RoundTripKeepsEveryField) {
    // Each field differs from its default, so one lost on the way would show in the comparison.
    // The microphone name carries a quote, a newline, a backslash and a non-ASCII letter to
    // exercise escaping. The values go in by position, so they depend on the field order of
    // UserConfig.
    UserConfig c{55.25f, "mic \"two\"\n\\ é", true, true, "top-left", -30.0, 50.0};
    EXPECT_EQ(decoded(config::encode_file(c).value()), c);
    EXPECT_EQ(decoded(config::encode_compact(c).value()), c);
}

TEST(ConfigCodec, OptionalKeysTakeTheirDefaults) {
    // Just the three required keys are given; equality with UserConfig{} shows that the other four
    // fall back to their defaults.
    UserConfig c = decoded(R"({"threshold":70,"selected_mic":"default","mini_mode_default":false})");
    EXPECT_EQ(c, UserConfig{});
    // An integer is accepted for a window coordinate (120 reads as 120.0), and an explicit null
    // leaves the coordinate unset, as a missing key does.
    c = decoded(
        R"({"threshold":60,"selected_mic":"x","mini_mode_default":false,"window_x":120,"window_y":null,
                    "theme":"dark","Sound_Alerts":true})");
    EXPECT_EQ(c.window_x, 120.0);
    EXPECT_FALSE(c.window_y);
    EXPECT_FALSE(c.sound_alerts) << "keys match case-sensitively; unknown keys are ignored";
    // An unknown key is not carried through decoding, so encoding the result again drops it.
    EXPECT_EQ(config::encode_file(c).value().find("theme"), std::string::npos);
}

TEST(ConfigCodec, RejectsWhatTheRulesForbid) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A key with a default may be absent, yet null is still refused for sound_alerts and
    // mini_position; window_y above shows that a coordinate may be null. 1e39 is a valid JSON
    // number but beyond the largest float, about 3.4e38, so it is an error instead of becoming
    // infinity.
    const Case cases[] = {
        {R"({"selected_mic":"d","mini_mode_default":false})", "missing field `threshold`"},
        {R"({"threshold":70,"mini_mode_default":false})", "missing field `selected_mic`"},
        {R"({"threshold":"70","selected_mic":"d","mini_mode_default":false})",
         "invalid type: string \"70\", expected f32"},
        {R"({"threshold":70,"selected_mic":"d","mini_mode_default":false,"sound_alerts":null})",
         "invalid type: null, expected a boolean"},
        {R"({"threshold":70,"selected_mic":"d","mini_mode_default":false,"mini_position":null})",
         "invalid type: null, expected a string"},
        {R"({"threshold":70,"selected_mic":"d","mini_mode_default":false,"window_x":"1"})",
         "invalid type: string \"1\", expected f64"},
        {R"({"threshold":70,"threshold":71,"selected_mic":"d","mini_mode_default":false})",
         "duplicate field `threshold`"},
        {R"({"threshold":1e39,"selected_mic":"d","mini_mode_default":false})",
         "invalid value: floating point `1e+39`, expected f32"},
        {"null", "invalid type: null, expected struct UserConfig"},
        {"[1]", "invalid type: sequence, expected struct UserConfig"},
    };
    for (const auto& c : cases) {
        auto r = config::decode_text(c.text);
        ASSERT_FALSE(r.is_ok()) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
    // For these no message is pinned, just the refusal: empty text, an unclosed object, characters
    // after a complete object, and a string holding the byte 0xFF, which never occurs in UTF-8.
    for (const char* bad : {"", "{", R"({"threshold":70,"selected_mic":"d","mini_mode_default":false} x)",
                            "{\"threshold\":70,\"selected_mic\":\"\xff\",\"mini_mode_default\":false}"})
        EXPECT_FALSE(config::decode_text(bad).is_ok()) << bad;
}

using ConfigFile = ConfigHome;

TEST_F(ConfigFile, PathIsUnderTheConfigHomeAndTheFolderIsCreated) {
    // With the root gone beforehand, the checks below show that asking for the path makes the
    // folder as a side effect, but not the file.
    std::filesystem::remove_all(root_);
    EXPECT_EQ(config::config_path(), file());
    EXPECT_TRUE(std::filesystem::is_directory(folder()));
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(ConfigFile, BadOrMissingFilesReadAsDefaults) {
    EXPECT_EQ(config::get_config(), UserConfig{});
    // Reading the defaults must not write them: the file stays absent until something saves.
    EXPECT_FALSE(std::filesystem::exists(file()));
    // One fault spoils the whole file. The third text has a usable microphone and mini mode beside
    // its bad threshold, and the fourth a complete object followed by a second one, yet neither
    // keeps a single value.
    for (const char* text :
         {"", "null", "{\"threshold\":\"70\",\"selected_mic\":\"mine\",\"mini_mode_default\":true}",
          "{\"threshold\":50,\"selected_mic\":\"m\",\"mini_mode_default\":true}\n{}"}) {
        write_file(text);
        EXPECT_EQ(config::get_config(), UserConfig{}) << text;
    }
    std::filesystem::remove(file());
    // A folder in the file's place exists but cannot be read as text, and this too must end in
    // defaults. The file has to be removed first, or the folder could not be created under its
    // name.
    std::filesystem::create_directory(file());
    EXPECT_EQ(config::get_config(), UserConfig{});
}

TEST_F(ConfigFile, StartRemovesWhatSavesCutShortLeftAndNothingElse) {
    write_file(kDefaultsFile);
    // Names that count as leftovers: the file's name, a dot, then six letters or digits.
    const std::vector<std::string> left = {"config.json.dpqPIU", "config.json.a1B2c3"};
    // Each name misses that shape in one way: too short a suffix, seven characters, a hyphen,
    // another base name, and an X where the dot belongs.
    const std::vector<std::string> kept = {"config.json.bak", "config.json.dpqPIUx", "config.json.dp-PIU",
                                           "other.json.dpqPIU", "config.jsonXdpqPIU"};
    for (const auto& name : left)
        std::ofstream(folder() / name) << "{";
    for (const auto& name : kept)
        std::ofstream(folder() / name) << "{";
    // "Folder" has six letters, so this name fits the shape; being a directory is what must save
    // it.
    std::filesystem::create_directory(folder() / "config.json.Folder");

    config::remove_unfinished_saves();
    for (const auto& name : left)
        EXPECT_FALSE(std::filesystem::exists(folder() / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(folder() / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder() / "config.json.Folder"));
    EXPECT_EQ(read_file(), kDefaultsFile);
}

TEST_F(ConfigFile, SaveWritesTheLayoutAndReplacesTheOldFileWhole) {
    // The old content differs from the defaults and has an extra key, so comparing the full bytes
    // after the save shows that nothing of it was merged in.
    write_file(R"({"threshold":50,"selected_mic":"m","mini_mode_default":true,"theme":"dark"})");
    ASSERT_TRUE(config::save_config(UserConfig{}).is_ok());
    EXPECT_EQ(read_file(), kDefaultsFile);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1);
    UserConfig c;
    c.threshold = 65;
    c.window_x = -8;
    ASSERT_TRUE(config::save_config(c).is_ok());
    // This second save goes over an existing file, and reading it back brings an unset window_y
    // through as null.
    EXPECT_EQ(config::get_config(), c);
}

TEST_F(ConfigFile, SaveFailureAnswersTheSystemErrorAndKeepsTheFile) {
    // A directory at the file's path makes the save fail whichever user runs the suite.
    std::filesystem::create_directories(file());
    auto s = config::save_config(UserConfig{});
    ASSERT_FALSE(s.is_ok());
    EXPECT_NE(s.error().find("directory"), std::string::npos) << s.error();
}

TEST_F(ConfigFile, ReadOnlyFileAnswersPermissionDeniedAndStaysUnchanged) {
    const std::string old = R"({"threshold":50,"selected_mic":"m","mini_mode_default":true})";
    write_file(old);
    // Just the file loses its write permission. Replacing a file by rename needs write access to
    // the folder alone, so the expected refusal has to follow from the file's own mode.
    std::filesystem::permissions(file(), std::filesystem::perms::owner_read);
    // Root may write anything, so the save runs as an unprivileged user when the suite runs as root.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0) {
            // The order matters: ownership is changed while still root, and the group is dropped
            // before the user, because after setuid the process may no longer do either. The new
            // user owns the file, so the owner's read-only mode applies to it.
            if (chown(root_.c_str(), 65534, 65534) || chown(folder().c_str(), 65534, 65534) ||
                chown(file().c_str(), 65534, 65534) || setgid(65534) || setuid(65534))
                _exit(3);
        }
        auto s = config::save_config(UserConfig{});
        // The child reports through its exit code, as its failed expectations would not reach the
        // parent. _exit skips destructors and exit handlers, so the child does not run the cleanup
        // of the fixture it shares with the parent.
        _exit(!s.is_ok() && s.error() == "Permission denied" ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit code has a meaning only if the child ended by itself and not by a signal, so this
    // is asserted first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not drop privileges; 1: save did not answer the error";
    EXPECT_EQ(read_file(), old);
}
