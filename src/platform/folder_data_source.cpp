/*
 * Resolves each request against root_ and reads the disk afresh, caching nothing; a missing file
 * or folder gives nullopt, not an empty result.
 */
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
    // An empty file sets a fail state only on text, which is not tested, so it yields "" and not
    // nullopt.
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
    // Directory iteration has no fixed order; callers get byte order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace qv::platform
