// The per-user data folder on Windows: the roaming application data folder
// as the system names it (a known-folder call, UTF-16 throughout, so a user
// name outside the ANSI code page works), with \Quorvanth appended.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "platform/user_data_dir.h"

namespace qv::platform {

std::filesystem::path user_data_dir() {
    PWSTR wide = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &wide)) &&
        wide != nullptr) {
        folder = std::filesystem::path(wide) / L"Quorvanth";
    }
    ::CoTaskMemFree(wide);  // also after a failed call, which may leave memory behind
    if (!folder.empty()) return folder;
    // Without a known folder (a stripped-down system): %APPDATA%, read as UTF-16.
    const wchar_t* appdata = ::_wgetenv(L"APPDATA");
    if (appdata != nullptr && *appdata != L'\0') return std::filesystem::path(appdata) / L"Quorvanth";
    return {};
}

}  // namespace qv::platform
