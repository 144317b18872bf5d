// Helpers of the update tests: temporary folders, the real minisign tool, tar.gz archives written entry
// by entry (hostile ones included), snapshots of a folder tree, and waiting on Qt's event loop.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace update_test {

namespace fs = std::filesystem;

// Owns a fresh folder for the length of a scope and deletes it with its contents at the end. Keep
// one object per folder, since the destructor of a copy would delete it as well.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp overwrites the trailing X letters in place, so it needs a writable buffer that
        // ends in them.
        std::string tmpl = (fs::temp_directory_path() / "murmelo-update-test-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // With an error code, remove_all reports a failed deletion here instead of throwing out of
        // the destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// A file that can't be opened gives an empty string, the same as an empty file.
inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a caller reads the file or hands it to a tool. Existing content is replaced.
    std::ofstream(p, std::ios::binary) << text;
}

// Runs a program with separate arguments (no shell); fails the test when it does not exit 0.
inline std::string run(const QString& program, const QStringList& args) {
    QProcess p;
    // Error output joins the normal output, so the failure message below shows both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A program that asks for input meets the end of it at once instead of waiting for the
    // time-out.
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(60000);
    const std::string out = p.readAll().toStdString();
    // EXPECT records the failure without stopping, so the caller still gets whatever output there
    // was. The exit code means something only after a normal exit, hence the order of the checks.
    EXPECT_TRUE(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << program.toStdString() << " failed: " << out;
    return out;
}

inline std::string base64(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

// A key pair made by the real minisign tool, without a password.
struct MinisignKey {
    fs::path pub, sec;
    explicit MinisignKey(const fs::path& dir) : pub(dir / "key.pub"), sec(dir / "key.sec") {
        // The folder has to exist before the tool writes both key files into it.
        fs::create_directories(dir);
        run("minisign", {"-G", "-W", "-f", "-p", QString::fromStdString(pub.string()), "-s",
                         QString::fromStdString(sec.string())});
    }
    // Encodes the whole key file, its comment line included, not just the key.
    std::string pubkey_b64() const { return base64(read_file(pub)); }
    // The signature file of `file`, base64-encoded as a release description carries it.
    std::string sign(const fs::path& file, const std::string& trusted_comment = "murmelo test",
                     bool legacy = false) const {
        // Signing a file again uses the same path, but the caller holds the earlier signature as a
        // string, so that one stays usable.
        const fs::path sig = file.string() + ".minisig";
        QStringList args{"-S",
                         "-s",
                         QString::fromStdString(sec.string()),
                         "-m",
                         QString::fromStdString(file.string()),
                         "-x",
                         QString::fromStdString(sig.string()),
                         "-t",
                         QString::fromStdString(trusted_comment)};
        if (legacy)
            args << "-l";
        run("minisign", args);
        return base64(read_file(sig));
    }
};

// One archive member, its name written as given, so a test can state paths such as ../x. Leaving
// out the mode gives 0644.
struct Entry {
    enum Kind { File, Dir, Symlink, Hardlink } kind;
    std::string name;
    std::string content; // file bytes, or the link target
    int mode = 0644;
};

// Builds the archive in memory: libarchive hands its compressed output to the callback, which
// appends it to `out`.
inline std::string tar_gz(const std::vector<Entry>& entries) {
    std::string out;
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
    // Filter and format must be chosen before the archive is opened.
    archive_write_add_filter_gzip(a.get());
    archive_write_set_format_pax_restricted(a.get());
    archive_write_open(
        a.get(), &out, nullptr,
        [](archive*, void* data, const void* buf, size_t n) -> la_ssize_t {
            static_cast<std::string*>(data)->append(static_cast<const char*>(buf), n);
            // Returning the full count tells libarchive that the whole block was taken.
            return static_cast<la_ssize_t>(n);
        },
        nullptr);
    for (const Entry& e : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> en(archive_entry_new(),
                                                                         archive_entry_free);
        archive_entry_set_pathname(en.get(), e.name.c_str());
        archive_entry_set_perm(en.get(), e.mode);
        switch (e.kind) {
        case Entry::File:
            archive_entry_set_filetype(en.get(), AE_IFREG);
            // The tar header states the size ahead of the data, so it must be set before the
            // header is written.
            archive_entry_set_size(en.get(), static_cast<la_int64_t>(e.content.size()));
            break;
        case Entry::Dir:
            archive_entry_set_filetype(en.get(), AE_IFDIR);
            break;
        case Entry::Symlink:
            archive_entry_set_filetype(en.get(), AE_IFLNK);
            archive_entry_set_symlink(en.get(), e.content.c_str());
            break;
        case Entry::Hardlink:
            // A hard link is marked by its link target rather than by a file type of its own.
            archive_entry_set_filetype(en.get(), AE_IFREG);
            archive_entry_set_hardlink(en.get(), e.content.c_str());
            break;
        }
        archive_write_header(a.get(), en.get());
        // Links already carry their target in the header, and folders have no data.
        if (e.kind == Entry::File)
            archive_write_data(a.get(), e.content.data(), e.content.size());
    }
    // Closing flushes the last compressed bytes and the end marks into `out`. Leaving it to the
    // smart pointer would be too late, as that runs after the return value is made.
    archive_write_close(a.get());
    return out;
}

// An installed bundle's entries under a top folder `top`, stating `version`.
inline std::vector<Entry> bundle_entries(const std::string& top, const std::string& version,
                                         const std::string& marker = "new") {
    // The marker appears in the program's output and as the name and content of the last file, so
    // a test can tell two bundles apart. With "new", share/murmelo/new contains new.
    return {{Entry::Dir, top, "", 0755},
            {Entry::Dir, top + "/bin", "", 0755},
            {Entry::File, top + "/bin/murmelo", "#!/bin/sh\necho " + marker + "\n", 0755},
            {Entry::Dir, top + "/share/murmelo", "", 0755},
            {Entry::File, top + "/share/murmelo/version", version + "\n"},
            {Entry::File, top + "/share/murmelo/" + marker, marker}};
}

// Every path below `root` with its file contents: equal snapshots mean nothing on disk changed.
inline std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // Relative paths let trees under different roots be compared.
        const std::string rel = fs::relative(e.path(), root).string();
        // Modes and times aren't recorded. The type checks follow symlinks, so a link to a file
        // shows that file's content.
        out[rel] = e.is_regular_file() ? read_file(e.path()) : (e.is_directory() ? "<dir>" : "<other>");
    }
    return out;
}

// Runs the event loop until `done` holds; false after the time-out.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 30000) {
    QDeadlineTimer deadline(timeout_ms);
    // The condition is asked before the deadline, so one that already holds succeeds even with a
    // time-out of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Queued events are handled on this thread, for about 20 ms at most, before the condition
        // is asked again. A plain sleep would keep them from ever being delivered.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace update_test
