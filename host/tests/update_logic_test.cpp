// The update's pure parts: version parsing, endpoint placeholders, publication dates, archive entry
// names, and minisign signatures of both kinds made by the real tool.
#include "update/bundle_archive.h"
#include "update/minisign.h"
#include "update/release.h"
#include "update/semver.h"
#include "update_support.h"

#include <gtest/gtest.h>

using namespace update_test;
using namespace murmelo::update;

// Feeds fixed strings to the update's parsers and checks, and compares what comes back. The tests
// share no state, and most walk a table of accepted or refused inputs. Refusal takes a different
// form by function: an empty optional for versions, a failed result for release answers and
// signatures, and a non-empty problem text for dates and entry names. The signature test differs
// in needing files, since it signs one in a temporary directory before verifying its bytes.
TEST(SemVer, ParsesWhatTheFormatAllowsAndNothingElse) {
    EXPECT_EQ(parse_semver("v1.2.3")->text(), "1.2.3");
    // Leading lower-case v's are dropped from the text, even two of them, while the pre-release
    // and build parts are kept.
    EXPECT_EQ(parse_semver("vv0.10.0-rc.1+exp.sha.5114f85")->text(), "0.10.0-rc.1+exp.sha.5114f85");
    for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+", "1.2.x", " 1.2.3",
                            "1.2.3-a..b", "V1.2.3", "1.2.3-é"})
        EXPECT_FALSE(parse_semver(bad).has_value()) << bad;
}

// Numeric parts compare as numbers, so beta.2 is below beta.11 and 1.2.0 below 1.10.0, which plain
// text order would reverse. A pre-release stays below its release.
TEST(SemVer, PrecedenceFollowsTheFormat) {
    // Each is lower than the next.
    const char* order[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                           "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                           "1.0.1",        "1.2.0",         "1.10.0",           "2.0.0"};
    // Neighbours are compared in both directions, so a comparison that gives the same sign
    // whichever way round fails.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        EXPECT_LT(compare(*parse_semver(order[i]), *parse_semver(order[i + 1])), 0) << order[i];
        EXPECT_GT(compare(*parse_semver(order[i + 1]), *parse_semver(order[i])), 0) << order[i];
    }
    // Build metadata takes no part in precedence: +a and +b tie.
    EXPECT_EQ(compare(*parse_semver("1.0.0+a"), *parse_semver("1.0.0+b")), 0);
}

TEST(ReleaseEndpoint, FillsPlainAndPercentEncodedPlaceholders) {
    const Target t{"linux", "x86_64", "tar", "1.0.4"};
    EXPECT_EQ(fill_endpoint("https://r.example/api/releases/{{target}}/{{arch}}/{{current_version}}", t),
              "https://r.example/api/releases/linux/x86_64/1.0.4");
    // Braces may arrive percent-encoded, %7B and %7D, and one address may mix both spellings, in
    // the path as well as the query.
    EXPECT_EQ(fill_endpoint("https://r.example/%7B%7Btarget%7D%7D-%7B%7Barch%7D%7D/%7B%7Bbundle_type%7D%7D?v="
                            "%7B%7Bcurrent_version%7D%7D&b={{bundle_type}}",
                            t),
              "https://r.example/linux-x86_64/tar?v=1.0.4&b=tar");
}

