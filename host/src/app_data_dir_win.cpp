// Application-data folder on Windows: the roaming %APPDATA%.
#include "app_data_dir.h"

#include <cstdlib>

namespace murmelo {

std::filesystem::path app_data_dir() {
    if (const wchar_t* appdata = _wgetenv(L"APPDATA"); appdata && appdata[0] != L'\0')
        return appdata;
    return {};
}

} // namespace murmelo
