// Shared set-up of the core and facade tests: a data source over a fixture
// folder whose files a test may replace, and the injected pieces in one place.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/folder_data_source.h"
#include "sim/sim_api.h"
#include "sim/sim_core.h"

namespace spine_test {

using qv::sim::StateJson;

// A fixture folder, with single files replaced in memory.
class OverlaySource final : public qv::sim::DataSource {
public:
    explicit OverlaySource(std::filesystem::path root) : base_(std::move(root)) {}

    std::optional<std::string> read_text(std::string_view path) const override {
        auto it = files_.find(std::string(path));
        if (it != files_.end()) return it->second;
        return base_.read_text(path);
    }
    std::optional<std::vector<std::string>> list_dir(std::string_view path) const override {
        return base_.list_dir(path);
    }

    // Changes one JSON file of the fixture before a core reads it.
    void edit(const std::string& path, const std::function<void(nlohmann::json&)>& change) {
        auto text = read_text(path);
        nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json::object();
        change(j);
        files_[path] = j.dump();
    }
    // Replaces one file of the fixture with the text.
    void set_text(const std::string& path, std::string text) { files_[path] = std::move(text); }

private:
    qv::platform::FolderDataSource base_;
    std::map<std::string, std::string> files_;
};

inline std::filesystem::path spine_fixture() { return std::filesystem::path(QV_FIXTURES_DIR) / "spine"; }
inline std::filesystem::path packaged_data() { return std::filesystem::path(QV_SOURCE_DIR); }

// Clock, log and data for cores and facades made in one test.
struct Rig {
    explicit Rig(std::filesystem::path root = spine_fixture()) : source(std::move(root)) {}

    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    OverlaySource source;
    qv::sim::SimEnv env{source, log, clock};

    std::unique_ptr<qv::sim::SimCore> core() { return std::make_unique<qv::sim::SimCore>(env); }
    std::unique_ptr<qv::sim::SimAPI> sim(qv::sim::SimOptions options = {}) {
        return std::make_unique<qv::sim::SimAPI>(env, options);
    }
};

// The party's hero ids in slot order.
inline std::vector<std::string> party_ids(const qv::sim::SimCore& core) {
    std::vector<std::string> ids;
    for (const auto& h : core.party) ids.push_back(h.hero_id);
    return ids;
}

}  // namespace spine_test
