// Download, signature check and install against the real HTTPS server with keys and signatures made by
// minisign: a good update replaces the installed folder; a wrong key, a changed byte, a changed trusted
// comment, a version the archive does not hold and hostile archives change nothing on disk; only a folder
// of Murmelo's own counts as an installed bundle.
#include "release_server.h"
#include "update/bundle_archive.h"
#include "update/bundle_install.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace update_test;
using murmelo::Status;
using murmelo::update::Offer;
using murmelo::update::Updater;

namespace {

class UpdateInstall : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new ReleaseServer();
        keys_ = new TempDir();
        key_ = new MinisignKey(keys_->path / "release");
        other_key_ = new MinisignKey(keys_->path / "other");
    }
    static void TearDownTestSuite() {
        delete other_key_;
        delete key_;
        delete keys_;
        delete server_;
    }
    void SetUp() override {
        ASSERT_TRUE(server_->running()) << "the test release server did not start";
        apps_ = work_.path / "apps";
        bundle_ = apps_ / "murmelo";
        for (const auto& [name, text] :
             std::map<std::string, std::string>{{"bin/murmelo", "#!/bin/sh\necho old\n"},
                                                {"share/murmelo/version", "1.0.0\n"},
                                                {"old", "old"}})
            write_file(bundle_ / name, text);
    }

    // Serves `archive` signed by `key` and answers the offer a check would make for `version`.
    Offer publish(const std::string& archive, const MinisignKey& key, const std::string& version,
                  const std::string& trusted_comment = "murmelo 1.1.0") {
        const std::string name = "/downloads/murmelo-" + std::to_string(++published_) + ".tar.gz";
        server_->serve(name, archive);
        const fs::path local = work_.path / ("signed-" + std::to_string(published_) + ".tar.gz");
        write_file(local, archive);
        Offer offer;
        offer.current_version = "1.0.0";
        offer.version = version;
        offer.url = server_->base() + name;
        offer.signature = key.sign(local, trusted_comment);
        return offer;
    }

    struct Outcome {
        std::optional<Status> status;
        std::vector<nlohmann::json> events;
    };
    Outcome install(const Offer& offer) {
        auto settings = server_->settings("1.0.0", key_->pubkey_b64());
        settings.bundle = bundle_;
        Updater updater(settings);
        Outcome out;
        updater.download_and_install(
            offer, [&](const nlohmann::json& e) { out.events.push_back(e); },
            [&](Status s) { out.status = s; });
        EXPECT_TRUE(wait_until([&] { return out.status.has_value(); }));
        return out;
    }

    static ReleaseServer* server_;
    static TempDir* keys_;
    static MinisignKey* key_;
    static MinisignKey* other_key_;
    static int published_;
    TempDir work_;
    fs::path apps_, bundle_;
};
ReleaseServer* UpdateInstall::server_ = nullptr;
TempDir* UpdateInstall::keys_ = nullptr;
MinisignKey* UpdateInstall::key_ = nullptr;
MinisignKey* UpdateInstall::other_key_ = nullptr;
int UpdateInstall::published_ = 0;

TEST_F(UpdateInstall, AGoodUpdateReplacesTheFolderAndReportsEveryByte) {
    // Big enough to arrive in several pieces.
    auto entries = bundle_entries("murmelo", "1.1.0");
    std::string payload;
    for (int i = 0; payload.size() < 600000; ++i)
        payload += std::to_string(i * 7919) + ",";
    entries.push_back({Entry::File, "murmelo/share/murmelo/payload", payload});
    const std::string archive = tar_gz(entries);
    auto out = install(publish(archive, *key_, "1.1.0"));
    ASSERT_TRUE(out.status->is_ok()) << out.status->error();

    EXPECT_EQ(read_file(bundle_ / "share/murmelo/version"), "1.1.0\n");
    EXPECT_EQ(read_file(bundle_ / "share/murmelo/new"), "new");
    EXPECT_EQ(read_file(bundle_ / "share/murmelo/payload"), payload);
    EXPECT_TRUE(fs::status(bundle_ / "bin/murmelo").permissions() == fs::perms(0755));
    EXPECT_FALSE(fs::exists(bundle_ / "old"));
    // The old folder and the staging folder are gone: only the bundle is left beside it.
    EXPECT_EQ(snapshot(apps_).count("murmelo"), 1u);
    for (const auto& [path, _] : snapshot(apps_))
        EXPECT_EQ(path.rfind("murmelo", 0), 0u) << path;

    ASSERT_GE(out.events.size(), 3u);
    EXPECT_EQ(out.events.front()["event"], "Started");
    EXPECT_EQ(out.events.front()["data"]["contentLength"], archive.size());
    EXPECT_EQ(out.events.back(), nlohmann::json({{"event", "Finished"}}));
    size_t sum = 0, pieces = 0;
    for (const auto& e : out.events)
        if (e["event"] == "Progress") {
            sum += e["data"]["chunkLength"].get<size_t>();
            ++pieces;
        }
    EXPECT_EQ(sum, archive.size());
    EXPECT_GT(pieces, 1u);
}

