/*
 * Treats the program's C++ files as lines of text and matches them with regular expressions to
 * find balance paths and command-line flags. cpp_files_under supplies a sorted file list to the
 * walks, and read_file and split_lines turn each file into lines. scan_balance_reads goes over
 * these lines twice, first for function heads, then for reads, and its path set has the form that
 * missing_balance_paths looks up in the balance record. The flag scans share one pattern. Files
 * that cannot be opened are left out and lower the counts; no result is kept between calls.
 */
#include "tools/integrity_scan.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <system_error>

#include "sim/data_tables.h"

namespace qv::tools {

namespace fs = std::filesystem;

namespace {

// Helpers that turn a kind into a balance key: the read is the prefix joined
// with the kind, so the helper's argument is the name of a composed read.
struct KeyHelper {
    const char* call;
    const char* prefix;
};
// A call bal::card_key(kind) in a function whose parameter kind receives "alpha" stands for the
// path power/card_alpha. The call text goes into a pattern unescaped, so it must hold no regex
// special characters.
constexpr KeyHelper KEY_HELPERS[] = {{"bal::card_key", "power/card_"}};

std::string_view trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Binary mode keeps the bytes as stored, so split_lines has to drop the carriage returns. An empty
// file gives an empty string; only a failed open gives none.
std::optional<std::string> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

struct SourceFile {
    std::string rel;  // path below the tree, with "/"
    std::vector<std::string> lines;
};

// Group 1 holds the return type words, group 2 the bare name, group 3 the parameter list. The name
// may hold no capital letters, and the whole head must stand on one line.
const std::regex& head_pattern() {
    // Return type (one or more words), an optional class qualifier, the
    // name, a parameter list without inner parentheses, optional
    // qualifiers and an optional opening body.
    static const std::regex re(
        R"re(^\s*((?:[A-Za-z_][\w:<>,*&]*\s+)+)[*&]*(?:[A-Za-z_]\w*::)*([a-z_][a-z0-9_]*)\(([^()]*)\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?(?:->\s*[\w:<>*&]+\s*)?(?:\{.*)?$)re");
    return re;
}

// Words that can stand where the pattern expects a type: else if(x) { would otherwise read as a
// function named if.
const char* const NOT_A_TYPE[] = {"return", "else", "co_return", "co_await", "throw", "delete", "new", "case", "goto"};

// The parameter names of a parameter list: the last name of each part
// (a default value cut off), parts split at commas outside brackets.
std::vector<std::string> parameter_names(const std::string& list) {
    // For std::map<int, int> m, int n = MAX the comma inside the angle brackets stays in its part,
    // and the result is m, n.
    std::vector<std::string> parts;
    std::string cur;
    int depth = 0;
    for (const char ch : list) {
        if (ch == '<' || ch == '{' || ch == '[') ++depth;
        if (ch == '>' || ch == '}' || ch == ']') --depth;
        if (ch == ',' && depth <= 0) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!trim(cur).empty() || !parts.empty()) parts.push_back(cur);
    std::vector<std::string> names;
    static const std::regex last_name(R"re(([A-Za-z_]\w*)\W*$)re");
    for (std::string part : parts) {
        // The default goes first, since the pattern takes the last name of the part: int n = MAX
        // would otherwise give MAX.
        const auto eq = part.find('=');
        if (eq != std::string::npos) part.resize(eq);
        std::smatch m;
        const std::string p(trim(part));
        // A part without any name keeps its place as an empty string, because the position of a
        // parameter is used to find the matching argument.
        names.push_back(std::regex_search(p, m, last_name) ? m[1].str() : std::string());
    }
    return names;
}

// The function head on the line: its name and parameters.
std::optional<std::pair<std::string, std::vector<std::string>>> function_head(const std::string& line) {
    // Long lines (tables, texts) hold no head and would only tax the matcher.
    if (line.size() > 400 || line.find('(') == std::string::npos || line.find(')') == std::string::npos)
        return std::nullopt;
    // A closing semicolon marks a declaration or a call, a closing comma a list that goes on in
    // the next line; neither opens a body.
    const std::string_view t = trim(line);
    if (t.empty() || t.back() == ';' || t.back() == ',') return std::nullopt;
    std::smatch m;
    if (!std::regex_match(line, m, head_pattern())) return std::nullopt;
    const std::string types = m[1].str();
    const std::string first = types.substr(0, types.find_first_of(" \t"));
    for (const char* word : NOT_A_TYPE)
        if (first == word) return std::nullopt;
    return std::make_pair(m[2].str(), parameter_names(m[3].str()));
}

std::vector<SourceFile> read_sources(const fs::path& folder, const fs::path& tree) {
    std::vector<SourceFile> files;
    for (const fs::path& p : cpp_files_under(folder)) {
        const std::optional<std::string> text = read_file(p);
        if (!text) continue;
        files.push_back({p.lexically_relative(tree).generic_string(), split_lines(*text)});
    }
    return files;
}

// The match includes both quotes. The closing quote must follow the letters directly, so a literal
// with a digit or a further hyphen does not match.
const std::regex& flag_pattern() {
    static const std::regex re(R"re("--[a-z]+")re");
    return re;
}

}  // namespace

bool is_comment_line(std::string_view line) { return trim(line).starts_with("//"); }

std::vector<fs::path> cpp_files_under(const fs::path& folder) {
    std::vector<fs::path> files;
    // The error code keeps the iterator from throwing: a folder that cannot be opened gives an
    // empty list, and a failed step ends the walk with the files found so far.
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (it->is_directory(ec) && p.filename().string().starts_with(".")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec) && (p.extension() == ".cpp" || p.extension() == ".h")) files.push_back(p);
    }
    // The iterator's order is unspecified; sorting makes reports repeatable and settles which of
    // two heads with the same name comes last.
    std::sort(files.begin(), files.end());
    return files;
}

