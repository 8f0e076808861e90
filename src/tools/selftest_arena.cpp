/*
 * Measures a private core and the arena's drawing constants against fixed limits, and offers small
 * helpers for the self-check table. The header scan runs in stages: comments go first, then
 * preprocessor lines, then the rest is cut into statements and those into declarators, whose names
 * are filtered by prefix. Its result can be handed to the list comparison, which reports the names
 * a list lacks. The view step only looks its check up when it runs, so the environment of that run
 * decides between running and skipping.
 */
#include "tools/selftest_arena.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "tools/check_harness.h"
#include "tools/tool_text.h"
#include "view/arena_constants.h"

namespace qv::tools {

using sim::SimCore;

namespace {

// Stage units per field unit: the field's 100 units over the stage less its margins.
constexpr double STAGE_PER_FIELD = (480.0 - 44.0) / 100.0;
// Divided by the boss cooldown this is the moving share of a strike cycle: at 0.72 s it is exactly
// a quarter, so a slower boss fails the 75 % limit.
constexpr double STRIKE_IMAGE_SECONDS = 0.18;
constexpr double FIGURE_WIDTH = 30.0;
constexpr double BOSS_BASE_HEIGHT = 46.0;

// The cast is needed because std::isalnum is undefined for negative values, which a plain char can
// hold for bytes outside ASCII.
bool name_char(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_'; }

// The text without // and /* */ comments (string literals are not looked at:
// a header's declarations hold none that matter here).
std::string without_comments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            // The loop's own ++i steps over the newline, so it is put back here; without it the
            // next line would join this one and a following # would not start a line.
            if (i < text.size()) out.push_back('\n');
            continue;
        }
        if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            i = end + 1;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

std::function<void(SelftestRun&)> view_step(std::string check, std::string topic, std::string missing) {
    return [check = std::move(check), topic = std::move(topic), missing = std::move(missing)](SelftestRun& run) {
        const auto it = run.env.view_checks.find(check);
        if (it != run.env.view_checks.end() && it->second)
            it->second(run.c);
        else
            skip_not_built(run.c, topic, missing);
    };
}

namespace {

// The parts of a statement between commas outside brackets of any kind.
std::vector<std::string_view> top_level_parts(std::string_view stmt) {
    // Brackets keep their commas: "std::map<int, int> a, b" gives "std::map<int, int> a" and " b".
    // The last part is added even when empty, and declarator_name() turns that into an empty name.
    std::vector<std::string_view> parts;
    int depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < stmt.size(); ++i) {
        const char ch = stmt[i];
        if (ch == '(' || ch == '{' || ch == '[' || ch == '<') ++depth;
        if (ch == ')' || ch == '}' || ch == ']' || ch == '>') --depth;
        if (ch == ',' && depth == 0) {
            parts.push_back(stmt.substr(from, i - from));
            from = i + 1;
        }
    }
    parts.push_back(stmt.substr(from));
    return parts;
}

// The declared name of one declarator: the last word before its
// initialiser or array bounds; empty when it declares a function.
std::string declarator_name(std::string_view part) {
    // npos is the largest value, so the minimum is the earliest cut or npos for none. Cutting
    // comes before the bracket test: "int x = f(3)" is reduced to "int x" and keeps its name,
    // while "void f()" still shows its bracket and is dropped.
    const std::size_t cut = std::min({part.find('='), part.find('{'), part.find('[')});
    if (cut != std::string_view::npos) part = part.substr(0, cut);
    if (part.find('(') != std::string_view::npos) return {};
    while (!part.empty() && !name_char(part.back())) part.remove_suffix(1);
    std::size_t b = part.size();
    while (b > 0 && name_char(part[b - 1])) --b;
    return std::string(part.substr(b));
}

}  // namespace

std::vector<std::string> declared_members_with_prefix(std::string_view header_text,
                                                      const std::vector<std::string_view>& prefixes) {
    std::string text = without_comments(header_text);
    // Preprocessor lines (with their continuations) declare nothing.
    std::string plain;
    std::istringstream in(text);
    bool continued = false;
    for (std::string line; std::getline(in, line);) {
        const std::size_t first = line.find_first_not_of(" \t");
        const bool directive = continued || (first != std::string::npos && line[first] == '#');
        // Only a directive can continue, so a backslash at the end of an ordinary line does not
        // swallow the line after it.
        continued = directive && !line.empty() && line.back() == '\\';
        if (!directive) plain += line + "\n";
    }
    // Access labels end a declaration as well.
    for (const std::string_view label : {"public:", "protected:", "private:"})
        for (std::size_t p = plain.find(label); p != std::string::npos; p = plain.find(label, p))
            plain.replace(p, label.size(), std::string(label.size() - 1, ' ') + ";");
    // Pieces between ";", "{" and "}": a brace initialiser ends its name's
    // piece, an inline body gives pieces that are no declarations.
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < plain.size()) {
        const std::size_t end = std::min(plain.find_first_of(";{}", start), plain.size());
        const std::string_view stmt(plain.data() + start, end - start);
        // Advanced before any continue, so each pass moves on. "int a{0};" gives "int a", "0" and
        // an empty piece; the "0" even counts as a name and is dropped only by the prefix test.
        start = end + 1;
        const std::size_t lead = stmt.find_first_not_of(" \t\n");
        if (lead == std::string_view::npos || stmt.compare(lead, 6, "return") == 0) continue;
        for (std::string_view part : top_level_parts(stmt)) {
            const std::string name = declarator_name(part);
            if (name.empty()) continue;
            const bool match = std::any_of(prefixes.begin(), prefixes.end(),
                                           [&name](std::string_view p) { return name.rfind(p, 0) == 0; });
            if (match && std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
        }
    }
    return found;
}

std::vector<std::string> missing_from_list(const std::vector<std::string>& declared,
                                           const std::vector<std::string_view>& listed) {
    std::vector<std::string> missing;
    for (const std::string& name : declared)
        if (std::find(listed.begin(), listed.end(), name) == listed.end()) missing.push_back(name);
    return missing;
}

void _check_ebrinths_ansagen(SelftestRun& run) {
    ToolContext& c = run.c;
    auto core = private_core(c.sim, 4251);
    SimCore& k = *core;
    const double spacing = k.d.b("field/rank_spacing", 7.0) * STAGE_PER_FIELD;
    _check(c, strf("Ebrinth 12.08. (Abstand): %.1f px zwischen Helden, Figur ist ~30 px breit", spacing),
           spacing > FIGURE_WIDTH);
    const double boss_cd = k.foe_cooldown(true);
    // With a boss cooldown of 0.65 s this is 1 - 0.18 / 0.65, about 72 %. The lower bound of 0.01
    // keeps a zero cooldown from dividing by zero.
    const double still = 1.0 - STRIKE_IMAGE_SECONDS / std::max(0.01, boss_cd);
    _check(c, strf("Ebrinth 11.08. (Riese bewegt sich): steht %.0f %% der Zeit still (Grenze 75 %%)", still * 100.0),
           still < 0.75);
    const double foe_cd = k.foe_cooldown(false);
    _check(c, strf("Ebrinth 11.08.: der Riese schlägt schneller als ein normaler Gegner (%.2f < %.2f)", boss_cd, foe_cd),
           boss_cd < foe_cd);
    // The floor and the party's damage below are both read after this jump and must stay so, or
    // the hold time would mix two states of the game.
    k.fast_forward(600.0);
    const double floor = k._wave_hp_floor(3);
    _check(c, strf("Ebrinth 11.08. (kein Flackern): Wellen-Untergrenze greift (%.0f LP je Gegner)", floor), floor > 0.0);
    const double hold = k.d.b("combat/foe_hold_seconds", 1.6);
    _check(c, strf("Ebrinth 11.08.: die Haltezeit ist überhaupt gefordert (%.2f s)", hold), hold >= 0.5);
    double dps = 0.0;
    for (const sim::HeroRecord& h : k.party)
        if (!(h.down > 0.0)) dps += k.hero_damage(h) / std::max(0.15, k.hero_cooldown(h));
    // The floor is per foe and was asked for three foes, hence the factor. A floor of 400 against
    // 500 damage per second lasts 2.4 s. With the whole party down the divisor is 1.
    const double lasts = floor * 3.0 / std::max(1.0, dps);
    _check(c, strf("Ebrinth 11.08.: eine Welle hält mindestens %.2f s (gefordert %.2f)", lasts, hold),
           lasts >= hold - 0.01);
    const double boss_h = BOSS_BASE_HEIGHT * view::arena::FOE_SCALE;
    const double hero_h = view::arena::HERO_H;
    _check(c, strf("Ebrinth 11.08. (Riese nicht zu gross): %.1f px gegen %.1f px Truppe (Fenster 1,0–1,33×)", boss_h, hero_h),
           boss_h > hero_h && boss_h <= 1.33 * hero_h);
    // The guard is the combat family's own step that holds the party's line.
    bool guard = false;
    // This only looks for a registered, runnable step by a word in its topic and does not run it,
    // so renaming that topic makes the line below fail.
    for (const SelftestStep& s : selftest_steps())
        guard = guard || (s.run && s.topic.find("Haltelinie") != std::string::npos);
    _check(c, "Ebrinth 11.08. (Truppe bleibt stehen): eigener Wächter vorhanden", guard);
}

}  // namespace qv::tools
