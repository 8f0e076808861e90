// The small file operations of the update hand-over: the health marker is
// written without following a link in its place, and the helper process gets
// an environment without the launcher's variables.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

// Creates or truncates `path` and writes `content`, refusing when `path`
// itself is a symbolic link (O_NOFOLLOW; on Windows a reparse point). Whether
// the whole content was written.
bool write_marker_no_follow(const std::filesystem::path& path, std::string_view content);

// This process's environment ("NAME=value") without ORVEL_LAUNCHER_API_URL
// and ORVEL_LAUNCHER_JWT: no child learns the player's access token.
std::vector<std::string> current_environment_without_launcher();
// `env` without those two variables.
std::vector<std::string> environment_without_launcher(const std::vector<std::string>& env);

}  // namespace qv::platform
