// Login start on Windows: a value under HKCU\Software\Microsoft\Windows\CurrentVersion\Run.
#include "autostart.h"

#include "manifest.h"

#include <string>
#include <windows.h>

namespace murmelo::autostart {

namespace {

// Keeps the login-start setting as one string value in the current user's Run key, with no file or
// cache beside it. enabled asks whether the value exists, and set_enabled writes the quoted
// command line or deletes the value. Both address it by kRunKey and value_name, so a changed
// product name would leave an older value behind, unseen.
const wchar_t* const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring value_name() {
    // Each byte becomes one wide character, which gives the right text for ASCII names.
    const std::string& name = manifest::identity().product_name;
    return std::wstring(name.begin(), name.end());
}

std::string error_text(const char* what, LSTATUS code) {
    return std::string(what) + " (error " + std::to_string(code) + ")";
}

} // namespace

std::filesystem::path location() {
    return std::filesystem::path(L"HKEY_CURRENT_USER") / kRunKey / value_name();
}

Result<bool> enabled() {
    // With no buffers passed, the call only checks that the value exists and is a string.
    const LSTATUS s = RegGetValueW(HKEY_CURRENT_USER, kRunKey, value_name().c_str(), RRF_RT_REG_SZ, nullptr,
                                   nullptr, nullptr);
    if (s == ERROR_SUCCESS)
        return true;
    if (s == ERROR_FILE_NOT_FOUND)
        return false;
    return Result<bool>::fail(error_text("cannot read the Run key", s));
}

Status set_enabled(bool on, const std::filesystem::path& executable) {
    if (!on) {
        const LSTATUS s = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, value_name().c_str());
        // A value that is already gone is the wanted result, so it counts as success.
        if (s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND)
            return Status::ok();
        return Status::fail(error_text("cannot change the Run key", s));
    }
    // Windows paths cannot hold a quotation mark, so quoting the path keeps spaces in one argument.
    const std::wstring hidden(kHiddenOption, kHiddenOption + std::char_traits<char>::length(kHiddenOption));
    const std::wstring command = L"\"" + executable.wstring() + L"\" " + hidden;
    // The size is in bytes and includes the terminating null: a command of 30 characters is stored
    // as 62 bytes.
    const LSTATUS s =
        RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, value_name().c_str(), REG_SZ, command.c_str(),
                        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    if (s != ERROR_SUCCESS)
        return Status::fail(error_text("cannot change the Run key", s));
    return Status::ok();
}

} // namespace murmelo::autostart
