// Download, signature check and install against the real HTTPS server with keys and signatures made by
// minisign: a good update replaces the installed folder; a wrong key, a changed byte, a changed trusted
// comment, a version the archive does not hold and hostile archives change nothing on disk; only a folder
// of Murmelo's own counts as an installed bundle.
#include "release_server.h"
#include "update/bundle_archive.h"
#include "update/bundle_install.h"
#include "update/restart_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <unistd.h>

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
                  const std::string& trusted_comment = "murmelo 1.1.0 linux-x86_64-tar") {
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
    murmelo::update::UpdaterSettings settings() const {
        auto s = server_->settings("1.0.0", key_->pubkey_b64());
        s.bundle = bundle_;
        return s;
    }
    Outcome install(const Offer& offer) { return install(offer, settings()); }
    Outcome install(const Offer& offer, const murmelo::update::UpdaterSettings& settings) {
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
    // The old tree waits beside the new one until the new version confirms; the staging and download
    // folders are gone.
    const auto marks = murmelo::update::marks_of(bundle_);
    EXPECT_EQ(read_file(marks.previous / "old"), "old");
    EXPECT_EQ(murmelo::update::pending_update(bundle_), "1.1.0");
    ASSERT_TRUE(murmelo::update::confirm_update(bundle_));
    EXPECT_FALSE(murmelo::update::pending_update(bundle_).has_value());
    EXPECT_FALSE(murmelo::update::confirm_update(bundle_));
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

// The signature's trusted comment names the version and the platform the archive was made for; a
// genuinely signed archive of another platform or version is not this offer's.
TEST_F(UpdateInstall, TheSignedCommentMustNameTheOfferedVersionAndThisPlatform) {
    const std::string archive = tar_gz(bundle_entries("murmelo", "1.1.0"));
    const auto before = snapshot(apps_);
    struct Case {
        const char* what;
        const char* comment;
    } refused[] = {
        {"no platform", "murmelo 1.1.0"},
        {"another OS", "murmelo 1.1.0 darwin-x86_64-tar"},
        {"another architecture", "murmelo 1.1.0 linux-aarch64-tar"},
        {"another bundle kind", "murmelo 1.1.0 linux-x86_64-app"},
        {"another version", "murmelo 1.2.0 linux-x86_64-tar"},
        {"another product", "other 1.1.0 linux-x86_64-tar"},
        {"more words", "murmelo 1.1.0 linux-x86_64-tar extra"},
        {"a free text", "timestamp:1700000000\tfile:murmelo.tar.gz"},
    };
    for (const Case& c : refused) {
        auto out = install(publish(archive, *key_, "1.1.0", c.comment));
        ASSERT_FALSE(out.status->is_ok()) << c.what;
        EXPECT_NE(out.status->error().find("signed for"), std::string::npos)
            << c.what << ": " << out.status->error();
        EXPECT_EQ(snapshot(apps_), before) << c.what;
    }
    auto out = install(publish(archive, *key_, "1.1.0", "murmelo 1.1.0 linux-x86_64-tar"));
    ASSERT_TRUE(out.status->is_ok()) << out.status->error();
    EXPECT_EQ(read_file(bundle_ / "share/murmelo/version"), "1.1.0\n");
}

// The release tool and the updater follow one format of the signed comment: what the tool makes for this
// platform installs, and the same archive described for another platform does not.
TEST_F(UpdateInstall, AReleaseMadeByTheReleaseToolInstallsOnItsPlatformOnly) {
    const fs::path tree = work_.path / "tree/murmelo";
    write_file(tree / "bin/murmelo", "#!/bin/sh\necho new\n");
    fs::permissions(tree / "bin/murmelo", fs::perms(0755));
    write_file(tree / "share/murmelo/version", "1.1.0\n");
    const auto before = snapshot(apps_);
    for (const char* arch : {"aarch64", "x86_64"}) {
        SCOPED_TRACE(arch);
        const fs::path out = work_.path / (std::string("release-") + arch);
        run("node", {MURMELO_RELEASE_TOOL, "--tree", QString::fromStdString(tree.string()), "--key",
                     QString::fromStdString(key_->sec.string()), "--url-base",
                     QString::fromStdString(server_->base() + "/tool-" + arch), "--out",
                     QString::fromStdString(out.string()), "--os", "linux", "--arch", arch});
        const std::string archive_name = std::string("murmelo-1.1.0-linux-") + arch + ".tar.gz";
        server_->serve("/tool-" + std::string(arch) + "/" + archive_name, read_file(out / archive_name));
        // The description names the other platform's key: served to this platform under its own key, as a
        // hostile server would.
        std::string description = read_file(out / "release.json");
        const std::string key = std::string("linux-") + arch + "-tar";
        description.replace(description.find(key), key.size(), "linux-x86_64-tar");
        auto answer =
            murmelo::update::read_release_answer(200, description, server_->settings("1.0.0", "").target);
        ASSERT_TRUE(answer.is_ok()) << answer.error();
        ASSERT_TRUE(answer.value().has_value());
        auto out_of_install = install(*answer.value());
        if (std::string(arch) == "x86_64") {
            ASSERT_TRUE(out_of_install.status->is_ok()) << out_of_install.status->error();
            EXPECT_EQ(read_file(bundle_ / "share/murmelo/version"), "1.1.0\n");
        } else {
            ASSERT_FALSE(out_of_install.status->is_ok());
            EXPECT_NE(out_of_install.status->error().find("linux-aarch64-tar"), std::string::npos)
                << out_of_install.status->error();
            EXPECT_EQ(snapshot(apps_), before);
        }
    }
}

// Resident memory of this process, in bytes.
size_t resident_bytes() {
    std::ifstream in("/proc/self/statm");
    size_t pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// A download that never ends is cut at its cap, one that stops is given up after the inactivity limit;
// neither holds the body in memory, and the next install may start.
TEST_F(UpdateInstall, EndlessAndStalledDownloadsEndBoundedAndALaterInstallRuns) {
    const Offer good = publish(tar_gz(bundle_entries("murmelo", "1.1.0")), *key_, "1.1.0");
    const auto before = snapshot(apps_);
    auto s = settings();
    s.inactivity_limit_ms = 1500;
    s.max_download_bytes = 48u << 20;
    Updater updater(s);
    for (const char* mode : {"endless", "stall"}) {
        SCOPED_TRACE(mode);
        Offer hostile = publish(tar_gz(bundle_entries("murmelo", "1.1.0")), *key_, "1.1.0");
        server_->serve_mode(hostile.url.substr(server_->base().size()), mode);
        const size_t start = resident_bytes();
        size_t peak = start;
        std::optional<Status> status;
        updater.download_and_install(
            hostile, [](const nlohmann::json&) {}, [&](Status st) { status = st; });
        // Before the limits, an endless body grew this process without end: stop looking well past 32 MiB.
        wait_until([&] {
            peak = std::max(peak, resident_bytes());
            return status.has_value() || peak - start > (96u << 20);
        });
        ASSERT_TRUE(status.has_value());
        EXPECT_FALSE(status->is_ok());
        EXPECT_LT(peak - start, 32u << 20) << "grew by " << (peak - start) / 1024 << " KiB";
        EXPECT_EQ(snapshot(apps_), before);
    }
    std::optional<Status> later;
    updater.download_and_install(
        good, [](const nlohmann::json&) {}, [&](Status st) { later = st; });
    ASSERT_TRUE(wait_until([&] { return later.has_value(); }));
    ASSERT_TRUE(later->is_ok()) << later->error();
    EXPECT_EQ(read_file(bundle_ / "share/murmelo/version"), "1.1.0\n");
}

// The inactivity limit is about silence, not about the whole transfer: a slow download that keeps moving
// completes even though it takes far longer than the limit.
TEST_F(UpdateInstall, ASlowButMovingDownloadCompletes) {
    const Offer offer = publish(tar_gz(bundle_entries("murmelo", "1.1.0")), *key_, "1.1.0");
    server_->serve_mode(offer.url.substr(server_->base().size()), "slow");
    auto s = settings();
    s.inactivity_limit_ms = 3000;
    auto out = install(offer, s);
    ASSERT_TRUE(out.status->is_ok()) << out.status->error();
    EXPECT_EQ(read_file(bundle_ / "share/murmelo/version"), "1.1.0\n");
}

// An offer that names the archive's size caps the download there.
TEST_F(UpdateInstall, ADownloadLargerThanTheOfferedSizeIsCut) {
    Offer offer = publish(tar_gz(bundle_entries("murmelo", "1.1.0")), *key_, "1.1.0");
    offer.size = 100;
    const auto before = snapshot(apps_);
    auto out = install(offer);
    ASSERT_FALSE(out.status->is_ok());
    EXPECT_NE(out.status->error().find("larger than"), std::string::npos) << out.status->error();
    EXPECT_EQ(snapshot(apps_), before);
}

// The size is the unsigned description's word: a huge one must not lift the cap, or an endless body would
// fill the disk. It ends at 256 MiB, and the partial download goes with it.
TEST_F(UpdateInstall, AHugeOfferedSizeDoesNotLiftTheCap) {
    Offer hostile = publish(tar_gz(bundle_entries("murmelo", "1.1.0")), *key_, "1.1.0");
    hostile.size = 1'000'000'000'000'000ull;
    server_->serve_mode(hostile.url.substr(server_->base().size()), "endless");
    const auto before = snapshot(apps_);
    const auto s = settings();
    ASSERT_EQ(s.max_download_bytes, 256u << 20);
    auto out = install(hostile, s);
    ASSERT_TRUE(out.status.has_value());
    ASSERT_FALSE(out.status->is_ok());
    EXPECT_EQ(out.status->error(), "the update download is larger than 268435456 bytes");
    std::uint64_t received = 0;
    for (const auto& e : out.events)
        if (e["event"] == "Progress")
            received += e["data"]["chunkLength"].get<std::uint64_t>();
    EXPECT_LE(received, 256u << 20);
    EXPECT_GT(received, (256u << 20) - (1u << 20));
    EXPECT_EQ(snapshot(apps_), before);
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

namespace {

// The restart's watchdog starts the new version and waits for it to confirm: a version that confirms
// stays; one that exits at once, or stays silent past the limit, is undone and the old one started again.
TEST(RestartWatch, KeepsAConfirmedUpdateAndUndoesOneThatDoesNotStart) {
    struct Case {
        const char* what;
        std::string new_executable;
        bool rolled_back;
    };
    const std::vector<Case> cases = {
        {"exits at once", "#!/bin/sh\nexit 3\n", true},
        {"never confirms", "#!/bin/sh\nexec sleep 600\n", true},
        {"confirms and runs on",
         "#!/bin/sh\nrm \"$(dirname \"$0\")/../../.murmelo-update-pending\"\nexec sleep 1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path bundle = dir.path / "murmelo";
        const auto marks = murmelo::update::marks_of(bundle);
        // The old version, kept beside the new one, leaves a trace when it is started again.
        write_file(marks.previous / "bin/murmelo",
                   "#!/bin/sh\necho started > \"$(dirname \"$0\")/../../restarted-old\"\n");
        write_file(marks.previous / "share/murmelo/version", "1.0.0\n");
        write_file(bundle / "bin/murmelo", c.new_executable);
        write_file(bundle / "share/murmelo/version", "1.1.0\n");
        for (const fs::path& exe : {marks.previous / "bin/murmelo", bundle / "bin/murmelo"})
            fs::permissions(exe, fs::perms(0755));
        write_file(marks.pending, "1.1.0\n1.0.0\n");

        EXPECT_EQ(murmelo::update::watch_restart(bundle, std::chrono::milliseconds(1500)), 0);
        EXPECT_FALSE(murmelo::update::pending_update(bundle).has_value());
        EXPECT_FALSE(fs::exists(marks.previous) && c.rolled_back);
        if (c.rolled_back) {
            EXPECT_EQ(read_file(bundle / "share/murmelo/version"), "1.0.0\n");
            EXPECT_EQ(murmelo::update::take_rolled_back(bundle), "1.1.0");
            EXPECT_FALSE(murmelo::update::take_rolled_back(bundle).has_value()); // reported once
            EXPECT_TRUE(wait_until([&] { return fs::exists(dir.path / "restarted-old"); }, 10000));
        } else {
            EXPECT_EQ(read_file(bundle / "share/murmelo/version"), "1.1.0\n");
            EXPECT_FALSE(fs::exists(marks.rolled_back));
            EXPECT_FALSE(fs::exists(dir.path / "restarted-old"));
        }
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(dir.path))
            left.insert(e.path().filename().string());
        EXPECT_EQ(left.count(".murmelo-update-pending.rolling-back"), 0u);
        EXPECT_EQ(left.count(".murmelo-previous"), c.rolled_back ? 0u : 1u);
    }
}

} // namespace
