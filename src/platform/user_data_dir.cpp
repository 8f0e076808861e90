/*
 * Works out the per-user data folder from a system kind and an environment lookup passed in,
 * without creating or checking the folder.
 */
#include "platform/user_data_dir.h"

#include <cstdlib>

namespace qv::platform {
namespace fs = std::filesystem;

namespace {

// Unset, empty and relative values all give nullopt, so callers handle one case.
std::optional<fs::path> absolute_var(const EnvLookup& env, std::string_view name) {
    std::optional<std::string> value = env(name);
    if (!value || value->empty()) return std::nullopt;
    fs::path p(*value);
    // A relative value would make the folder depend on the working directory.
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

}  // namespace

fs::path user_data_dir_for(OsKind os, const EnvLookup& env) {
    switch (os) {
        case OsKind::Windows:
            if (auto appdata = env("APPDATA"); appdata && !appdata->empty())
                return fs::path(*appdata) / "Quorvanth";
            return {};
        case OsKind::MacOs:
            if (auto home = absolute_var(env, "HOME"))
                return *home / "Library" / "Application Support" / "Quorvanth";
            return {};
        case OsKind::Linux:
            // A relative value falls through to HOME: with XDG_DATA_HOME=data and HOME=/home/x the
            // result is /home/x/.local/share/quorvanth.
            if (auto xdg = absolute_var(env, "XDG_DATA_HOME")) return *xdg / "quorvanth";
            if (auto home = absolute_var(env, "HOME")) return *home / ".local" / "share" / "quorvanth";
            return {};
    }
    // Reached only by a value outside the enumerators.
    return {};
}

}  // namespace qv::platform
