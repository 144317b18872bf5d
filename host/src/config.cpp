// The user configuration file: codec and atomic file routines.
#include "config.h"

#include "app_data_dir.h"
#include "json_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace murmelo::config {

using nlohmann::json;

// Keeps the user's settings in a JSON file inside the application data folder. Loading runs from
// the path through a strict parse to a decode of the single fields, and a failure on the way
// yields the default settings; saving encodes the whole config first and then replaces the file in
// one step. The field helpers throw FieldError, which decode turns into a failed Result. The
// encoder lists its fields by hand, so a new setting has to be added to both encode and decode.
std::string default_mini_position() {
    return "top-right";
}

namespace {

struct FieldError {
    std::string text;
};

const json* find(const json& object, const char* key) {
    auto it = object.find(key);
    // Null means the key is missing; a key that holds null gives a valid pointer, which as_bool
    // and as_string then refuse.
    return it == object.end() ? nullptr : &*it;
}

const json& required(const json& object, const char* key) {
    if (const json* v = find(object, key))
        return *v;
    throw FieldError{std::string("missing field `") + key + "`"};
}

bool as_bool(const json& v) {
    if (!v.is_boolean())
        throw FieldError{json_text::invalid_type(v, "a boolean")};
    return v.get<bool>();
}

std::string as_string(const json& v) {
    if (!v.is_string())
        throw FieldError{json_text::invalid_type(v, "a string")};
    return v.get<std::string>();
}

float as_f32(const json& v) {
    if (!v.is_number())
        throw FieldError{json_text::invalid_type(v, "f32")};
    // Read as a double first, so that an overflow shows before narrowing: 1e39 is finite as a
    // double but above the largest float, about 3.4e38, and is refused.
    double d = v.get<double>();
    // A value beyond float range would be stored as infinity, which JSON cannot carry back.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw FieldError{"invalid value: " + json_text::describe(v) + ", expected f32"};
    return static_cast<float>(d);
}

// Takes a pointer so that a missing key and an explicit null both come out as no value.
std::optional<double> as_optional_f64(const json* v) {
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        throw FieldError{json_text::invalid_type(*v, "f64")};
    double d = v->get<double>();
    if (!std::isfinite(d))
        throw FieldError{"invalid value: " + json_text::describe(*v) + ", expected f64"};
    return d;
}

std::string number_or_null(const std::optional<double>& v) {
    return v ? json_text::format_number(*v) : std::string("null");
}

Result<std::string> encode(const UserConfig& c, bool indented) {
    // JSON has no form for infinity or NaN. Failing here means save_config gives up before it
    // touches the file.
    if (!std::isfinite(c.threshold) || (c.window_x && !std::isfinite(*c.window_x)) ||
        (c.window_y && !std::isfinite(*c.window_y)))
        return Result<std::string>::fail("cannot encode a number that is not finite");
    // The order here is the order in the file. The values are finished JSON text, and the keys are
    // written without escaping, so they must stay plain names.
    const std::pair<const char*, std::string> fields[] = {
        {"threshold", json_text::format_number(c.threshold)},
        {"selected_mic", json_text::quote(c.selected_mic)},
        {"mini_mode_default", c.mini_mode_default ? "true" : "false"},
        {"sound_alerts", c.sound_alerts ? "true" : "false"},
        {"mini_position", json_text::quote(c.mini_position)},
        {"window_x", number_or_null(c.window_x)},
        {"window_y", number_or_null(c.window_y)},
    };
    std::string out;
    out.reserve(128);
    out += indented ? "{\n" : "{";
    bool first = true;
    for (const auto& [key, value] : fields) {
        // The separator goes in front of a field, so none is left after the last one, which strict
        // JSON would refuse.
        if (!first)
            out += indented ? ",\n" : ",";
        first = false;
        if (indented)
            out += "  ";
        out += '"';
        out += key;
        // Indented output reads "threshold": 65.3 and compact output "threshold":65.3, without the
        // space.
        out += indented ? "\": " : "\":";
        out += value;
    }
    out += indented ? "\n}" : "}";
    return out;
}

QString to_qstring(const std::filesystem::path& p) {
    // Going through UTF-16 keeps folder names outside ASCII intact, whatever the system's 8-bit
    // encoding is.
    return QString::fromStdU16String(p.u16string());
}

} // namespace

