// Unpacking a downloaded gzip tar with libarchive.
#include "bundle_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace murmelo::update {

namespace {

// libarchive may fail without a message (a damaged header can answer ARCHIVE_RETRY or FATAL with none);
// a null pointer must never reach a std::string.
std::string error_text(archive* a) {
    const char* text = archive_error_string(a);
    return text && *text ? text : "unknown error";
}

// Takes the reading handle, since libarchive keeps its message on the handle whose call failed;
// cannot_unpack takes the disk writer for the same reason.
Status damaged(archive* in) {
    return Status::fail("the update archive is damaged: " + error_text(in));
}

Status cannot_unpack(archive* out) {
    return Status::fail("the update cannot be unpacked: " + error_text(out));
}

} // namespace

// Works on the text alone and touches no disk. Backslash counts as a separator beside the slash,
// so "a\..\b" is refused like "a/../b".
std::string entry_name_problem(std::string_view name) {
    if (name.empty())
        return "the archive holds an entry without a name";
    if (name.front() == '/' || name.front() == '\\')
        return "the archive holds an absolute path: " + std::string(name);
    size_t start = 0;
    // For "a/.." the parts are [0,1) "a" and [2,4) "..", which is refused; "a..b" is a single part
    // and passes. With "a/" the last round starts at 2, equal to the size, where substr still
    // answers an empty part.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return "the archive holds a path that leaves its folder: " + std::string(name);
        start = end + 1;
    }
    return {};
}

// Stops at the first bad entry and leaves what was already written in `dest`, so the caller has to
// discard the folder on failure.
Status unpack_tar_gz(std::string_view bytes, const std::filesystem::path& dest) {
    std::unique_ptr<archive, decltype(&archive_read_free)> in(archive_read_new(), archive_read_free);
    std::unique_ptr<archive, decltype(&archive_write_free)> out(archive_write_disk_new(), archive_write_free);
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_tar(in.get());
    // Names are checked and made absolute below the destination here, so libarchive's own absolute-path
    // refusal cannot be used; its ".." and symlink-traversal refusals stay on as a second guard.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                  ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_PERM |
                                                  ARCHIVE_EXTRACT_TIME);
    if (archive_read_open_memory(in.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
        return Status::fail("the update archive cannot be read: " + error_text(in.get()));

    archive_entry* entry = nullptr;
    while (true) {
        int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            return damaged(in.get());
        const char* raw = archive_entry_pathname(entry);
        std::string_view name = raw ? raw : "";
        // Stripping comes before the check, so ".//etc/x" becomes "/etc/x" and is refused as
        // absolute.
        while (name.substr(0, 2) == "./")
            name.remove_prefix(2);
        if (name.empty() || name == ".")
            continue; // the archive's own root
        if (std::string problem = entry_name_problem(name); !problem.empty())
            return Status::fail(problem);
        const auto type = archive_entry_filetype(entry);
        // A tar hard link can carry the regular-file type, so the type alone would let it through.
        if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry) != nullptr)
            return Status::fail("the archive holds something other than files and folders: " +
                                std::string(name));
        // Group and other write bits go along with set-id: 04775 becomes 0755. The owner's access
        // is then added so the tree can be filled and later removed: a 0444 file becomes 0644, a
        // 0555 folder 0755.
        const auto perm = archive_entry_perm(entry) & 0755;
        archive_entry_set_perm(entry, perm | (type == AE_IFDIR ? 0700 : 0600));
        // Joining an absolute name would replace `dest` altogether, so this relies on the check
        // above.
        const std::string target = (dest / std::string(name)).string();
        archive_entry_set_pathname(entry, target.c_str());

        if (archive_write_header(out.get(), entry) != ARCHIVE_OK)
            return cannot_unpack(out.get());
        const void* block;
        size_t size;
        la_int64_t offset;
        while ((r = archive_read_data_block(in.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(out.get(), block, size, offset) != ARCHIVE_OK)
                return cannot_unpack(out.get());
        }
        // The block loop also ends on errors; only end-of-file means the entry's data was
        // complete.
        if (r != ARCHIVE_EOF)
            return damaged(in.get());
        if (archive_write_finish_entry(out.get()) != ARCHIVE_OK)
            return cannot_unpack(out.get());
    }
    // Closing applies folder permissions and times that libarchive postponed, so it can still fail
    // and must be checked before answering ok.
    if (archive_write_close(out.get()) != ARCHIVE_OK)
        return cannot_unpack(out.get());
    return Status::ok();
}

} // namespace murmelo::update
