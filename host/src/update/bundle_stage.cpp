// Unpacking a verified release archive and checking the bundle inside before anything is replaced.
#include "bundle_archive.h"
#include "bundle_install.h"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace murmelo::update {

namespace fs = std::filesystem;

// Touches only `staging`. The answered path lies inside that folder, so the caller must move the
// bundle out before the folder is removed.
Result<fs::path> stage_bundle(std::string_view archive, const fs::path& staging,
                              const std::string& expected_version) {
    using Answer = Result<fs::path>;
    std::error_code ec;
    const fs::path unpacked = staging / "unpacked";
    fs::create_directory(unpacked, ec);
    if (ec)
        return Answer::fail("cannot create a folder for the update: " + ec.message());
    if (Status s = unpack_tar_gz(archive, unpacked); !s.is_ok())
        return Answer::fail(s.error());

    fs::path bundle;
    int entries = 0;
    for (const auto& e : fs::directory_iterator(unpacked, ec)) {
        ++entries;
        bundle = e.path();
    }
    // With no entry `bundle` stays empty, and with several it is merely the last one seen, so the
    // count is tested first. symlink_status does not follow a link to a folder.
    if (ec || entries != 1 || !fs::is_directory(fs::symlink_status(bundle)))
        return Answer::fail("the update archive must hold exactly one application folder");
    // The signature covers the archive, not the description's version number: an old signed archive
    // served as a newer version is refused here.
    auto version = bundle_version(bundle);
    if (!version)
        return Answer::fail("the downloaded application states no version");
    // The texts must match exactly: "2.1" does not pass for an offered "2.1.0".
    if (*version != expected_version)
        return Answer::fail("the downloaded application is version " + *version + ", not the offered " +
                            expected_version);
    return bundle;
}

} // namespace murmelo::update

namespace murmelo::update {

namespace {

// A missing or empty file gives nullopt, while a blank first line gives an empty string.
std::optional<std::string> first_line(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return line;
}

} // namespace

fs::path make_download_folder(const fs::path& bundle) {
    // An empty bundle path has an empty parent, which leaves just the temporary folder. Whoever
    // receives the folder must remove it.
    for (const fs::path& dir : {bundle.parent_path(), fs::temp_directory_path()}) {
        if (dir.empty())
            continue;
        std::string pattern = (dir / ".murmelo-download-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so `pattern` is the real path afterwards.
        if (mkdtemp(pattern.data())) // mode 0700
            return pattern;
    }
    return {};
}

// For /opt/murmelo the tree is kept at /opt/.murmelo-previous. The replaced version writes these
// names and the new one looks them up, so changing a suffix breaks the handover between versions.
UpdateMarks marks_of(const fs::path& bundle) {
    const fs::path dir = bundle.parent_path();
    const std::string name = "." + bundle.filename().string();
    return {dir / (name + "-previous"), dir / (name + "-update-pending"), dir / (name + "-rolled-back")};
}

std::optional<std::string> pending_update(const fs::path& bundle) {
    if (bundle.empty())
        return std::nullopt;
    // The record's first line is the new version; reading it leaves the record in place.
    return first_line(marks_of(bundle).pending);
}

bool confirm_update(const fs::path& bundle) {
    if (bundle.empty())
        return false;
    const UpdateMarks marks = marks_of(bundle);
    // Removing the record is the decision: a watchdog that already took it is rolling back.
    if (::unlink(marks.pending.c_str()) != 0)
        return false;
    std::error_code ignored;
    // Deleted only after the record is gone, so roll_back cannot start on a half-deleted tree. On
    // Linux, leftovers are cleared by the next install.
    fs::remove_all(marks.previous, ignored);
    return true;
}

std::optional<std::string> take_rolled_back(const fs::path& bundle) {
    if (bundle.empty())
        return std::nullopt;
    const fs::path record = marks_of(bundle).rolled_back;
    auto version = first_line(record);
    std::error_code ignored;
    // Read first, then removed; if the removal fails, the same version is reported again next
    // time.
    fs::remove(record, ignored);
    return version;
}

} // namespace murmelo::update
