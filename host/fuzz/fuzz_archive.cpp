// Fuzzes the archive entry-name check and the unpacking of an update archive into a temporary folder:
// nothing may land outside the destination, whatever the archive holds. A first byte of 'T' marks a
// plain tar that is gzipped here, so the fuzzer can shape the tar headers instead of compressed bytes.
#include "fuzz_support.h"
#include "update/bundle_archive.h"

#include <zlib.h>

#include <filesystem>
#include <system_error>
#include <unistd.h>

using namespace murmelo;
namespace fs = std::filesystem;

namespace {

std::string gzip(std::string_view raw) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, raw.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Everything below `root` except `dest` and what lies inside it.
bool only_dest_below(const fs::path& root, const fs::path& dest) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec))
        if (entry.path() != dest)
            return false;
    return !ec;
}

void check_name(std::string_view name) {
    if (!update::entry_name_problem(name).empty())
        return;
    // An accepted name stays below the destination once "." parts and repeated separators are folded.
    const fs::path joined = (fs::path("/dest") / fs::path(std::string(name))).lexically_normal();
    const std::string text = joined.string();
    fuzz::require(text == "/dest" || text == "/dest/" || text.rfind("/dest/", 0) == 0,
                  "an accepted entry name stays inside the destination");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::as_text(data, size);
    check_name(input.substr(0, 4096));

    std::string archive;
    if (!input.empty() && input.front() == 'T')
        archive = gzip(input.substr(1));
    else
        archive = std::string(input);

    // Each input gets a fresh sandbox: root/dest is the destination, root itself must stay otherwise empty.
    char pattern[] = "/tmp/murmelo-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    fuzz::require(made != nullptr, "a temporary folder can be made");
    const fs::path root = made;
    const fs::path dest = root / "dest";
    fs::create_directory(dest);
    update::unpack_tar_gz(archive, dest);
    fuzz::require(only_dest_below(root, dest), "nothing is unpacked beside the destination");
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dest, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const auto type = it->symlink_status(ec).type();
        fuzz::require(type == fs::file_type::regular || type == fs::file_type::directory,
                      "only files and folders are unpacked");
    }
    fs::remove_all(root, ec);
    return 0;
}
