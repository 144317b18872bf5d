// Login start on macOS: a launch agent in ~/Library/LaunchAgents that runs the executable at login.
#include "autostart.h"

#include "manifest.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace murmelo::autostart {

namespace {

// Keeps the login-start setting as one property list file whose presence is the whole state:
// enabled looks for it, set_enabled writes or removes it, and both take the path from location.
// The label and the executable's path pass through xml_text before they enter the XML, one
// character at a time, so the ampersand of an entity just written is not escaped again. Nothing
// here calls launchd, so a change takes effect at the next login.
std::string xml_text(const std::string& raw) {
    std::string out;
    for (char c : raw) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::filesystem::path location() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; joining it would give a path relative to the working
    // directory.
    if (!home || home[0] == '\0')
        return {};
    return std::filesystem::path(home) / "Library" / "LaunchAgents" /
           (manifest::identity().identifier + ".plist");
}

Result<bool> enabled() {
    const std::filesystem::path path = location();
    std::error_code ec;
    // Only the file's presence counts, not its content. With the error code overload a lookup that
    // fails gives false instead of throwing.
    return !path.empty() && std::filesystem::exists(path, ec);
}

Status set_enabled(bool on, const std::filesystem::path& executable) {
    const std::filesystem::path path = location();
    if (path.empty())
        return Status::fail("no home folder: HOME is not set");
    std::error_code ec;
    if (!on) {
        // Removing a file that does not exist sets no error, so switching off twice succeeds.
        std::filesystem::remove(path, ec);
        return ec ? Status::fail("cannot remove " + path.string() + ": " + ec.message()) : Status::ok();
    }
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        return Status::fail("cannot create " + path.parent_path().string() + ": " + ec.message());
    const std::string label = manifest::identity().identifier;
    // launchd reads the arguments as a list: the path needs no shell quoting, only XML escaping.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                             "<plist version=\"1.0\">\n<dict>\n"
                             "  <key>Label</key>\n  <string>" +
                             xml_text(label) +
                             "</string>\n"
                             "  <key>ProgramArguments</key>\n  <array>\n    <string>" +
                             xml_text(executable.string()) + "</string>\n    <string>" + kHiddenOption +
                             "</string>\n  </array>\n"
                             "  <key>RunAtLoad</key>\n  <true/>\n"
                             "  <key>ProcessType</key>\n  <string>Interactive</string>\n"
                             "</dict>\n</plist>\n";
    // The temporary file sits in the same folder, so the rename stays within one file system and
    // replaces an older plist in one step.
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // The flush brings a write error out before the rename, and the end of the block closes
        // the stream.
        if (!out.flush())
            return Status::fail("cannot write " + temp.string());
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return Status::fail("cannot write " + path.string());
    }
    return Status::ok();
}

} // namespace murmelo::autostart
