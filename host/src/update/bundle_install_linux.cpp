// Installing on Linux: the installed folder (bin/murmelo, share/murmelo/version) is swapped with the new
// one in a single rename, or moved aside and restored if the second rename fails.
#include "bundle_install.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <system_error>
#include <unistd.h>

namespace murmelo::update {

namespace fs = std::filesystem;

namespace {

Status cannot_put_in_place(const std::string& why) {
    return Status::fail("cannot put the update in place: " + why);
}

// Removes the staging folder, with whatever it still holds, on every way out.
struct StagingFolder {
    fs::path path;
    ~StagingFolder() {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
};

// True when `dir` holds nothing but entries named in `allowed`; an unreadable folder is not ours either.
bool holds_only(const fs::path& dir, std::initializer_list<std::string_view> allowed) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
            return false;
    }
    return !ec;
}

} // namespace

fs::path installed_bundle(const fs::path& executable) {
    const fs::path dir = executable.parent_path();
    const fs::path root = dir.parent_path();
    if (dir.filename() != "bin" || !fs::is_regular_file(root / "share/murmelo/version"))
        return {};
    // An update swaps the whole folder, so it must be one that only Murmelo's install tree fills: installed
    // into a shared prefix (/usr by the .deb, /usr/local, ~/.local) it would take every other program
    // with it. Keep these names in step with the install rules.
    if (!holds_only(root, {"bin", "share"}) || !holds_only(dir, {"murmelo"}) ||
        !holds_only(root / "share", {"murmelo", "applications", "icons", "metainfo"}))
        return {};
    return root;
}

std::optional<std::string> bundle_version(const fs::path& bundle) {
    if (!fs::is_regular_file(fs::symlink_status(bundle / "bin/murmelo")))
        return std::nullopt;
    std::ifstream in(bundle / "share/murmelo/version");
    std::string version;
    if (!in || !std::getline(in, version))
        return std::nullopt;
    while (!version.empty() && (version.back() == '\r' || version.back() == ' '))
        version.pop_back();
    return version;
}

Status install_bundle(std::string_view archive, const fs::path& bundle, const std::string& expected_version) {
    if (bundle.empty() || !fs::is_directory(bundle))
        return Status::fail("the running application is not an installed bundle");
    // Staging beside the bundle keeps both on one file system, so the swap is a rename.
    std::string pattern =
        (bundle.parent_path() / ("." + bundle.filename().string() + "-update-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return Status::fail("cannot prepare the update beside " + bundle.string() + ": " +
                            std::strerror(errno));
    StagingFolder staging{pattern};

    auto fresh = stage_bundle(archive, staging.path, expected_version);
    if (!fresh.is_ok())
        return Status::fail(fresh.error());

    const std::string old_version = bundle_version(bundle).value_or("");
    const fs::path aside = staging.path / "previous";
    Status swapped = swap_folders(fresh.value(), bundle, aside, true);
    std::error_code ec;
    if (!swapped.is_ok()) {
        if (fs::exists(aside, ec) && !fs::exists(bundle, ec))
            staging.path.clear(); // the only copy of the old application is in there now: keep it
        return swapped;
    }
    // The old tree stays beside the new one until the new version confirms that it runs; without that
    // confirmation the restart's watchdog puts it back.
    const UpdateMarks marks = marks_of(bundle);
    const fs::path old_tree = fs::exists(aside, ec) ? aside : fresh.value(); // an exchange left it there
    fs::remove_all(marks.previous, ec);
    fs::remove(marks.rolled_back, ec);
    if (std::rename(old_tree.c_str(), marks.previous.c_str()) == 0)
        std::ofstream(marks.pending) << expected_version << "\n" << old_version << "\n";
    return swapped;
}

bool bundle_replaceable(const fs::path& bundle) {
    // The swap renames the folder inside its parent and writes beside it.
    return !bundle.empty() && ::access(bundle.parent_path().c_str(), W_OK | X_OK) == 0 &&
           ::access(bundle.c_str(), W_OK | X_OK) == 0;
}

Status roll_back(const fs::path& bundle) {
    const UpdateMarks marks = marks_of(bundle);
    // Taking the record is the decision: a new version that confirms from now on finds nothing to confirm.
    const fs::path taken = marks.pending.string() + ".rolling-back";
    if (std::rename(marks.pending.c_str(), taken.c_str()) != 0)
        return Status::fail("no update waits to be confirmed");
    std::string failed_version;
    std::getline(std::ifstream(taken), failed_version);
    std::error_code ec;
    if (!fs::is_directory(marks.previous, ec)) {
        fs::remove(taken, ec);
        return Status::fail("the previous version is no longer kept at " + marks.previous.string());
    }
    std::string pattern =
        (bundle.parent_path() / ("." + bundle.filename().string() + "-undo-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        std::rename(taken.c_str(), marks.pending.c_str());
        return Status::fail("cannot prepare the rollback beside " + bundle.string() + ": " +
                            std::strerror(errno));
    }
    StagingFolder undo{pattern};
    Status swapped = swap_folders(marks.previous, bundle, undo.path / "failed", true);
    if (!swapped.is_ok()) {
        std::rename(taken.c_str(), marks.pending.c_str());
        return swapped;
    }
    fs::remove_all(marks.previous, ec); // after an exchange the failed version sits there
    std::ofstream(marks.rolled_back) << failed_version << "\n";
    fs::remove(taken, ec);
    return Status::ok();
}

Status swap_folders(const fs::path& fresh, const fs::path& bundle, const fs::path& aside, bool exchange) {
    if (exchange) {
        if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, bundle.c_str(), RENAME_EXCHANGE) == 0)
            return Status::ok(); // the old bundle now sits where the new one was, in the staging folder
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return cannot_put_in_place(std::strerror(errno));
    }
    // File systems without an exchanging rename: move the old one aside, then the new one in.
    if (std::rename(bundle.c_str(), aside.c_str()) != 0)
        return Status::fail("cannot move the installed application aside: " +
                            std::string(std::strerror(errno)));
    if (std::rename(fresh.c_str(), bundle.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        if (std::rename(aside.c_str(), bundle.c_str()) != 0)
            return Status::fail("cannot put the update in place (" + why +
                                ") nor restore the old application, which is kept at " + aside.string());
        return cannot_put_in_place(why);
    }
    return Status::ok();
}

} // namespace murmelo::update