BalanceReadScan scan_balance_reads(const fs::path& tree) {
    BalanceReadScan scan;
    const std::vector<SourceFile> files = read_sources(tree / "src", tree);
    scan.files = static_cast<int>(files.size());

    // First pass: every function head's parameters, by name (a later head
    // of the same name replaces an earlier one).
    // The head names per line are kept for the second pass.
    std::map<std::string, std::vector<std::string>> params;
    std::vector<std::vector<std::string>> heads(files.size());
    for (std::size_t fi = 0; fi < files.size(); ++fi) {
        heads[fi].resize(files[fi].lines.size());
        for (std::size_t li = 0; li < files[fi].lines.size(); ++li) {
            const std::string& line = files[fi].lines[li];
            if (is_comment_line(line)) continue;
            if (auto head = function_head(line)) {
                heads[fi][li] = head->first;
                params[head->first] = head->second;
            }
        }
    }

    // The comma or parenthesis after the closing quote keeps a prefix out of the direct reads:
    // .b("power/card_" + kind) matches only the composed pattern.
    static const std::regex direct(R"re(\.(?:b|bi)\(\s*"([a-z_]+(?:/[a-z_]+)*)"\s*[,)])re");
    static const std::regex composed(R"re(\.(?:b|bi)\(\s*"([a-z_]+(?:/[a-z_]+)*)"\s*\+\s*([a-z_][a-z0-9_]*)\s*[,)])re");
    static const std::regex table_row(R"re(^\s*\{"([a-z_]+(?:/[a-z_]+)*)",)re");
    // Joined from two pieces, so this line does not hold the marker itself when the scan reads
    // this file.
    const std::string table_head = std::string("BALANCE_DEFAULTS") + "[] = {";

    // The suffixes that literal call sites pass for parameter p of fn.
    const auto suffixes = [&files](const std::string& fn, std::size_t p) {
        // For fn = cost and p = 1 the pattern skips one argument and takes a quoted second one:
        // cost(3, "alpha") gives alpha. A skipped argument may hold no comma or parenthesis.
        std::string pattern = "\\b" + fn + "\\(";
        for (std::size_t i = 0; i < p; ++i) pattern += "[^,()]*,";
        pattern += "\\s*\"([a-z_]+)\"";
        const std::regex call(pattern);
        std::vector<std::string> found;
        for (const SourceFile& f : files)
            for (const std::string& line : f.lines) {
                if (is_comment_line(line) || line.find(fn) == std::string::npos) continue;
                for (auto it = std::sregex_iterator(line.begin(), line.end(), call); it != std::sregex_iterator(); ++it)
                    found.push_back((*it)[1].str());
            }
        return found;
    };

    // Second pass: reads, each composed one resolved within its function.
    for (std::size_t fi = 0; fi < files.size(); ++fi) {
        const SourceFile& f = files[fi];
        // The last head seen stays current until the next one, and each file starts without one.
        std::string current;
        bool in_table = false;
        for (std::size_t li = 0; li < f.lines.size(); ++li) {
            const std::string& line = f.lines[li];
            if (is_comment_line(line)) continue;
            if (in_table) {
                if (trim(line).starts_with("};")) {
                    in_table = false;
                } else {
                    std::smatch m;
                    if (std::regex_search(line, m, table_row)) scan.paths.insert(m[1].str());
                }
                continue;
            }
            if (line.find(table_head) != std::string::npos) {
                in_table = true;
                continue;
            }
            // Set before the reads are collected, so a function written on one line resolves its
            // own parameter.
            if (!heads[fi][li].empty()) current = heads[fi][li];

            std::vector<std::pair<std::string, std::string>> reads;  // prefix, name
            if (line.find(".b(") != std::string::npos || line.find(".bi(") != std::string::npos) {
                for (auto it = std::sregex_iterator(line.begin(), line.end(), direct); it != std::sregex_iterator(); ++it)
                    scan.paths.insert((*it)[1].str());
                for (auto it = std::sregex_iterator(line.begin(), line.end(), composed); it != std::sregex_iterator(); ++it)
                    reads.emplace_back((*it)[1].str(), (*it)[2].str());
            }
            for (const KeyHelper& h : KEY_HELPERS) {
                if (line.find(h.call) == std::string::npos) continue;
                const std::regex helper(std::string("\\b") + h.call + "\\(\\s*([a-z_][a-z0-9_]*)\\s*\\)");
                for (auto it = std::sregex_iterator(line.begin(), line.end(), helper); it != std::sregex_iterator(); ++it)
                    reads.emplace_back(h.prefix, (*it)[1].str());
            }
            for (const auto& [prefix, name] : reads) {
                // Each composed read ends up either in unresolved or in resolved, so composed
                // equals resolved plus the size of unresolved.
                ++scan.composed;
                const auto fn = params.find(current);
                const std::vector<std::string> none;
                const std::vector<std::string>& ps = current.empty() || fn == params.end() ? none : fn->second;
                const auto pos = std::find(ps.begin(), ps.end(), name);
                if (pos == ps.end()) {
                    scan.unresolved.push_back(f.rel + ":" + name);
                    continue;
                }
                // With prefix power/card_ and kind as the second of two parameters, f(2, "alpha")
                // and f(5, "beta") add power/card_alpha and power/card_beta, but the read counts
                // as resolved once.
                const std::vector<std::string> found = suffixes(current, static_cast<std::size_t>(pos - ps.begin()));
                for (const std::string& s : found) scan.paths.insert(prefix + s);
                if (found.empty())
                    scan.unresolved.push_back(f.rel + ":" + prefix + name);
                else
                    ++scan.resolved;
            }
        }
    }
    return scan;
}