TEST_F(UpdateInstall, NothingChangesWhenTheSignatureOrTheVersionDoesNotHold) {
    const std::string archive = tar_gz(bundle_entries("murmelo", "1.1.0"));
    std::string flipped = archive;
    flipped[flipped.size() / 2] ^= 0x01;

    Offer other_key = publish(archive, *other_key_, "1.1.0");
    Offer changed_byte = publish(archive, *key_, "1.1.0");
    server_->serve(changed_byte.url.substr(server_->base().size()), flipped);
    Offer changed_comment = publish(archive, *key_, "1.1.0");
    {
        // The trusted comment line of the signature file, edited after signing.
        std::string sig =
            QByteArray::fromBase64(QByteArray::fromStdString(changed_comment.signature)).toStdString();
        sig.replace(sig.find("murmelo 1.1.0"), 13, "murmelo 9.9.9");
        changed_comment.signature = base64(sig);
    }
    Offer malformed = publish(archive, *key_, "1.1.0");
    malformed.signature = "bm90IGEgc2lnbmF0dXJl";
    // A correctly signed old release offered under a newer number: the downgrade the version check stops.
    Offer old_as_new = publish(tar_gz(bundle_entries("murmelo", "1.0.5")), *key_, "1.1.0");

    const auto before = snapshot(apps_);
    for (const auto& [what, offer] :
         std::vector<std::pair<std::string, Offer>>{{"another key", other_key},
                                                    {"a changed byte", changed_byte},
                                                    {"a changed comment", changed_comment},
                                                    {"a malformed signature", malformed},
                                                    {"another version", old_as_new}}) {
        auto out = install(offer);
        EXPECT_FALSE(out.status->is_ok()) << what;
        EXPECT_EQ(snapshot(apps_), before) << what;
    }
}

TEST_F(UpdateInstall, HostileArchivesAreRefusedAndWriteNothingOutside) {
    const std::vector<std::pair<std::string, Entry>> cases = {
        {"a parent path", {Entry::File, "murmelo/../../x", "x"}},
        {"a leading parent", {Entry::File, "../x", "x"}},
        {"an absolute path", {Entry::File, (work_.path / "x").string(), "x"}},
        {"a symlink out", {Entry::Symlink, "murmelo/share/link", "../../../.."}},
        {"a symlink in", {Entry::Symlink, "murmelo/share/link", "murmelo"}},
        {"a hard link", {Entry::Hardlink, "murmelo/share/hard", "/etc/passwd"}},
    };
    const auto before = snapshot(work_.path);
    for (const auto& [what, bad] : cases) {
        auto entries = bundle_entries("murmelo", "1.1.0");
        entries.insert(entries.begin() + 2, bad);
        const std::string archive = tar_gz(entries);

        TempDir dest;
        EXPECT_FALSE(murmelo::update::unpack_tar_gz(archive, dest.path).is_ok()) << what;

        auto out = install(publish(archive, *key_, "1.1.0"));
        EXPECT_FALSE(out.status->is_ok()) << what;
        EXPECT_FALSE(fs::exists(work_.path / "x")) << what;
        auto after = snapshot(work_.path);
        for (auto it = after.begin(); it != after.end();)
            it = it->first.rfind("signed-", 0) == 0 ? after.erase(it) : std::next(it);
        EXPECT_EQ(after, before) << what;
    }
}

TEST_F(UpdateInstall, AnArchiveMustHoldOneApplicationFolder) {
    auto two = bundle_entries("murmelo", "1.1.0");
    two.push_back({Entry::File, "stray", "x"});
    auto flat = std::vector<Entry>{{Entry::File, "version", "1.1.0\n"}};
    const auto before = snapshot(apps_);
    for (const auto& entries : {two, flat}) {
        auto out = install(publish(tar_gz(entries), *key_, "1.1.0"));
        EXPECT_FALSE(out.status->is_ok());
        EXPECT_EQ(snapshot(apps_), before);
    }
}

