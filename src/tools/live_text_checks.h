// The text-fit checks' toolkit-free parts: the harvested lines and their
// judgement, the source scan for unmeasured text and the parser of the
// HUD's toast calls. The program measures texts with the views' font
// (TextMeasure) and hands the live HUD's rows in.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::tools {

struct ToolContext;

// A text's width in pixels at a font size in pixels, one line, no limit.
using TextMeasure = std::function<double(std::string_view text, double size)>;

// One harvested line: a view's record of a text it drew into a width, with
// the language it was drawn under and the view it came from ("HUD",
// "Arena", "Klan", "Menü").
struct KlanZeile {
    std::string text;
    double breite = 0.0;
    double groesse = 0.0;  // 0: 10 px
    double gemessen = 0.0;
    bool mitwachsend = false;
    bool kuerzt_sich = false;
    std::string sprache;
    std::string quelle;
};

// "%s %d" per source, sorted.
std::vector<std::string> _je_quelle_text(const std::map<std::string, int>& counts);

// The line with every number grown to "9.999.999"; none when the line is
// passed over (no number, a compact number, or unchanged).
std::optional<std::string> grown_numbers(std::string_view text);

// The three checks on the harvested lines.
void _check_clan_text_fits(ToolContext& c, const std::vector<KlanZeile>& lines, const TextMeasure& measure);

// Direct draw-text calls on the non-comment lines of a source, and whether
// it defines the measuring routine `_txt`.
int direct_text_calls(std::string_view source);
bool defines_txt(std::string_view source);
// The source scan over the tree (none: the packaged build's skip line).
void _check_kein_ungemessener_text(ToolContext& c, const std::optional<std::filesystem::path>& tree);

// One toast call of the HUD's source: the translation keys of its first
// argument (left) and of the rest of the call (right).
struct ToastCall {
    std::vector<std::string> left;
    std::vector<std::string> right;
};
std::vector<ToastCall> toast_calls(std::string_view source);

// What the toast source check measures: the name set (heroes, honour
// titles, grades, goals, the save bands' texts), the grade names, the goal
// hints, the toast calls, the languages and their translations.
struct ToastSources {
    std::vector<std::string> names;
    std::vector<std::string> grades;
    std::vector<std::string> goal_hints;
    int goal_names = 0;
    std::optional<std::vector<ToastCall>> calls;  // none: packaged build
    std::vector<std::string> languages;
    std::function<std::string(const std::string& language, const std::string& key)> translate;
    // Width of name and hint in the band (toast_breite) at 14 px.
    std::function<double(const std::string& name, const std::string& hint)> band_width;
    TextMeasure measure;
    double room = 396.0;
    double min_width = 210.0;
};
void _check_toast_quellen_fit(ToolContext& c, const ToastSources& s);

}  // namespace qv::tools
