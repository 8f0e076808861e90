#include "platform/folder_data_source.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace qv::platform {

std::optional<std::string> FolderDataSource::read_text(std::string_view path) const {
    std::error_code ec;
    const auto full = root_ / std::filesystem::path(std::string(path));
    if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

std::optional<std::vector<std::string>> FolderDataSource::list_dir(std::string_view path) const {
    std::error_code ec;
    std::filesystem::directory_iterator it(root_ / std::filesystem::path(std::string(path)), ec);
    if (ec) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& entry : it) {
        if (entry.is_regular_file(ec)) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::path find_package_root(const char* argv0) {
    if (const char* env = std::getenv("QV_PACKAGE_ROOT"); env && *env) return env;
    std::error_code ec;
    if (argv0) {
        auto beside = std::filesystem::absolute(argv0, ec).parent_path();
        if (!ec && std::filesystem::is_directory(beside / "data", ec)) return beside;
    }
#ifdef QV_BUILD_PACKAGE_DIR
    // The package the build lays out (data, baked art, fonts).
    const std::filesystem::path built(QV_BUILD_PACKAGE_DIR);
    if (std::filesystem::is_directory(built / "data", ec)) return built;
#endif
    return std::filesystem::path(QV_DEFAULT_DATA_DIR).parent_path();
}

}  // namespace qv::platform
