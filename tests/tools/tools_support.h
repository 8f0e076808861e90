// Shared set-up of the tool-mode tests: a started live facade over the
// packaged data or a fixture, output captured as lines.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../sim/spine_support.h"
#include "sim/sim_api.h"

namespace tools_test {

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The lines that begin with the prefix.
inline std::vector<std::string> lines_with(const std::vector<std::string>& lines, std::string_view prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        if (starts_with(l, prefix)) out.push_back(l);
    }
    return out;
}

// A live facade as the program makes it for a tool run, started without a
// save (a new game that waits for its starter choice).
struct LiveGame {
    explicit LiveGame(std::filesystem::path root = spine_test::packaged_data()) : rig(std::move(root)) {
        qv::sim::SimOptions options;
        options.tool_run = true;
        sim = rig.sim(options);
        sim->start();
    }
    spine_test::Rig rig;
    std::unique_ptr<qv::sim::SimAPI> sim;
};

}  // namespace tools_test
