// The update check against a real HTTPS server on 127.0.0.1: statuses, release descriptions, platform
// keys, version order, the request's headers, and a certificate the updater was not told to trust.
#include "release_server.h"
#include "update/bundle_install.h"

#include <gtest/gtest.h>

using namespace update_test;
using murmelo::Result;
using murmelo::update::Offer;
using murmelo::update::Updater;

namespace {

// Drives Updater::check against one local HTTPS server shared by the whole suite. A test puts a
// body, status or mode at a path, takes settings from the server and passes them to check, which
// waits for the callback and returns its result. An ok result without a value means no update, and
// a failed one carries the error text. Served files and the request log outlive a test, so each
// test sets up the path it relies on and compares the log's size before and after instead of
// expecting it empty. kPath is where the settings' endpoint leads for version 1.0.0.
const std::string kPath = "/api/releases/linux/x86_64/1.0.0";

class UpdateCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new ReleaseServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // A server that failed to start leaves its port at 0. The fatal assertion here skips the test
    // body, so the test reports that cause rather than a failed connection.
    void SetUp() override { ASSERT_TRUE(server_->running()) << "the test release server did not start"; }

    // Turns the callback interface into a plain return value. The updater is local and lives until
    // the answer arrives or the wait gives up; in the second case the test fails and the caller
    // gets "no answer".
    static Result<std::optional<Offer>> check(murmelo::update::UpdaterSettings settings) {
        Updater updater(std::move(settings));
        // Three layers: the outer optional tells whether the callback ran, the Result whether the
        // check worked, and the inner optional whether there is an offer.
        std::optional<Result<std::optional<Offer>>> answer;
        updater.check([&](Result<std::optional<Offer>> a) { answer = std::move(a); });
        EXPECT_TRUE(wait_until([&] { return answer.has_value(); }));
        return answer ? std::move(*answer) : Result<std::optional<Offer>>::fail("no answer");
    }
    // The endpoint contains the current version, so the body must be served under that version:
    // with current "1.2.3" it goes to /api/releases/linux/x86_64/1.2.3. The key only has to be
    // non-empty, since a check verifies no signature.
    static Result<std::optional<Offer>> check_answer(const std::string& body, int status = 200,
                                                     const std::string& current = "1.0.0") {
        server_->serve("/api/releases/linux/x86_64/" + current, body, status);
        return check(server_->settings(current, "key"));
    }

    static ReleaseServer* server_;
};
ReleaseServer* UpdateCheck::server_ = nullptr;

// Both arguments are pasted in unescaped, so platforms_json must be a complete JSON value and
// version must hold no quotes.
std::string description(const std::string& version, const std::string& platforms_json) {
    return R"({"version":")" + version +
           R"(","notes":"Fixes","pub_date":"2024-05-01T12:00:00Z","platforms":)" + platforms_json + "}";
}
const std::string kLinuxOnly = R"({"linux-x86_64":{"url":"https://127.0.0.1/a.tar.gz","signature":"c2ln"}})";

TEST_F(UpdateCheck, NoContentMeansNoUpdateAndNothingElse) {
    // This also removes a body that an earlier test left at the same path.
    server_->serve_status(kPath, 204);
    auto answer = check(server_->settings("1.0.0", "key"));
    ASSERT_TRUE(answer.is_ok()) << answer.error();
    EXPECT_FALSE(answer.value().has_value());
}

