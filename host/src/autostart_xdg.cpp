// Login start on XDG desktops: an autostart desktop entry in $XDG_CONFIG_HOME/autostart (else ~/.config).
#include "autostart.h"

#include "app_data_dir.h"
#include "manifest.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <fstream>
#include <sstream>
#include <system_error>

namespace murmelo::autostart {

namespace {

// Characters that make an Exec argument need quotes; the path is always quoted, so only the ones that
// must be escaped inside quotes matter here.
bool escaped_in_quotes(char c) {
    return c == '"' || c == '`' || c == '$' || c == '\\';
}

QString qpath(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// The entry's own switches: an entry marked hidden or disabled does not start anything.
bool switched_off(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    bool in_main_group = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            in_main_group = line == "[Desktop Entry]";
            continue;
        }
        if (!in_main_group)
            continue;
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return true;
    }
    return false;
}

} // namespace

Result<std::string> desktop_entry(const std::string& executable) {
    if (executable.empty() || executable.front() != '/')
        return Result<std::string>::fail("the executable's path is not absolute: " + executable);
    // Desktop entries are UTF-8 text of one line per key: a path with a line break or a byte sequence that
    // is not UTF-8 cannot be written into one.
    for (unsigned char c : executable)
        if (c < 0x20 || c == 0x7f)
            return Result<std::string>::fail("the executable's path holds a control character");
    const QByteArray bytes = QByteArray::fromStdString(executable);
    if (QString::fromUtf8(bytes).toUtf8() != bytes)
        return Result<std::string>::fail("the executable's path is not UTF-8");
    // Written as "%%" the entry would be right, but GLib looks for the program before it reads the field
    // codes, finds no "…%%…" and drops the whole entry: GNOME would silently never start it.
    if (executable.find('%') != std::string::npos)
        return Result<std::string>::fail("the executable's path holds a \"%\", which desktops cannot start");

    // The argument is quoted and its special characters escaped; then the string value escapes every
    // backslash once more.
    std::string quoted = "\"";
    for (char c : executable) {
        if (escaped_in_quotes(c))
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string exec;
    for (char c : quoted) {
        if (c == '\\')
            exec += "\\\\";
        else
            exec += c;
    }

    const manifest::Identity& id = manifest::identity();
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=" +
                       id.product_name +
                       "\n"
                       "Comment=Starts Murmelo in the tray when you log in\n"
                       "Comment[es]=Inicia Murmelo en la bandeja al iniciar sesión\n"
                       "Exec=" +
                       exec + " " + kHiddenOption +
                       "\n"
                       "Icon=" +
                       id.identifier +
                       "\n"
                       "Terminal=false\n"
                       "X-GNOME-Autostart-enabled=true\n";
    return text;
}

std::filesystem::path location() {
    const std::filesystem::path base = app_data_dir();
    if (base.empty())
        return {};
    return base / "autostart" / (manifest::identity().identifier + ".desktop");
}

Result<bool> enabled() {
    const std::filesystem::path path = location();
    if (path.empty())
        return false;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Result<bool>::fail("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return !switched_off(text.str());
}

Status set_enabled(bool on, const std::filesystem::path& executable) {
    const std::filesystem::path path = location();
    if (path.empty())
        return Status::fail("no configuration folder: neither XDG_CONFIG_HOME nor HOME is set");
    std::error_code ec;
    if (!on) {
        std::filesystem::remove(path, ec);
        if (ec)
            return Status::fail("cannot remove " + path.string() + ": " + ec.message());
        return Status::ok();
    }
    auto text = desktop_entry(executable.string());
    if (!text.is_ok())
        return Status::fail(text.error());
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        return Status::fail("cannot create " + path.parent_path().string() + ": " + ec.message());
    // Written beside and renamed over, so a login never finds half an entry.
    QSaveFile file(qpath(path));
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return Status::fail("cannot write " + path.string() + ": " + file.errorString().toStdString());
    const std::string& bytes = text.value();
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        const std::string error = file.errorString().toStdString();
        file.cancelWriting();
        return Status::fail("cannot write " + path.string() + ": " + error);
    }
    if (!file.commit())
        return Status::fail("cannot write " + path.string() + ": " + file.errorString().toStdString());
    return Status::ok();
}

} // namespace murmelo::autostart
