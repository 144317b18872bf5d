// Installing on macOS: the .app bundle above Contents/MacOS is moved aside and the new one moved into its
// place; without the rights for that, the system's script interpreter does it with administrator rights.
#include "bundle_install.h"

#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/time.h>
#include <system_error>

namespace murmelo::update {

namespace fs = std::filesystem;

namespace {

struct TempFolder {
    fs::path path;
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
};

fs::path make_temp(const char* tag) {
    std::string pattern = (fs::temp_directory_path() / (std::string("murmelo-") + tag + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

// The paths travel as the script's arguments and are quoted by the script itself: no path text is ever
// part of the script or of a shell command line.
bool move_as_administrator(const fs::path& fresh, const fs::path& bundle) {
    static const char* script =
        "on run argv\n"
        "do shell script \"rm -rf \" & quoted form of item 2 of argv & \" && mv -f \" & "
        "quoted form of item 1 of argv & \" \" & quoted form of item 2 of argv "
        "with administrator privileges\n"
        "end run";
    QProcess p;
    p.start("/usr/bin/osascript",
            {"-e", script, QString::fromStdString(fresh.string()), QString::fromStdString(bundle.string())});
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

fs::path installed_bundle(const fs::path& executable) {
    const fs::path macos = executable.parent_path();
    const fs::path contents = macos.parent_path();
    if (macos.filename() != "MacOS" || contents.filename() != "Contents" ||
        contents.parent_path().extension() != ".app")
        return {};
    return contents.parent_path();
}

std::optional<std::string> bundle_version(const fs::path& bundle) {
    std::ifstream in(bundle / "Contents/Info.plist");
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    static const std::regex entry(R"(<key>CFBundleShortVersionString</key>\s*<string>([^<]*)</string>)");
    std::smatch m;
    const std::string plist = text.str();
    if (!std::regex_search(plist, m, entry))
        return std::nullopt;
    return m[1].str();
}

Status install_bundle(std::string_view archive, const fs::path& bundle, const std::string& expected_version) {
    if (bundle.empty() || !fs::is_directory(bundle))
        return Status::fail("the running application is not an installed bundle");
    TempFolder staging{make_temp("update")};
    TempFolder aside_folder{make_temp("previous")};
    if (staging.path.empty() || aside_folder.path.empty())
        return Status::fail("cannot create a temporary folder for the update");
    auto fresh = stage_bundle(archive, staging.path, expected_version);
    if (!fresh.is_ok())
        return Status::fail(fresh.error());
    if (fresh.value().extension() != ".app")
        return Status::fail("the update archive holds no application bundle");

    const fs::path aside = aside_folder.path / bundle.filename();
    if (std::rename(bundle.c_str(), aside.c_str()) != 0) {
        if (errno != EACCES && errno != EPERM)
            return Status::fail("cannot move the installed application aside: " +
                                std::string(std::strerror(errno)));
        // "app installation needs admin privileges"
        if (!move_as_administrator(fresh.value(), bundle))
            return Status::fail("Failed to move the new app into place");
    } else if (std::rename(fresh.value().c_str(), bundle.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        if (std::rename(aside.c_str(), bundle.c_str()) != 0) {
            aside_folder.path.clear(); // the old application is only there now
            return Status::fail("Failed to move the new app into place (" + why +
                                "); the old one is kept at " + aside.string());
        }
        return Status::fail("Failed to move the new app into place");
    }
    // A fresh modification time makes the system notice the new bundle.
    utimes(bundle.c_str(), nullptr);
    return Status::ok();
}

bool bundle_replaceable(const fs::path& bundle) {
    // Without the rights to move it, the administrator prompt does.
    return !bundle.empty();
}

Status roll_back(const fs::path&) {
    // The bundle is replaced whole and the old one is not kept here, so there is nothing to put back.
    return Status::fail("no update waits to be confirmed");
}

} // namespace murmelo::update
