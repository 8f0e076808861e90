/*
 * Checks the game's texts and reports each verdict through _check. _check_clan_text_fits works on
 * lines drawn and measured beforehand, as they are and with larger numbers in them.
 * _check_kein_ungemessener_text reads the source files instead and counts text calls that neither
 * a definition of _txt nor an exception entry accounts for. _check_toast_quellen_fit measures the
 * message band; it takes call literals in the form that toast_calls returns, or measures catalogue
 * texts alone when there are none. An empty harvest, tree or hint list fails at least one check,
 * so a search that found nothing does not pass.
 */
#include "tools/live_text_checks.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tools/check_harness.h"
#include "tools/text_exceptions.h"
#include "tools/tool_dispatch.h"
#include "tools/tool_text.h"
#include "tools/translation_checks.h"

namespace qv::tools {

namespace fs = std::filesystem;

namespace {

void add_once(std::vector<std::string>& list, const std::string& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

std::vector<std::string> first(const std::vector<std::string>& items, size_t n) {
    return {items.begin(), items.begin() + static_cast<std::ptrdiff_t>(std::min(n, items.size()))};
}

// Goes on behind each match in the source text, so inserted text is not searched again. from must
// not be empty, or start would not advance and the loop would not end.
std::string replace_all(const std::string& s, std::string_view from, std::string_view to) {
    std::string out;
    size_t start = 0;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, start)) {
        out.append(s, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(s, start, std::string::npos);
    return out;
}

std::string replace_first(std::string s, std::string_view from, std::string_view to) {
    if (const size_t at = s.find(from); at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Counts a lead byte and takes its continuation bytes (10xxxxxx) with it, so no character is
// split: two characters of "für" are three bytes.
std::string utf8_prefix(std::string_view s, size_t chars) {
    size_t i = 0;
    size_t n = 0;
    while (i < s.size() && n < chars) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++n;
    }
    return std::string(s.substr(0, i));
}

}  // namespace

std::vector<std::string> _je_quelle_text(const std::map<std::string, int>& counts) {
    std::vector<std::string> out;
    for (const auto& [source, n] : counts) out.push_back(strf("%s %d", source.c_str(), n));
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> grown_numbers(std::string_view text) {
    // Takes digits with their dots and commas as one number, so "1.234,5 Gold" becomes "9.999.999
    // Gold".
    static const std::regex number("[0-9][0-9.,]*");
    // A compact number such as 1.5K anywhere in the text rules out the whole text. The word
    // boundary keeps 3Klan from counting as one.
    static const std::regex compact(R"([0-9](\.[0-9]+)?[KMBTQ]\b)");
    const std::string s(text);
    if (!std::regex_search(s, number) || std::regex_search(s, compact)) return std::nullopt;
    std::string grown = std::regex_replace(s, number, "9.999.999");
    if (grown == s) return std::nullopt;
    return grown;
}

void _check_clan_text_fits(ToolContext& c, const std::vector<KlanZeile>& lines, const TextMeasure& measure) {
    std::map<std::string, int> counts;
    for (const KlanZeile& l : lines) ++counts[l.quelle];
    // A view that drew nothing would leave the width checks below without its lines, so each of
    // the three names must occur.
    std::vector<std::string> silent;
    for (const char* source : {"HUD", "Klan", "Menü"})
        if (counts.find(source) == counts.end()) silent.emplace_back(source);
    _check(c,
           strf("Text: jede Ansicht hat gezeichnet (%s)%s", join(_je_quelle_text(counts)).c_str(),
                silent.empty() ? "" : (" — NICHTS von: " + join(silent)).c_str()),
           silent.empty());

    // A line exactly as wide as its space fits. The count covers all cut lines, the message shows
    // the first three.
    std::vector<std::string> cut;
    for (const KlanZeile& l : lines)
        if (l.gemessen > l.breite)
            cut.push_back(strf("%s[%s] '%s' %.0f>%.0f", l.quelle.c_str(), l.sprache.c_str(), l.text.c_str(), l.gemessen,
                               l.breite));
    _check(c,
           strf("Text: keine Zeile abgeschnitten (%d geprüft)%s", static_cast<int>(lines.size()),
                cut.empty() ? "" : strf(" — %d zu breit: %s", static_cast<int>(cut.size()), join(first(cut, 3)).c_str()).c_str()),
           cut.empty());

    int counted = 0;
    std::vector<std::string> burst;
    for (const KlanZeile& l : lines) {
        if (l.mitwachsend || l.kuerzt_sich) continue;
        const std::optional<std::string> grown = grown_numbers(l.text);
        if (!grown) continue;
        // Counts the lines tested, fitting or not. burst holds distinct messages, so lines of the
        // same source, size and width that differ only in their number share one entry.
        ++counted;
        const double w = measure(*grown, l.groesse > 0 ? l.groesse : 10.0);
        if (w > l.breite) add_once(burst, strf("%s '%s' %.0f>%.0f", l.quelle.c_str(), grown->c_str(), w, l.breite));
    }
    _check(c,
           strf("Text: passt auch mit gewachsenen Zahlen (%d Zeilen mit Zahlen)%s", counted,
                burst.empty() ? ""
                              : strf(" — %d sprengen später: %s", static_cast<int>(burst.size()),
                                     join(first(burst, 10), " | ").c_str())
                                    .c_str()),
           burst.empty() && counted > 0);
}

int direct_text_calls(std::string_view source) {
    // The toolkit painter's text call, and the drawing layer's text
    // primitive (plain or cached).
    // The primitive takes a position, the text and a style: three arguments;
    // a widget's text getter `text()` takes none and is no draw.
    static const std::regex call(std::string("drawText") + R"(\(|(\.|->)text(_cached)?\([^);][^;]*,[^;]*,)");
    int n = 0;
    // Matching goes line by line, so the two commas that mark a three-argument call must stand on
    // the same line as its name.
    std::istringstream lines{strip_comments(source)};
    for (std::string line; std::getline(lines, line);)
        for (auto it = std::sregex_iterator(line.begin(), line.end(), call); it != std::sregex_iterator(); ++it) ++n;
    return n;
}

bool defines_txt(std::string_view source) {
    // The line must begin at its first column with the return type and name a class before _txt,
    // as in void Hud::_txt(; indented calls and in-class declarations do not match.
    static const std::regex definition(std::string(R"(^[A-Za-z_][\w:<>&* ]*\s[\w:]+::)") + R"(_txt\()");
    std::istringstream lines{strip_comments(source)};
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, definition)) return true;
    return false;
}

void _check_kein_ungemessener_text(ToolContext& c, const std::optional<fs::path>& tree) {
    if (!tree) {
        c.out << "  [SKIP] Text source scan: source files are unavailable in exported builds\n";
        return;
    }
    int files = 0;
    int calls = 0;
    std::vector<std::string> open;
    for (const fs::path& p : script_files(*tree)) {
        const std::string name = p.filename().string();
        // The drawing layer's two backends implement the primitive.
        if (name == "qt_canvas.cpp" || name == "recording_canvas.cpp") continue;
        std::ifstream in(p, std::ios::binary);
        if (!in) continue;
        std::ostringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        ++files;
        const int n = direct_text_calls(text);
        calls += n;
        // One direct call is allowed where _txt is defined. An entry for the file replaces that
        // number rather than adding to it.
        int allowed = defines_txt(text) ? 1 : 0;
        bool listed = false;
        for (const TextAusnahme& a : TEXT_AUSNAHMEN)
            if (a.file == name) {
                allowed = a.calls;
                listed = true;
            }
        // With n = 3 and allowed = 1 the message says 2 of 3. Fewer calls than a listed file may
        // have print only a note, not a failure.
        if (n > allowed) {
            open.push_back(strf("%s (%d von %d ungemessen)", name.c_str(), n - allowed, n));
        } else if (listed && n < allowed) {
            c.out << strf("  [i] Text: %s hat nur noch %d von %d erlaubten ", name.c_str(), n, allowed)
                  << "ungemessenen Aufrufen — Zahl in TEXT_AUSNAHMEN senken\n";
        }
    }
    // No call at all means the search no longer finds what it looks for; this fails instead of
    // passing with nothing open.
    if (files == 0 || calls == 0) {
        _check(c, strf("Text: Wächter BLIND — %d Dateien, %d Aufrufe gefunden", files, calls), false);
        return;
    }
    _check(c,
           strf("Text: jeder Aufruf im Spiel läuft durch die Messung (%d Dateien, %d Aufrufe)%s", files, calls,
                open.empty() ? "" : (" — offen: " + join(open)).c_str()),
           open.empty());
}

// Collects the string literals of each call, split at the first argument's end. Only calls with a
// second argument yield an entry, and only the first call on a line is read.
std::vector<ToastCall> toast_calls(std::string_view source) {
    std::vector<std::string> lines;
    {
        std::istringstream in{std::string(source)};
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    // The routine's own definition ("void HudScript::_add_toast(").
    static const std::regex definition(R"((^|\s)void\s+([\w:]+::)?_add_toast\()");
    std::vector<ToastCall> calls;
    const std::string head = "_add_toast(";
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t at = line.find(head);
        if (at == std::string::npos) continue;
        const size_t lead = line.find_first_not_of(" \t");
        if (lead != std::string::npos && (line.compare(lead, 2, "//") == 0 || line.compare(lead, 1, "*") == 0 ||
                                          line.compare(lead, 2, "/*") == 0))
            continue;
        if (std::regex_search(line, definition)) continue;
        // The call text: this line and at most four more, up to the line
        // after which the parentheses are balanced.
        std::string text;
        // The count starts at the line's beginning, so parentheses before the call take part too.
        // _add_toast(tr("A"), leaves depth 1 at the line end, and the next line is added.
        int depth = 0;
        bool in_literal = false;
        for (size_t k = i; k < lines.size() && k <= i + 4; ++k) {
            const std::string& l = lines[k];
            for (size_t j = 0; j < l.size(); ++j) {
                const char ch = l[j];
                // Skips the escaped character, so an escaped quote does not end the literal.
                if (ch == '\\') {
                    ++j;
                    continue;
                }
                if (ch == '"') in_literal = !in_literal;
                if (in_literal) continue;
                if (ch == '(') ++depth;
                if (ch == ')') --depth;
            }
            text += l;
            text += '\n';
            if (depth <= 0) break;
        }
        // The arguments after the call's head; the first ends at the first
        // comma outside literals and nested parentheses.
        const size_t args = text.find(head) + head.size();
        size_t comma = std::string::npos;
        // Starts inside the call's own parenthesis: in _add_toast(tr("A", 1), "B") the comma after
        // "A" lies at nest 1 and is passed over, the next one splits the call.
        int nest = 0;
        bool lit = false;
        size_t end = text.size();
        for (size_t j = args; j < text.size(); ++j) {
            const char ch = text[j];
            if (ch == '\\') {
                ++j;
                continue;
            }
            if (ch == '"') lit = !lit;
            if (lit) continue;
            if (ch == '(' || ch == '{' || ch == '[') ++nest;
            if (ch == ')' || ch == '}' || ch == ']') {
                // A closing bracket at nest 0 is the call's own, so the rest of the line does not
                // count as arguments.
                if (nest == 0) {
                    end = j;
                    break;
                }
                --nest;
            }
            if (ch == ',' && nest == 0 && comma == std::string::npos) comma = j;
        }
        if (comma == std::string::npos || comma > end) continue;
        // Takes out each literal that is not empty, so both branches of a conditional are found. A
        // backslash is dropped and the character after it kept.
        const auto literals = [](std::string_view part) {
            std::vector<std::string> out;
            for (size_t j = 0; j < part.size(); ++j) {
                if (part[j] != '"') continue;
                std::string lit_text;
                size_t k = j + 1;
                for (; k < part.size() && part[k] != '"'; ++k) {
                    if (part[k] == '\\' && k + 1 < part.size()) {
                        lit_text += part[++k];
                        continue;
                    }
                    lit_text += part[k];
                }
                if (!lit_text.empty()) out.push_back(lit_text);
                // Moves to the closing quote, which the loop step then passes; otherwise it would
                // open a new literal.
                j = k;
            }
            return out;
        };
        calls.push_back({literals(std::string_view(text).substr(args, comma - args)),
                         literals(std::string_view(text).substr(comma + 1, end - comma - 1))});
    }
    return calls;
}

void _check_toast_quellen_fit(ToolContext& c, const ToastSources& s) {
    _check(c, strf("Meldeband: Zieltexte gefunden (%d Namen, %d Hinweise)", s.goal_names, static_cast<int>(s.goal_hints.size())),
           s.goal_names > 0 && !s.goal_hints.empty());
    std::vector<std::string> left_keys;
    std::vector<std::string> right_keys;
    if (s.calls) {
        for (const ToastCall& call : *s.calls) {
            for (const std::string& k : call.left) add_once(left_keys, k);
            for (const std::string& k : call.right) add_once(right_keys, k);
        }
    }
    // Goal hints share the right side with the second arguments of the calls; add_once keeps a
    // text found in both from being measured twice.
    for (const std::string& h : s.goal_hints) add_once(right_keys, h);
    const int languages = static_cast<int>(s.languages.size());

    // Without call literals only the names and hints are measured, as the catalogue gives them,
    // with placeholders unfilled.
    if (!s.calls) {
        // A packaged build: the loaded catalogues' texts of the name set and
        // the right keys, measured.
        int measured = 0;
        int skipped = 0;
        std::vector<std::string> wide;
        for (const std::string& lang : s.languages) {
            std::string widest_name;
            std::string widest_right;
            double wn = -1;
            double wr = -1;
            const auto take = [&](const std::vector<std::string>& keys, std::string& widest, double& w) {
                for (const std::string& k : keys) {
                    const std::string t = s.translate(lang, k);
                    // An empty translation fails the check below through skipped. With 4 names, 2
                    // hints and 3 languages all found, measured is 18.
                    if (t.empty()) {
                        ++skipped;
                        continue;
                    }
                    ++measured;
                    if (const double tw = s.measure(t, 14); tw > w) {
                        w = tw;
                        widest = t;
                    }
                }
            };
            take(s.names, widest_name, wn);
            take(right_keys, widest_right, wr);
            // Only the widest name and the widest right text are paired, one band per language.
            const double need = s.band_width(widest_name, widest_right);
            if (widest_name.empty() || widest_right.empty() || need > s.room)
                wide.push_back(strf("%s %.0f>%.0f px „%s · %s“", lang.c_str(), need, s.room,
                                    utf8_prefix(widest_name, 24).c_str(), utf8_prefix(widest_right, 30).c_str()));
        }
        _check(c,
               strf("Meldeband (Bau): %d Texte in %d Sprachen mit echter Pixelbreite gemessen, %d ausgelassen%s", measured,
                    languages, skipped, wide.empty() ? "" : (" — zu breit: " + join(wide, " | ")).c_str()),
               measured > 0 && skipped == 0 && wide.empty());
        return;
    }

    const int calls = static_cast<int>(s.calls->size());
    // An empty list here would shrink the search to little or nothing, so it fails before the
    // loops.
    if (calls == 0 || s.names.empty() || right_keys.empty() || languages == 0) {
        _check(c,
               strf("Meldeband: Suchraum BLIND (%d Aufrufe, %d Namen, %d Hinweise, %d Sprachen, %d Kombinationen)", calls,
                    static_cast<int>(s.names.size()), static_cast<int>(right_keys.size()), languages, 0),
               false);
        return;
    }
    int combinations = 0;
    std::vector<std::string> wide;
    for (const std::string& lang : s.languages) {
        // Here the key itself is used when the translation is empty, unlike in the branch above,
        // which counts it as skipped.
        const auto shown = [&](const std::string& key) {
            std::string t = s.translate(lang, key);
            return t.empty() ? key : t;
        };
        const auto widest = [&](const std::vector<std::string>& keys) {
            std::string best;
            double w = -1;
            for (const std::string& k : keys) {
                const std::string t = shown(k);
                if (const double tw = s.measure(t, 14); tw > w) {
                    w = tw;
                    best = t;
                }
            }
            return best;
        };
        const std::string longest_name = widest(s.names);
        const std::string longest_grade = widest(s.grades);
        std::vector<std::string> lefts;
        for (const std::string& n : s.names) add_once(lefts, shown(n));
        for (const std::string& k : left_keys) {
            // Fills the number placeholders with a wide value and turns doubled percent signs into
            // one: "%d%%" becomes "999999999%".
            std::string t = replace_all(replace_all(shown(k), "%d", "999999999"), "%%", "%");
            // The first %s takes the widest name and those after it the widest grade, so "%s: %s"
            // becomes name, colon, grade.
            t = replace_first(t, "%s", longest_name);
            t = replace_all(t, "%s", longest_grade);
            add_once(lefts, t);
        }
        std::vector<std::string> rights;
        for (const std::string& k : right_keys) {
            std::string t = replace_all(replace_all(shown(k), "%d", "999999999"), "%%", "%");
            add_once(rights, replace_all(t, "%s", longest_name));
        }
        for (const std::string& l : lefts) {
            for (const std::string& r : rights) {
                // 10 left and 5 right texts add 50 pairs for a language; repeats were removed
                // before.
                ++combinations;
                if (const double need = s.band_width(l, r); need > s.room)
                    wide.push_back(strf("%s %.0f>%.0f px „%s · %s“", lang.c_str(), need, s.room, l.c_str(), r.c_str()));
            }
        }
    }
    // The minimum width holds without regard to the texts, so it is compared once and is not a
    // combination.
    if (s.min_width > s.room) wide.push_back(strf("Mindestbreite %.0f>%.0f px", s.min_width, s.room));
    _check(c,
           strf("Meldeband: %d Kombinationen aus %d Aufrufen, %d Namen, %d Hinweisen und %d Sprachen passen in %.0f px%s",
                combinations, calls, static_cast<int>(s.names.size()), static_cast<int>(right_keys.size()), languages,
                s.room, wide.empty() ? "" : (" — zu breit: " + join(wide, " | ")).c_str()),
           wide.empty());
}

}  // namespace qv::tools
