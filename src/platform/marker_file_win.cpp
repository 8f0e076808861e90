/*
 * Windows side of the marker write and the environment copy; the filtering itself is shared with
 * the other systems.
 */
#include "platform/marker_file.h"

#include <windows.h>

namespace qv::platform {

bool write_marker_no_follow(const std::filesystem::path& path, std::string_view content) {
    const DWORD attrs = GetFileAttributesW(path.wstring().c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing file would
    // pass for a reparse point.
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    HANDLE h = CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(h, content.data(), DWORD(content.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == content.size();
}

std::vector<std::string> current_environment_without_launcher() {
    std::vector<std::string> env;
    if (LPWCH block = GetEnvironmentStringsW()) {
        // An empty string ends the block: in "A=1\0B=2\0\0" p moves 4 characters per entry, then
        // stops.
        for (LPWCH p = block; *p; p += wcslen(p) + 1) env.push_back(std::filesystem::path(p).string());
        FreeEnvironmentStringsW(block);
    }
    return environment_without_launcher(env);
}

}  // namespace qv::platform