Result<UserConfig> decode(const json& value) {
    if (!value.is_object())
        return Result<UserConfig>::fail(json_text::invalid_type(value, "struct UserConfig"));
    try {
        UserConfig c;
        c.threshold = as_f32(required(value, "threshold"));
        c.selected_mic = as_string(required(value, "selected_mic"));
        c.mini_mode_default = as_bool(required(value, "mini_mode_default"));
        // These two keys may be missing, and the struct's own defaults then stand. A key that is
        // present with the wrong type still fails the whole decode. Unknown keys are ignored.
        if (const json* v = find(value, "sound_alerts"))
            c.sound_alerts = as_bool(*v);
        if (const json* v = find(value, "mini_position"))
            c.mini_position = as_string(*v);
        c.window_x = as_optional_f64(find(value, "window_x"));
        c.window_y = as_optional_f64(find(value, "window_y"));
        return c;
    } catch (const FieldError& e) {
        return Result<UserConfig>::fail(e.text);
    }
}

Result<UserConfig> decode_text(std::string_view text) {
    auto parsed = json_text::parse_strict(text);
    if (!parsed.is_ok())
        return Result<UserConfig>::fail(parsed.error());
    return decode(parsed.value());
}

Result<std::string> encode_file(const UserConfig& config) {
    return encode(config, true);
}
Result<std::string> encode_compact(const UserConfig& config) {
    return encode(config, false);
}

std::filesystem::path config_path() {
    std::filesystem::path base = app_data_dir();
    // With no data folder known, the settings go under the current directory.
    if (base.empty())
        base = ".";
    std::filesystem::path folder = base / "murmelo";
    std::error_code ignored;
    // Runs on reads as well as saves. A failure is ignored here and shows when the file itself
    // cannot be opened.
    std::filesystem::create_directories(folder, ignored);
    return folder / "config.json";
}

// A missing, unreadable or damaged file gives the defaults, and the caller cannot tell these cases
// apart. The file is not changed here, so a damaged one stays until the next save.
UserConfig get_config() {
    std::ifstream in(config_path(), std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return {};
    auto decoded = decode_text(text.str());
    return decoded.is_ok() ? decoded.value() : UserConfig{};
}

// Must not run while a save is being written, because its temporary file has the same kind of name
// and would be deleted.
void remove_unfinished_saves() {
    const std::filesystem::path path = config_path();
    const std::string prefix = path.filename().string() + ".";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ignored)) {
        // The save's temporary file: the file's name, a dot and six random letters or digits.
        const std::string name = entry.path().filename().string();
        // With the prefix "config.json.", the name "config.json.a1B2c3" goes on to the next test,
        // while "config.json" and "config.json.old" are skipped for their length.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const bool random = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                                        [](unsigned char ch) { return std::isalnum(ch) != 0; });
        // A folder with a matching name is left alone.
        if (random && entry.is_regular_file(ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
}

Status save_config(const UserConfig& config) {
    const QString path = to_qstring(config_path());
    auto text = encode_file(config);
    if (!text.is_ok())
        return Status::fail(text.error());

    // Replacing by rename would overwrite a file the user made read-only; ask the system first so
    // such a file answers its permission error and keeps its content.
    if (QFileInfo::exists(path)) {
        QFile probe(path);
        // Append matters: WriteOnly alone would empty the existing file just by opening it.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
            return Status::fail(probe.errorString().toStdString());
    }

    // A crash or a full disk mid-write must not leave a truncated file: write a temporary file beside
    // it, flush it to disk, then rename it over the old one.
    QSaveFile file(path);
    // With the fallback on, Qt would write straight into the old file where no temporary one can
    // be created beside it. With it off, open() fails and the old content stays.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return Status::fail(file.errorString().toStdString());
    const std::string& bytes = text.value();
    // A short write counts as a failure too, so a partial text is not committed.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        // The message is copied before cancelWriting() is called, so it still describes the failed
        // write.
        std::string error = file.errorString().toStdString();
        file.cancelWriting();
        return Status::fail(error);
    }
    // Only here does the new text take the old file's place; a failure up to this point leaves the
    // old settings as they were.
    if (!file.commit())
        return Status::fail(file.errorString().toStdString());
    return Status::ok();
}

} // namespace murmelo::config