TEST_F(UpdateCheck, AnOfferReadsTheDescriptionAndTheRequestCarriesTheHeaders) {
    auto answer = check_answer(description("v1.2.3", kLinuxOnly));
    ASSERT_TRUE(answer.is_ok()) << answer.error();
    ASSERT_TRUE(answer.value().has_value());
    const Offer& offer = *answer.value();
    EXPECT_EQ(offer.version, "1.2.3");
    EXPECT_EQ(offer.current_version, "1.0.0");
    EXPECT_EQ(offer.body, "Fixes");
    EXPECT_EQ(offer.date, "2024-05-01T12:00:00Z");
    EXPECT_EQ(offer.url, "https://127.0.0.1/a.tar.gz");
    EXPECT_EQ(offer.signature, "c2ln");
    // The raw description keeps the server's "v1.2.3", while offer.version above has lost the "v".
    // Comparing ordered dumps checks the order of the keys as well as their values.
    EXPECT_EQ(offer.raw.dump(), nlohmann::ordered_json::parse(description("v1.2.3", kLinuxOnly)).dump());
    // With sorted keys "notes" would come first, so this shows that the order received is kept.
    EXPECT_EQ(offer.raw.begin().key(), "version");
    const std::string log = server_->requests();
    // The log holds the requests of the whole suite, so the test searches for a fragment. The
    // fragment needs path, accept and userAgent to be logged next to each other in this order.
    EXPECT_NE(log.find(R"("path":")" + kPath +
                       R"(","accept":"application/json","userAgent":"murmelo-updater/1.0.0")"),
              std::string::npos)
        << log;
}

TEST_F(UpdateCheck, OnlyAStrictlyGreaterVersionIsOffered) {
    // Parts compare as numbers, not as text: 1.10.0 is above 1.9.9 and beta.11 above beta.2. A
    // pre-release is below its release, and build metadata such as +build.5 does not make a
    // version newer.
    struct Case {
        const char* offered;
        const char* current;
        bool offer;
    } cases[] = {
        {"1.2.3", "1.2.3", false},       {"v1.2.3", "1.2.3", false},
        {"1.2.2", "1.2.3", false},       {"1.2.3-beta.1", "1.2.3", false},
        {"1.2.3", "1.2.3-beta.1", true}, {"1.2.3-beta.11", "1.2.3-beta.2", true},
        {"1.10.0", "1.9.9", true},       {"1.2.3+build.5", "1.2.3", false},
    };
    for (const Case& c : cases) {
        auto answer = check_answer(description(c.offered, kLinuxOnly), 200, c.current);
        // An older or equal version is still a successful answer, only without an offer.
        ASSERT_TRUE(answer.is_ok()) << c.offered << ": " << answer.error();
        EXPECT_EQ(answer.value().has_value(), c.offer) << c.offered << " over " << c.current;
    }
}

TEST_F(UpdateCheck, PlatformKeysAndTopLevelDownloads) {
    // Left without braces so that it fits both inside a platform object and at the top level of a
    // description.
    const std::string url = R"("url":"https://127.0.0.1/b.tar.gz","signature":"c2ln")";
    // The bundle-specific key wins over the plain one.
    auto both = check_answer(description("2.0.0", R"({"linux-x86_64":{"url":"https://127.0.0.1/plain",)"
                                                  R"("signature":"x"},"linux-x86_64-tar":{)" +
                                                      url + "}}"));
    ASSERT_TRUE(both.is_ok()) << both.error();
    EXPECT_EQ(both.value()->url, "https://127.0.0.1/b.tar.gz");

    auto plain = check_answer(description("2.0.0", kLinuxOnly));
    ASSERT_TRUE(plain.is_ok()) << plain.error();
    EXPECT_EQ(plain.value()->url, "https://127.0.0.1/a.tar.gz");

    // A platforms object without this platform is an error that names the missing key, not a quiet
    // "no update".
    auto neither = check_answer(description("2.0.0", R"({"darwin-aarch64":{)" + url + "}}"));
    ASSERT_FALSE(neither.is_ok());
    EXPECT_NE(neither.error().find("linux-x86_64"), std::string::npos) << neither.error();

    // Without a platforms object the top-level url and signature are used. A missing pub_date is
    // allowed and leaves the date empty.
    auto top = check_answer(R"({"version":"2.0.0",)" + url + "}");
    ASSERT_TRUE(top.is_ok()) << top.error();
    EXPECT_EQ(top.value()->url, "https://127.0.0.1/b.tar.gz");
    EXPECT_FALSE(top.value()->date.has_value());
}

