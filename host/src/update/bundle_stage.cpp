// Unpacking a verified release archive and checking the bundle inside before anything is replaced.
#include "bundle_archive.h"
#include "bundle_install.h"

#include <system_error>

namespace murmelo::update {

namespace fs = std::filesystem;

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
    if (ec || entries != 1 || !fs::is_directory(fs::symlink_status(bundle)))
        return Answer::fail("the update archive must hold exactly one application folder");
    // The signature covers the archive, not the description's version number: an old signed archive
    // served as a newer version is refused here.
    auto version = bundle_version(bundle);
    if (!version)
        return Answer::fail("the downloaded application states no version");
    if (*version != expected_version)
        return Answer::fail("the downloaded application is version " + *version + ", not the offered " +
                            expected_version);
    return bundle;
}

} // namespace murmelo::update