TEST_F(UpdateInstall, OneInstallAtATime) {
    auto settings = server_->settings("1.0.0", key_->pubkey_b64());
    settings.bundle = bundle_;
    Updater updater(settings);
    const Offer offer = publish(tar_gz(bundle_entries("murmelo", "1.1.0")), *key_, "1.1.0");
    std::optional<Status> first, second;
    updater.download_and_install(
        offer, [](const nlohmann::json&) {}, [&](Status s) { first = s; });
    updater.download_and_install(
        offer, [](const nlohmann::json&) {}, [&](Status s) { second = s; });
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->error(), "an update is already being installed");
    ASSERT_TRUE(wait_until([&] { return first.has_value(); }));
    EXPECT_TRUE(first->is_ok()) << first->error();
    EXPECT_EQ(read_file(bundle_ / "share/murmelo/version"), "1.1.0\n");
}

} // namespace

namespace {

// The two-rename path of file systems without an exchanging rename: it swaps, and when the second move
// fails the old folder goes back where it was.
TEST(SwapFolders, MovesAsideAndRollsBackWhenTheNewFolderCannotMoveIn) {
    TempDir dir;
    const fs::path bundle = dir.path / "murmelo", fresh = dir.path / "fresh", aside = dir.path / "aside";
    write_file(bundle / "share/murmelo/version", "1.0.0\n");
    write_file(fresh / "share/murmelo/version", "1.1.0\n");

    const fs::path missing = dir.path / "missing";
    Status failed = murmelo::update::swap_folders(missing, bundle, aside, false);
    EXPECT_FALSE(failed.is_ok());
    EXPECT_EQ(read_file(bundle / "share/murmelo/version"), "1.0.0\n");
    EXPECT_FALSE(fs::exists(aside));

    Status moved = murmelo::update::swap_folders(fresh, bundle, aside, false);
    ASSERT_TRUE(moved.is_ok()) << moved.error();
    EXPECT_EQ(read_file(bundle / "share/murmelo/version"), "1.1.0\n");
    EXPECT_EQ(read_file(aside / "share/murmelo/version"), "1.0.0\n");
    EXPECT_FALSE(fs::exists(fresh));

    // The exchanging rename swaps both names in one step.
    Status exchanged = murmelo::update::swap_folders(aside, bundle, dir.path / "unused", true);
    ASSERT_TRUE(exchanged.is_ok()) << exchanged.error();
    EXPECT_EQ(read_file(bundle / "share/murmelo/version"), "1.0.0\n");
    EXPECT_EQ(read_file(aside / "share/murmelo/version"), "1.1.0\n");
}

// Only a folder that the install tree alone fills is an installed bundle: swapping a shared prefix such as
// /usr (where the .deb puts Murmelo) or /usr/local would take every other program with it.
TEST(InstalledBundle, OnlyAFolderOfMurmelosOwnIsSwappable) {
    const std::string desktop = "share/applications/com.quillfen.murmelo.desktop";
    const std::string icon = "share/icons/hicolor/48x48/apps/com.quillfen.murmelo.png";
    const std::string metainfo = "share/metainfo/com.quillfen.murmelo.metainfo.xml";
    const std::vector<std::string> own = {"bin/murmelo", "share/murmelo/version", desktop, icon, metainfo};
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        std::vector<std::string> left_out;
        bool swappable;
    };
    const std::vector<Case> cases = {
        {"the full install tree", {}, {}, true},
        {"the executable and its version only", {}, {desktop, icon, metainfo}, true},
        {"another program beside it", {"bin/ls"}, {}, false},
        {"a prefix with libraries", {"lib/libc.so.6"}, {}, false},
        {"a prefix with other shared data", {"share/doc/base-files/README"}, {}, false},
        {"no version file (a build folder)", {}, {"share/murmelo/version"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path root = dir.path / "prefix";
        for (const std::string& name : own)
            if (std::find(c.left_out.begin(), c.left_out.end(), name) == c.left_out.end())
                write_file(root / name, "x");
        for (const std::string& name : c.extra)
            write_file(root / name, "x");
        const fs::path found = murmelo::update::installed_bundle(root / "bin/murmelo");
        EXPECT_EQ(found, c.swappable ? root : fs::path());
    }
    TempDir dir;
    write_file(dir.path / "build/murmelo", "x");
    write_file(dir.path / "share/murmelo/version", "1.0.0\n");
    EXPECT_EQ(murmelo::update::installed_bundle(dir.path / "build/murmelo"), fs::path());
}

} // namespace
