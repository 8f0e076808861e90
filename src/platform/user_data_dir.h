// Where the program keeps the player's save, settings, queues and logs.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv::platform {

enum class OsKind { Linux, Windows, MacOs };

// Reads one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The per-user data folder for the given system, from its environment:
//   Linux:   $XDG_DATA_HOME/quorvanth (an absolute XDG_DATA_HOME only),
//            else $HOME/.local/share/quorvanth
//   Windows: %APPDATA%\Quorvanth
//   macOS:   $HOME/Library/Application Support/Quorvanth
// An empty path when the environment names no home at all.
std::filesystem::path user_data_dir_for(OsKind os, const EnvLookup& env);

// The same for this machine and process.
std::filesystem::path user_data_dir();

}  // namespace qv::platform
