// The translation and number-format checks: the catalogue file against the
// core's chronicle sentences and the interface's translated literals, the
// compiled per-language catalogues, the chronicle's German, duplicate keys,
// the one digit-grouping routine and the percentage rule.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::services {
class Translations;
}

namespace qv::tools {

struct ToolContext;

// The sample keys a packaged build resolves in both compiled catalogues.
inline constexpr const char* DE_STICHPROBE[] = {"Reinforcements!", "Worn Blade", "Always on top"};

// The chronicle's sentences and the words put into them, which every
// language but English must translate.
inline constexpr const char* CHRONIK_SCHLUESSEL[] = {
    "%s %s found", "Blade", "Guard", "Charm", "Worn", "Fine", "Master", "Ancient",
    "Defeated — back to Wave %s · Deaths: %s", "%s joined the clan", "The whole clan now fields %s gear"};

// The line up to its first "//" outside string and character literals.
std::string cut_line_comment(std::string_view line);
// The text with its block comments blanked and every line cut as above.
std::string strip_comments(std::string_view source);

// The messages the core hands its chronicle: the first literal of every
// `note("…"` call, up to its first quote; empty literals give none.
std::vector<std::string> chronicle_messages(std::string_view core_source);
// The literals given directly to a translation call (tr, tr_fill,
// qtr_fill), escapes resolved; literals without a word of their own (empty,
// or only placeholders) give none.
std::vector<std::string> translated_literals(std::string_view source);

// The quoted keys of the catalogue file's last 13 line elements (never the header).
std::vector<std::string> de_pruefliste(std::string_view table);

// The keys that stand in more than one record of the catalogue file, each
// once; `distinct` gets the number of distinct keys. None: unreadable.
std::optional<std::vector<std::string>> duplicate_keys(std::string_view table, int* distinct);

// What the number checks call: the HUD's routines and the language switch.
struct NumberTexts {
    std::function<std::string(int64_t n, std::string_view separator)> tausender;
    std::function<std::string(double share)> prozent;
    std::function<std::string()> language;
    std::function<void(std::string_view)> set_language;
};

// The checks. `tree` is the source tree (none in a packaged build).
void _check_chronik_texte(ToolContext& c, const services::Translations& catalogue,
                          const std::optional<std::filesystem::path>& tree);
void _pruefe_uebersetzung(ToolContext& c, const services::Translations& catalogue, std::string_view table = {});
void _check_chronik_uebersetzt(ToolContext& c, const services::Translations& catalogue,
                               const std::optional<std::string>& table);
void _check_zahlen_einheitlich(ToolContext& c, const NumberTexts& numbers,
                               const std::optional<std::filesystem::path>& tree);
void _check_prozent_luegt_nicht(ToolContext& c, const NumberTexts& numbers);

// The lines of the tree's sources that hold the digit-grouping test, as
// "file name" entries (one per matching line); `files` gets the number of
// files read.
std::vector<std::string> grouping_routines(const std::filesystem::path& tree, int* files);

// Every C++ file under src/ with its subfolders (folders starting with "." skipped), sorted.
std::vector<std::filesystem::path> script_files(const std::filesystem::path& tree);

}  // namespace qv::tools

namespace qv::tools {

struct SelftestRun;

// The headless runner's steps of these checks (skip lines without the
// catalogue or the number routines).
void step_chronik_texte(SelftestRun& run);
void step_uebersetzung_im_bau(SelftestRun& run);
void step_chronik_uebersetzt(SelftestRun& run);
void step_prozent(SelftestRun& run);
void step_zahlen_einheitlich(SelftestRun& run);
void step_toast_quellen(SelftestRun& run);

}  // namespace qv::tools
