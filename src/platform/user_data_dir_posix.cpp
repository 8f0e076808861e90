// The per-user data folder on Linux and macOS, from the environment.
#include <cstdlib>

#include "platform/user_data_dir.h"

namespace qv::platform {

std::filesystem::path user_data_dir() {
#if defined(__APPLE__)
    constexpr OsKind os = OsKind::MacOs;
#else
    constexpr OsKind os = OsKind::Linux;
#endif
    return user_data_dir_for(os, [](std::string_view name) -> std::optional<std::string> {
        const char* v = std::getenv(std::string(name).c_str());
        if (v == nullptr) return std::nullopt;
        return std::string(v);
    });
}

}  // namespace qv::platform
