/*
 * Runs the sound, title music, export package and frame cap checks and reports each result through
 * _check on the shared ToolContext. The sound rules are judged from source text: small regex
 * helpers pull out played keys, constants and the muted default, and the check functions compare
 * these with the bank or with fixed limits. The title, the packages and the frame cap are measured
 * on real files or through callbacks. A check returns early once something it builds on is absent,
 * so the order of the lines inside a check matters.
 */
#include "tools/sound_checks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <regex>
#include <system_error>

#include "tools/check_harness.h"
#include "tools/source_scan.h"
#include "tools/tool_text.h"

#if QV_TOOLS_WITH_SOUND
#include "audio/ogg_decoder.h"
#endif

namespace qv::tools {

namespace fs = std::filesystem;

namespace {

// Keeps the order of first appearance, so the report lists keys in source order.
void add_once(std::vector<std::string>& list, const std::string& key) {
    if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
}

bool contains(const std::vector<std::string>& list, const std::string& key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

// The value of a constant declared as `constexpr double NAME = 0.45;`.
std::optional<std::string> declared_value(const std::string& text, const std::string& name) {
    // The name goes into the pattern unescaped, so it must be a plain identifier. Only a bare
    // number directly before the semicolon matches; "0.45f" or an expression gives no value.
    const std::regex decl("\\b(?:constexpr|const)\\s+double\\s+" + name + "\\s*=\\s*([0-9][0-9.]*)\\s*;");
    std::smatch m;
    if (!std::regex_search(text, m, decl)) return std::nullopt;
    return m[1].str();
}

// The default of "audio/muted" in the defaults table: the entry of the
// constant that holds that key, `{K::NAME, false}`.
std::optional<std::string> muted_default(const std::string& keys_text) {
    // Two steps: first the name of the constant that holds the key, then the table entry using
    // that name. With MUTED = "audio/muted" and {K::MUTED, false} the result is "false".
    static const std::regex constant(R"re(\b([A-Z][A-Z0-9_]*)\s*=\s*"audio/muted")re");
    std::smatch c;
    if (!std::regex_search(keys_text, c, constant)) return std::nullopt;
    // At most one qualifier may stand before the name, and the entry may be spread over several
    // lines.
    const std::regex entry("\\{\\s*(?:[A-Za-z_]+::)?" + c[1].str() + "\\s*,\\s*(true|false)\\s*\\}");
    std::smatch e;
    if (!std::regex_search(keys_text, e, entry)) return std::nullopt;
    return e[1].str();
}

}  // namespace

PlayedKeys scan_played_keys(std::string_view source) {
    PlayedKeys found;
    // The second group matches when a "+" follows the literal, which marks it as a prefix.
    static const std::regex literal(R"re("([a-z_]+)"(\s*\+)?)re");
    std::size_t at = 0;
    // With "<=" an empty last line is visited too and skipped below; since at becomes end + 1, the
    // loop ends after the last line even without a final newline.
    while (at <= source.size()) {
        std::size_t end = source.find('\n', at);
        if (end == std::string_view::npos) end = source.size();
        const std::string line(source.substr(at, end - at));
        at = end + 1;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
        std::size_t call = line.find("play(");
        if (call == std::string::npos) call = line.find("_play_music(");
        if (call == std::string::npos) continue;
        // Must be a named string: the regex iterator points into it for the whole loop.
        const std::string rest = line.substr(call);
        for (auto it = std::sregex_iterator(rest.begin(), rest.end(), literal); it != std::sregex_iterator(); ++it) {
            if ((*it)[2].matched) continue;  // "spell_" + id: a prefix
            add_once(found.keys, (*it)[1].str());
        }
    }
    // Searches the whole source instead of single lines, so a call broken after "play(" is still
    // found.
    static const std::regex spell_call(R"re(play\(\s*"spell_"\s*\+\s*effect_id\b)re");
    found.spell_call = std::regex_search(std::string(source), spell_call);
    return found;
}

void _check_jeder_ton_wird_gespielt(ToolContext& c, const SoundScanInput& in, bool from_source) {
    if (!from_source) {
        skip_line(c, "Audio source scan: source files are unavailable in exported builds");
        return;
    }
    // An empty bank would leave nothing to be reported as never played, so missing input counts as
    // a failure, not as a pass.
    if (in.bank_keys.empty() || !in.source) {
        _check(c,
               strf("Töne: BLIND — %d im Vorrat, Quelle %s", static_cast<int>(in.bank_keys.size()),
                    in.source ? "da" : "fehlt"),
               false);
        return;
    }
    PlayedKeys played = scan_played_keys(*in.source);
    // The scan drops "spell_" as a prefix, so the full keys are built here: the id "fire" gives
    // "spell_fire". With the sabotage flag they are left out, and the bank's spell keys then show
    // up as never played unless quoted elsewhere.
    if (played.spell_call && !in.sabotage_guard)
        for (const std::string& id : in.spell_ids) add_once(played.keys, "spell_" + id);
    std::vector<std::string> never, unknown;
    for (const std::string& k : in.bank_keys)
        if (!contains(played.keys, k)) never.push_back(k);
    for (const std::string& k : played.keys)
        if (!contains(in.bank_keys, k)) unknown.push_back(k);
    _check(c,
           strf("Töne: %d im Vorrat, %d abgerufen", static_cast<int>(in.bank_keys.size()),
                static_cast<int>(played.keys.size())) +
               (never.empty() ? "" : " — nie gespielt: " + join(never)) +
               (unknown.empty() ? "" : " — ohne Eintrag: " + join(unknown)),
           never.empty() && unknown.empty());
    // Uses the failure count of the whole context, not just the result of the line above.
    c.out << "=== " << (c.fails == 0 ? std::string("ALLE TESTS GRÜN") : strf("%d FEHLER", c.fails)) << " ===\n";
}

void _check_ton_nervt_nicht(ToolContext& c, const std::optional<fs::path>& tree) {
    if (!tree) return;
    const std::string text = source_text(*tree, "audio").value_or(std::string());
    // A missing source arrives as an empty text and fails here, before the constants are searched.
    const bool readable = text.size() > 500;
    _check(c, strf("Ton: die Klangregie ist lesbar (%d Zeichen)", static_cast<int>(text.size())), readable);
    if (!readable) return;
    const std::optional<std::string> hit_gap = declared_value(text, "MIN_HIT_GAP");
    _check(c, "Ton: der Mindestabstand zwischen Treffern steht im Quelltext", hit_gap.has_value());
    if (!hit_gap) return;
    const double value = std::atof(hit_gap->c_str());
    // The lower bound avoids a division by zero; a gap of 0 becomes 10000 per second and fails the
    // limit. A gap of 0.45 s gives 2.2 per second, 8000 per hour, and passes.
    const double per_second = 1.0 / std::max(value, 0.0001);
    _check(c,
           strf("Ton: hoechstens 3 Trefferklaenge je Sekunde (%.1f bei %.2f s, %.0f je Stunde)", per_second, value,
                per_second * 3600.0),
           per_second <= 3.0);
    // Together with the upper limit this holds the gap between a third of a second and one second.
    _check(c, strf("Ton: aber mindestens einer je Sekunde (%.1f)", per_second), per_second >= 1.0);
    const std::optional<std::string> coin_gap = declared_value(text, "MIN_COIN_GAP");
    const std::optional<std::string> keys = source_text(*tree, "settings_keys");
    const std::optional<std::string> muted = keys ? muted_default(*keys) : std::nullopt;
    _check(c, "Ton: die Voreinstellung steht in settings", muted.has_value());
    if (muted) _check(c, strf("Ton: er ist voreingestellt AN (audio/muted = %s)", muted->c_str()), *muted == "false");
    // Only the presence of the coin constant is tested; its value is printed but not compared.
    _check(c, strf("Ton: auch der Muenzklang ist gedrosselt (%s)", coin_gap ? coin_gap->c_str() : "KEINE DROSSEL"),
           coin_gap.has_value());
}

void _check_titelmusik(ToolContext& c, const fs::path& package_root) {
    const fs::path theme = package_root / "assets" / "audio" / "theme.ogg";
    std::error_code ec;
    const bool exists = fs::is_regular_file(theme, ec);
    _check(c, "Musik: der Titel liegt im Spiel", exists);
    if (!exists) return;
#if QV_TOOLS_WITH_SOUND
    audio::OggStream stream;
    const bool loads = stream.open(theme);
    _check(c, "Musik: er lädt als Audiostrom", loads);
    if (!loads) return;
    const double seconds = stream.length_seconds();
    _check(c, strf("Musik: der Titel ist %.0f s lang", seconds), seconds > 60.0);
    // The mark the track player loops by.
    _check(c, "Musik: er läuft in Schleife", stream.loop_mark().has_value());
#else
    // Without the decoder the stream cannot be tested, so an existing title still counts as a
    // failure in such a build.
    _check(c, "Musik: er lädt als Audiostrom (ohne Tonbibliothek gebaut)", false);
#endif
}

fs::path export_folder_of(const fs::path& tree) {
    const fs::path clean = tree.lexically_normal();
    // A path with a trailing slash has no filename, so its parent is the tree itself: "/a/tree/"
    // and "/a/tree" both lead to "/a/build".
    const fs::path folder = clean.has_filename() ? clean : clean.parent_path();
    return folder.parent_path() / "build";
}

void _check_builds_current(ToolContext& c, const std::optional<fs::path>& build_folder) {
    if (!build_folder) return;
    std::error_code ec;
    // No build folder means nothing was exported yet, which passes; a folder holding only one of
    // the two packages fails further down.
    if (!fs::is_directory(*build_folder, ec)) {
        _check(c, "Builds: noch nie exportiert — nichts zu vergleichen", true);
        return;
    }
    const fs::path steam = *build_folder / "steam" / EXPORT_PACKAGE_NAME;
    const fs::path web3 = *build_folder / "web3" / EXPORT_PACKAGE_NAME;
    const bool has_steam = fs::is_regular_file(steam, ec);
    const bool has_web3 = fs::is_regular_file(web3, ec);
    if (!has_steam || !has_web3) {
        _check(c, strf("Builds: beide Pakete vorhanden (steam=%s web3=%s)", has_steam ? "true" : "false",
                       has_web3 ? "true" : "false"),
               false);
        return;
    }
    const auto a = fs::last_write_time(steam, ec);
    const auto b = fs::last_write_time(web3, ec);
    // The absolute value makes the export order irrelevant: 10:00 and 11:20 are 80 minutes apart
    // either way and pass.
    const double seconds = std::abs(std::chrono::duration<double>(a - b).count());
    const double minutes = seconds / 60.0;
    _check(c, strf("Builds: Steam und Orvellin zusammen exportiert (%.0f min auseinander)", minutes),
           minutes <= 90.0);
}

// All four callbacks must be set. The cap is noted first and put back before anything is reported,
// so the run continues with the cap it had.
void _check_background_fps(ToolContext& c, const FocusProbe& probe) {
    const int noted = probe.cap();
    probe.lose_focus();
    const int background = probe.cap();
    probe.regain_focus();
    const int foreground = probe.cap();
    probe.put_back(noted);
    _check(c, strf("Hintergrund: Bildrate fällt auf %d (gemessen %d)", FPS_BACKGROUND, background),
           background == FPS_BACKGROUND);
    _check(c, strf("Vordergrund: Bildrate steigt auf %d (gemessen %d)", FPS_FOREGROUND, foreground),
           foreground == FPS_FOREGROUND);
}

}  // namespace qv::tools
