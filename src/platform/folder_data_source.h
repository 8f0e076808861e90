// Reads packaged data from a folder on disk.
#pragma once

#include <filesystem>

#include "platform/package_root.h"
#include "sim/host.h"

namespace qv::platform {

class FolderDataSource final : public sim::DataSource {
public:
    // root: the package root, the folder that holds data/.
    explicit FolderDataSource(std::filesystem::path root) : root_(std::move(root)) {}
    std::optional<std::string> read_text(std::string_view path) const override;
    std::optional<std::vector<std::string>> list_dir(std::string_view path) const override;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

}  // namespace qv::platform