TEST_F(UpdateCheck, FailuresAnswerTheirTexts) {
    // The status is judged before the body: "{}" with 500 reports the status, although its missing
    // version would fail too. 2024-02-30 has the right shape but is no real day, so the date's
    // value is checked and not just its format.
    struct Case {
        std::string body;
        int status;
        std::string error; // the whole text, or its start when it ends with '*'
    } cases[] = {
        {"{}", 500, "update endpoint did not respond with a successful status code"},
        {"", 404, "update endpoint did not respond with a successful status code"},
        {"not json", 200, "failed to deserialize update response: *"},
        {R"({"version":"one"})", 200, "failed to deserialize update response: *"},
        {R"({"notes":"x"})", 200, "failed to deserialize update response: *"},
        {R"({"version":"2.0.0","pub_date":"yesterday","url":"https://x","signature":"s"})", 200,
         "invalid value for `pub_date`: *"},
        {R"({"version":"2.0.0","pub_date":"2024-02-30T00:00:00Z","url":"https://x","signature":"s"})", 200,
         "invalid value for `pub_date`: *"},
        {R"({"version":"2.0.0","signature":"s"})", 200,
         "the `url` field was not set on the updater response"},
        {R"({"version":"2.0.0","url":"https://x"})", 200,
         "the `signature` field was not set on the updater response"},
    };
    for (const Case& c : cases) {
        auto answer = check_answer(c.body, c.status);
        ASSERT_FALSE(answer.is_ok()) << c.body;
        // Only the fixed start is compared when the rest is detail; rfind from position 0 matches
        // at the start or not at all.
        if (c.error.back() == '*')
            EXPECT_EQ(answer.error().rfind(c.error.substr(0, c.error.size() - 1), 0), 0u) << answer.error();
        else
            EXPECT_EQ(answer.error(), c.error);
    }
}

// A description is copied into the handle and serialised over the bridge recursively: one nested deeper
// than a small limit, or larger than any real one, is refused before anything copies it.
TEST_F(UpdateCheck, DeepOrHugeDescriptionsAreRefusedBeforeAnythingCopiesThem) {
    // Balanced arrays in a field the updater does not know: nested(2) ends in "extra":[[]]}.
    auto nested = [](size_t depth) {
        return R"({"version":"2.0.0","url":"https://127.0.0.1/a","signature":"s","extra":)" +
               std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    // The object itself is one level: 63 arrays inside it make 64.
    auto deepest = check_answer(nested(63));
    ASSERT_TRUE(deepest.is_ok()) << deepest.error();
    ASSERT_TRUE(deepest.value().has_value());
    EXPECT_EQ(nlohmann::ordered_json(deepest.value()->raw).dump(),
              nlohmann::ordered_json::parse(nested(63)).dump());

    // 70 * 1024 is 71680 bytes of notes alone, above the limit of 65536, with hardly any nesting.
    const std::string huge_notes =
        R"({"version":"2.0.0","url":"https://127.0.0.1/a","signature":"s","notes":")" +
        std::string(70 * 1024, 'x') + R"("})";
    // nested(30000) is about 60000 bytes, so only the depth rule can refuse it. nested(200000)
    // breaks both rules, and its error shows that size is checked first. The unclosed braces are
    // not valid JSON either, yet the depth is what gets reported.
    struct Case {
        const char* what;
        std::string body;
        std::string error;
    } cases[] = {
        {"one level too deep", nested(64),
         "failed to deserialize update response: the description is nested deeper than 64 levels"},
        {"30 000 levels deep, within the size", nested(30000),
         "failed to deserialize update response: the description is nested deeper than 64 levels"},
        {"unclosed and deep", std::string(60000, '{'),
         "failed to deserialize update response: the description is nested deeper than 64 levels"},
        {"200 000 levels deep", nested(200000),
         "failed to deserialize update response: the description is larger than 65536 bytes"},
        {"larger than 64 KiB", huge_notes,
         "failed to deserialize update response: the description is larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        auto answer = check_answer(c.body);
        ASSERT_FALSE(answer.is_ok()) << c.what;
        EXPECT_EQ(answer.error(), c.error) << c.what;
    }
    // Brackets inside strings are text, not nesting.
    auto in_text =
        check_answer(R"({"version":"2.0.0","url":"https://127.0.0.1/a","signature":"s","notes":")" +
                     std::string(1000, '[') + R"("})");
    ASSERT_TRUE(in_text.is_ok()) << in_text.error();
}

