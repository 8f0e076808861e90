// replay_verify: re-runs one replay upload body (read from stdin) over the
// packaged data and prints one JSON line {ok, reason, expected, actual,
// ticks}; exit status 0 when the segment's hash was reached, else 1. The
// test server runs it on every upload it receives.
//
//   replay_verify [--data=<package root>]
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/folder_data_source.h"
#include "sim/rerun.h"

int main(int argc, char** argv) {
    std::string root = QV_SOURCE_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--data=", 0) == 0) root = a.substr(7);
    }
    const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    qv::platform::FolderDataSource data{std::filesystem::path(root)};
    const qv::sim::RerunResult r = qv::sim::rerun_segment_text(data, text);
    const nlohmann::json line = {{"ok", r.ok}, {"reason", r.reason}, {"expected", r.expected},
                                 {"actual", r.actual}, {"ticks", r.ticks}};
    std::cout << line.dump() << "\n";
    return r.ok ? 0 : 1;
}
