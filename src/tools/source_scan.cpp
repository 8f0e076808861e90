#include "tools/source_scan.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>

namespace qv::tools {

namespace fs = std::filesystem;

namespace {

// The C++ files of a folder whose names start with one of the prefixes, sorted.
std::vector<fs::path> files_starting(const fs::path& folder, std::initializer_list<std::string_view> prefixes) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".cpp" && p.extension() != ".h") continue;
        const std::string name = p.filename().string();
        for (std::string_view prefix : prefixes)
            if (name.starts_with(prefix)) {
                files.push_back(p);
                break;
            }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The interface sources the translation and toast scans read: "hud" the
// HUD files that raise toasts, "roster_window", "inventory_window",
// "map_window" and "arena_view" their windows' and the battle view's files,
// "main" the program's start-up and tool runs (src/app).
std::vector<fs::path> interface_files(const fs::path& tree, std::string_view source) {
    const fs::path ui = tree / "src" / "ui";
    if (source == "hud")
        return {ui / "hud" / "hud_script.cpp", ui / "hud" / "hud_dock.cpp", ui / "hud" / "hud_menus.cpp",
                ui / "hud" / "hud_pages.cpp"};
    if (source == "roster_window") return files_starting(ui / "heroes", {"roster_"});
    if (source == "inventory_window") return files_starting(ui / "items", {"inventory_"});
    if (source == "map_window") return files_starting(ui / "world", {"map_"});
    if (source == "arena_view") return files_starting(tree / "src" / "view", {"arena_"});
    if (source == "main") return files_starting(tree / "src" / "app", {""});
    return {};
}

}  // namespace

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
    } else if (source == "fighter") {
        files = {tree / "src" / "view" / "fighter.cpp"};
    } else if (source == "audio") {
        // The audio director: every file of src/audio named audio*.
        std::error_code ec;
        for (fs::directory_iterator it(tree / "src" / "audio", ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& p = it->path();
            if (p.filename().string().starts_with("audio") && (p.extension() == ".cpp" || p.extension() == ".h"))
                files.push_back(p);
        }
        std::sort(files.begin(), files.end());
        if (files.empty()) files = {tree / "src" / "audio" / "audio.cpp"};  // missing: the text is none
    } else if (source == "settings_keys") {
        files = {tree / "src" / "services" / "settings_keys.h", tree / "src" / "services" / "settings_keys.cpp"};
    } else if (const std::vector<fs::path> iface = interface_files(tree, source); !iface.empty()) {
        files = iface;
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

namespace {

// The text without its comment lines (first non-blank characters "//").
std::string without_comment_lines(std::string_view text) {
    std::string kept;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line.substr(first, 2) != "//") {
            kept.append(line);
            kept.push_back('\n');
        }
        at = end + 1;
    }
    return kept;
}

}  // namespace

bool weapon_tier_reaches_effect(std::string_view fighter_text) {
    const std::string text = without_comment_lines(fighter_text);
    // The definition: its parameter list up to the body's opening brace, the
    // body up to the closing brace at a line start.
    const std::string head = "Fighter::draw_fx(";
    const std::size_t def = text.find(head);
    if (def == std::string::npos) return false;
    const std::size_t open = text.find('{', def);
    if (open == std::string::npos) return false;
    const std::size_t close = text.find("\n}", open);
    const std::string params = text.substr(def, open - def);
    const std::string body = text.substr(open, close == std::string::npos ? std::string::npos : close - open);
    static const std::regex tier_param(R"(\bint\s+blade_tier\s*\))");
    if (!std::regex_search(params, tier_param) || body.find("waffen_farbe(blade_tier)") == std::string::npos)
        return false;
    // A call outside the definition, its arguments up to the closing ");".
    static const std::regex call(R"((^|[^:\w])draw_fx\(([^;]*)\);)");
    const std::string outside = text.substr(0, def) + "\n" +
                                (close == std::string::npos ? std::string() : text.substr(close));
    for (auto it = std::sregex_iterator(outside.begin(), outside.end(), call); it != std::sregex_iterator(); ++it) {
        static const std::regex tier_arg(R"(\bblade_tier\b)");
        if (std::regex_search((*it)[2].str(), tier_arg)) return true;
    }
    return false;
}

}  // namespace qv::tools