// A description may carry a top-level download and `platforms` at once: the top-level pair is the download.
TEST(ReleaseDescription, ATopLevelDownloadStandsBesidePlatforms) {
    const Target t{"linux", "x86_64", "tar", "1.0.4"};
    const std::string top = R"("url":"https://r.example/top.tar.gz","signature":"dG9w","size":99)";
    const std::string mine =
        R"("linux-x86_64":{"url":"https://r.example/mine.tar.gz","signature":"bWluZQ=="})";
    const std::string other = R"("darwin-aarch64":{"url":"https://r.example/mac.tar.gz","signature":"bWFj"})";
    // The top-level pair wins even when `platforms` has an entry for this target. It counts only
    // with both address and signature: without the signature the linux-x86_64 entry is used, and
    // with a null one and no entry for this target the check fails.
    struct Case {
        std::string body;
        std::string url; // empty: the check fails
    } cases[] = {
        {R"({"version":"2.0.0",)" + top + R"(,"platforms":{)" + other + "}}", "https://r.example/top.tar.gz"},
        {R"({"version":"2.0.0",)" + top + R"(,"platforms":{)" + mine + "}}", "https://r.example/top.tar.gz"},
        {R"({"version":"2.0.0","url":"https://r.example/top.tar.gz","platforms":{)" + mine + "}}",
         "https://r.example/mine.tar.gz"},
        {R"({"version":"2.0.0","url":"https://r.example/top.tar.gz","signature":null,"platforms":{)" + other +
             "}}",
         ""},
    };
    for (const Case& c : cases) {
        auto answer = read_release_answer(200, c.body, t);
        if (c.url.empty()) {
            EXPECT_FALSE(answer.is_ok()) << c.body;
            continue;
        }
        ASSERT_TRUE(answer.is_ok()) << c.body << ": " << answer.error();
        // An ok answer may still hold no release, so this is checked before the value is
        // dereferenced.
        ASSERT_TRUE(answer.value().has_value()) << c.body;
        EXPECT_EQ(answer.value()->url, c.url) << c.body;
        // Signature and size must come from the same place as the address. The platform entry has
        // no size, so 99 can only be the top-level one.
        if (c.url.find("top") != std::string::npos) {
            EXPECT_EQ(answer.value()->signature, "dG9w");
            EXPECT_EQ(answer.value()->size, std::optional<std::uint64_t>(99));
        }
    }
}

TEST(ReleaseDate, AcceptsRfc3339Only) {
    // An empty text means the date is accepted. A leap second, lower-case t and z, and a space in
    // place of the T all pass.
    for (const char* good : {"2024-05-01T12:00:00Z", "2024-02-29T23:59:60.123+01:30", "2024-05-01t12:00:00z",
                             "2024-05-01 12:00:00-08:00"})
        EXPECT_EQ(rfc3339_problem(good), "") << good;
    // The offset is required and needs its colon; 29 February is refused in 2023 though accepted
    // in 2024.
    for (const char* bad :
         {"2024-05-01", "2023-02-29T00:00:00Z", "2024-05-01T24:00:00Z", "2024-05-01T12:00:00",
          "2024-05-01T12:00:00+0100", "2024-05-01T12:00:00Zjunk", "May 1, 2024"})
        EXPECT_NE(rfc3339_problem(bad), "") << bad;
}

TEST(ArchiveEntryNames, RefusesAbsoluteAndParentParts) {
    // Two dots matter only as a whole path part, so a..b is an ordinary name.
    for (const char* ok : {"murmelo/bin/murmelo", "a..b/c", "murmelo/.hidden", "x/./y"})
        EXPECT_EQ(entry_name_problem(ok), "") << ok;
    // Backslashes separate parts here too, and a parent part is refused wherever it stands, even
    // last.
    for (const char* bad : {"/etc/passwd", "../x", "a/../../x", "a/..", "..", "a\\..\\x", "\\abs", ""})
        EXPECT_NE(entry_name_problem(bad), "") << bad;
}

TEST(Minisign, VerifiesBothSignatureKindsOfTheRealTool) {
    TempDir dir;
    MinisignKey key(dir.path / "k");
    MinisignKey other(dir.path / "o");
    const fs::path file = dir.path / "data.bin";
    // The explicit length keeps the zero bytes: 7 + 1 + 4 + 1 + 5 = 18. Without it the string
    // would end after "payload".
    write_file(file, std::string("payload\0with\0zeros", 18));
    const std::string data = read_file(file);
    for (bool legacy : {false, true}) {
        const std::string sig = key.sign(file, "release 1.1.0", legacy);
        auto ok = verify_minisign(data, sig, key.pubkey_b64());
        ASSERT_TRUE(ok.is_ok()) << ok.error();
        // Success hands back the comment given at signing, not just a yes.
        EXPECT_EQ(ok.value(), "release 1.1.0");
        EXPECT_FALSE(verify_minisign(data + "x", sig, key.pubkey_b64()).is_ok());
        EXPECT_FALSE(verify_minisign(data, sig, other.pubkey_b64()).is_ok());
    }
    const std::string sig = key.sign(file);
    // The bad signatures fail at different depths: nothing at all, text that is not base64, and
    // valid base64 holding only a comment line.
    for (const std::string& bad_sig : {std::string(""), std::string("@@@"), base64("untrusted comment: x\n")})
        EXPECT_FALSE(verify_minisign(data, bad_sig, key.pubkey_b64()).is_ok());
    for (const std::string& bad_key : {std::string(""), base64("untrusted comment: x\nAAAA\n")})
        EXPECT_FALSE(verify_minisign(data, sig, bad_key).is_ok());
}