std::vector<std::string> missing_balance_paths(const std::set<std::string>& paths, const std::string& balance_json) {
    // Exceptions are off: text that does not parse gives a value that is no object, so the lookup
    // reports each path of the set.
    const sim::Json balance = sim::Json::parse(balance_json, nullptr, false);
    std::vector<std::string> missing;
    for (const std::string& path : paths) {
        const sim::Json* at = &balance;
        std::size_t start = 0;
        bool found = true;
        // power/card_alpha is looked up as power, then as card_alpha within that record. Only the
        // key's presence counts, not its value.
        while (found) {
            const std::size_t slash = path.find('/', start);
            const std::string key = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            found = at->is_object() && at->contains(key);
            // The step needs the check above, because reading an absent key of a const record is
            // undefined.
            if (found) at = &(*at)[key];
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        if (!found) missing.push_back(path);
    }
    return missing;  // a set's order: sorted
}

std::vector<std::string> flag_literals(std::string_view text) {
    std::set<std::string> flags;
    const std::string s(text);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), flag_pattern()); it != std::sregex_iterator(); ++it) {
        const std::string m = (*it)[0].str();
        flags.insert(m.substr(1, m.size() - 2));
    }
    return {flags.begin(), flags.end()};
}

std::optional<std::string> root_source_text(const fs::path& tree) {
    std::string text;
    bool any = false;
    for (const char* folder : {"app", "tools"}) {
        for (const fs::path& p : cpp_files_under(tree / "src" / folder)) {
            const std::optional<std::string> t = read_file(p);
            if (!t) continue;
            any = true;
            text += *t;
            text += "\n";
        }
    }
    if (!any) return std::nullopt;
    return text;
}

