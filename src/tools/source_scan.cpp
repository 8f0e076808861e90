#include "tools/source_scan.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>

namespace qv::tools {

namespace fs = std::filesystem;

std::vector<fs::path> source_files(const fs::path& tree, std::string_view source) {
    std::vector<fs::path> files;
    if (source == "core") {
        std::error_code ec;
        for (fs::directory_iterator it(tree / "src" / "sim", ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& p = it->path();
            if (p.extension() == ".cpp" || p.extension() == ".h") files.push_back(p);
        }
        std::sort(files.begin(), files.end());
    } else if (source == "sim_core") {
        files = {tree / "src" / "sim" / "sim_core.h", tree / "src" / "sim" / "achievements.cpp"};
    }
    return files;
}

std::optional<std::string> source_text(const fs::path& tree, std::string_view source) {
    const std::vector<fs::path> files = source_files(tree, source);
    if (files.empty()) return std::nullopt;
    std::string text;
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream s;
        s << in.rdbuf();
        text += s.str();
        text += "\n";
    }
    return text;
}

std::vector<std::string> known_counters(std::string_view core_text) {
    const std::string text(core_text);
    // The name table: from "STAT_NAMES = {" to its closing "};".
    const std::size_t head = text.find("STAT_NAMES = {");
    if (head == std::string::npos) return {};
    const std::size_t end = text.find("};", head);
    if (end == std::string::npos) return {};
    const std::string table = text.substr(head, end - head);
    std::vector<std::string> names;
    const std::regex quoted("\"([a-z_]+)\"");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), quoted); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1].str());
    // The counter function: from its head to its closing brace; its case
    // lines give the indexes that really count.
    const std::size_t fn = text.find("SimCore::_stat_at(");
    if (fn == std::string::npos) return {};
    const std::size_t next = text.find("\n}", fn);  // the function's closing brace at the line start
    const std::string body = text.substr(fn, next == std::string::npos ? std::string::npos : next - fn);
    std::vector<bool> has_case(names.size(), false);
    const std::regex case_line(R"(case\s+([0-9]+)\s*:)");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), case_line); it != std::sregex_iterator(); ++it) {
        const std::size_t i = std::stoul((*it)[1].str());
        if (i < has_case.size()) has_case[i] = true;
    }
    std::vector<std::string> known;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (has_case[i]) known.push_back(names[i]);
    return known;
}

}  // namespace qv::tools