// An answer that never ends, or that stops half-way, fails the check instead of holding it (and the
// memory of an endless body) for ever.
TEST_F(UpdateCheck, AnEndlessOrStalledAnswerFailsTheCheck) {
    for (const char* mode : {"endless", "stall"}) {
        // Serving with status 200 also clears a status file left at this path, such as the 204 of
        // another test.
        server_->serve(kPath, "{}");
        server_->serve_mode(kPath, mode);
        auto settings = server_->settings("1.0.0", "key");
        // Keeps the stalled case short: the check gives up after 1.5 seconds of silence.
        settings.inactivity_limit_ms = 1500;
        auto answer = check(settings);
        // The mode is lifted before the assertions, because a failed ASSERT leaves the test at
        // once and later tests use the same path on the same server.
        server_->serve_mode(kPath, "");
        ASSERT_FALSE(answer.is_ok()) << mode;
        // Either ending is accepted for both modes: a body refused as a description, or the
        // inactivity limit.
        EXPECT_EQ(answer.error().rfind("failed to deserialize update response: ", 0) == 0 ||
                      answer.error().find("nothing arrived") != std::string::npos,
                  true)
            << mode << ": " << answer.error();
    }
}

TEST_F(UpdateCheck, AServerTheUpdaterDoesNotTrustIsAFailureNotAnOffer) {
    server_->serve(kPath, description("9.0.0", kLinuxOnly));
    auto settings = server_->settings("1.0.0", "key");
    // Without the extra certificate the self-signed server has no trusted issuer. The description
    // served is valid and newer, so trust is the only reason left to fail.
    settings.extra_ca.clear();
    auto answer = check(settings);
    ASSERT_FALSE(answer.is_ok());
}

// A copy the updater could never replace (the .deb's /usr, another shared prefix, a build folder) is
// updated by whoever put it there: it is offered nothing, so no notice shows, and the server is not asked.
TEST_F(UpdateCheck, ACopyThatCannotBeReplacedIsOfferedNothing) {
    // A newer version is really on offer, so an empty answer below can only come from the bundle.
    server_->serve(kPath, description("9.0.0", kLinuxOnly));
    TempDir dir;
    const fs::path prefix = dir.path / "usr";
    // bin/ls and lib/libc.so.6 belong to other programs, which makes this prefix a shared one.
    for (const char* name : {"bin/murmelo", "bin/ls", "share/murmelo/version", "lib/libc.so.6"})
        write_file(prefix / name, "x");
    const size_t before = server_->requests().size();
    for (const fs::path& executable : {prefix / "bin/murmelo", dir.path / "build/murmelo"}) {
        auto settings = server_->settings("1.0.0", "key");
        // Neither executable lies in a folder of Murmelo's own, so the bundle path comes back
        // empty, and that is what stops the check.
        settings.bundle = murmelo::update::installed_bundle(executable);
        auto answer = check(settings);
        ASSERT_TRUE(answer.is_ok()) << answer.error();
        EXPECT_FALSE(answer.value().has_value()) << executable;
    }
    // Each request adds to the log, so an unchanged size means that none was sent.
    EXPECT_EQ(server_->requests().size(), before);
    // The same server offers it to a copy that can be replaced.
    auto replaceable = check(server_->settings("1.0.0", "key"));
    ASSERT_TRUE(replaceable.is_ok()) << replaceable.error();
    EXPECT_TRUE(replaceable.value().has_value());
}

TEST_F(UpdateCheck, NoEndpointOrNoKeyMakesNoRequest) {
    const size_t before = server_->requests().size();
    auto no_key = server_->settings("1.0.0", "");
    auto no_endpoint = server_->settings("1.0.0", "key");
    no_endpoint.endpoints.clear();
    // Either gap alone is enough to turn updates off, and the result is a quiet "no update" rather
    // than an error.
    for (const auto& s : {no_key, no_endpoint}) {
        auto answer = check(s);
        ASSERT_TRUE(answer.is_ok());
        EXPECT_FALSE(answer.value().has_value());
    }
    EXPECT_EQ(server_->requests().size(), before);
}

} // namespace
