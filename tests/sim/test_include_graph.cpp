// The core never reaches up to its facade: no source or header of src/sim
// outside the facade's own files includes sim/sim_api.h, directly or through
// another header. The core talks outward only through CoreHost and the
// signal set it is given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The facade and its door: the only files that may include the facade header.
const std::set<std::string>& facade_files() {
    static const std::set<std::string> files = {
        "sim_api.h",     "sim_api.cpp",         "sim_api_economy.cpp", "sim_api_items.cpp",
        "sim_views.cpp", "sim_views_fight.cpp", "replay_segments.cpp", "core_door.h",
    };
    return files;
}

// Every "sim/..." include of every file in src/sim, by file name.
std::map<std::string, std::vector<std::string>> sim_includes() {
    const fs::path dir = fs::path(QV_SOURCE_DIR) / "src" / "sim";
    const std::regex include_line(R"re(^\s*#\s*include\s*"sim/([^"]+)")re");
    std::map<std::string, std::vector<std::string>> graph;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string line;
        auto& edges = graph[entry.path().filename().string()];
        while (std::getline(in, line)) {
            std::smatch m;
            if (std::regex_search(line, m, include_line)) edges.push_back(m[1].str());
        }
    }
    return graph;
}

// The chain of includes from `file` to the facade header, empty when none.
std::vector<std::string> path_to_facade(const std::map<std::string, std::vector<std::string>>& graph,
                                        const std::string& file, std::set<std::string>& seen) {
    if (!seen.insert(file).second) return {};
    auto it = graph.find(file);
    if (it == graph.end()) return {};
    for (const std::string& next : it->second) {
        if (next == "sim_api.h") return {file, next};
        std::vector<std::string> rest = path_to_facade(graph, next, seen);
        if (!rest.empty()) {
            rest.insert(rest.begin(), file);
            return rest;
        }
    }
    return {};
}

TEST(IncludeGraph, NoCoreFileReachesTheFacadeHeader) {
    const auto graph = sim_includes();
    ASSERT_GT(graph.size(), 40u);  // the folder was found and read
    ASSERT_TRUE(graph.count("sim_core.h"));
    ASSERT_TRUE(graph.count("sim_api.h"));
    int core_files = 0;
    for (const auto& [file, edges] : graph) {
        if (facade_files().count(file)) continue;
        ++core_files;
        std::set<std::string> seen;
        const std::vector<std::string> chain = path_to_facade(graph, file, seen);
        std::string shown;
        for (const std::string& step : chain) shown += (shown.empty() ? "" : " -> ") + step;
        EXPECT_TRUE(chain.empty()) << shown;
    }
    EXPECT_GT(core_files, 40);
}

TEST(IncludeGraph, TheCheckFindsAnArrowThroughAHeader) {
    // The walk itself: a core file that reaches the facade through another header.
    const std::map<std::string, std::vector<std::string>> graph = {
        {"rules.cpp", {"helper.h"}}, {"helper.h", {"records.h", "sim_api.h"}}, {"records.h", {}}};
    std::set<std::string> seen;
    EXPECT_EQ(path_to_facade(graph, "rules.cpp", seen),
              (std::vector<std::string>{"rules.cpp", "helper.h", "sim_api.h"}));
    seen.clear();
    EXPECT_TRUE(path_to_facade(graph, "records.h", seen).empty());
}

}  // namespace