FlagListScan scan_second_flag_lists(const fs::path& tree) {
    FlagListScan scan;
    for (const fs::path& p : cpp_files_under(tree / "src")) {
        const std::optional<std::string> text = read_file(p);
        if (!text) continue;
        ++scan.files;
        const std::vector<std::string> lines = split_lines(*text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (line.find("\"--") == std::string::npos || is_comment_line(line)) continue;
            std::vector<std::pair<std::size_t, std::size_t>> at;  // begin, end of each flag
            for (auto it = std::sregex_iterator(line.begin(), line.end(), flag_pattern()); it != std::sregex_iterator(); ++it)
                at.emplace_back(static_cast<std::size_t>(it->position()), static_cast<std::size_t>(it->position() + it->length()));
            if (at.size() < 2) continue;
            const bool opens = line.find('{') < at.front().first;
            const std::size_t close = line.find('}', at.back().second);
            // Two flags with no brace around them, as in a comparison of an argument with both,
            // are no list.
            if (!opens && close == std::string::npos) continue;
            if (line.find("MARKETING_ARGS") != std::string::npos) continue;
            if (!opens) {
                // The middle or end of a list: the line where its braces open names it.
                bool marketing = false;
                // back <= i keeps the index from going below zero. The nearest line above with an
                // opening brace decides, and after 20 lines without one the line counts as an
                // offender.
                for (std::size_t back = 1; back <= 20 && back <= i; ++back) {
                    const std::string& prev = lines[i - back];
                    if (prev.find('{') == std::string::npos) continue;
                    marketing = prev.find("MARKETING_ARGS") != std::string::npos;
                    break;
                }
                if (marketing) continue;
            }
            scan.offenders.push_back(p.filename().string() + ": " + first_chars(trim(line), 52));
        }
    }
    return scan;
}

std::string first_chars(std::string_view text, std::size_t count) {
    std::size_t i = 0, n = 0;
    while (i < text.size() && n < count) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xC3 begins a two-byte character, so the first four
        // characters of "Menü" take five bytes. A byte that cannot lead counts as one character.
        const std::size_t len = ch < 0x80 ? 1 : (ch >> 5) == 0x6 ? 2 : (ch >> 4) == 0xE ? 3 : (ch >> 3) == 0x1E ? 4 : 1;
        i += len;
        ++n;
    }
    return std::string(text.substr(0, std::min(i, text.size())));
}

}  // namespace qv::tools
