/*
 * Scans the C++ sources, the text table and the loaded catalogues, and reports the findings as
 * checks on the tool context. The scans work on plain text: comments are stripped, a pattern finds
 * the calls, and the literal behind each opening quote is read out. The checks then look those
 * texts up in the table or the catalogues. Several of them also demand that something was found at
 * all, because an empty list has no missing entries and would pass. Whatever needs the source tree
 * is left out when no tree is given.
 */
#include "tools/translation_checks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <system_error>

#include "services/translations.h"
#include "tools/check_harness.h"
#include "tools/source_scan.h"
#include "tools/tool_dispatch.h"
#include "tools/tool_text.h"

namespace qv::tools {

namespace fs = std::filesystem;

namespace {

// Binary mode leaves "\r\n" as it is, which is why trim also cuts '\r'. A file that cannot be
// opened gives nullopt, an empty one an empty string.
std::optional<std::string> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// There is one element more than there are line breaks: "a\nb\n" gives "a", "b" and an empty last
// one, and an empty text gives one empty line. de_pruefliste counts with these elements.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

std::string trim(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

// A linear search instead of a set keeps the order in which the items were first met, the order
// they are reported in.
void add_once(std::vector<std::string>& list, const std::string& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// The literal's text from just after its opening quote: up to the first
// unescaped quote, escapes resolved.
std::string literal_from(std::string_view s, size_t pos) {
    std::string out;
    for (size_t i = pos; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch == '"') break;
        // The character after a backslash is consumed together with it, so an escaped quote
        // becomes part of the text and does not end it.
        if (ch == '\\' && i + 1 < s.size()) {
            const char e = s[++i];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                default: out += e; break;
            }
            continue;
        }
        out += ch;
    }
    return out;
}

}  // namespace

// Tracks whether the position is inside a literal, so the slashes in "a//b" do not cut the line.
// The state starts afresh with each call: the line is taken to begin outside any literal.
std::string cut_line_comment(std::string_view line) {
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (quote != 0) {
            if (ch == '\\') {
                // Skips the escaped character; otherwise the quote in \" would close the literal.
                ++i;
            } else if (ch == quote) {
                quote = 0;
            }
            continue;
        }
        if (ch == '"' || ch == '\'') {
            // A digit separator (1'000) is no character literal.
            if (ch == '\'' && i > 0 && std::isalnum(static_cast<unsigned char>(line[i - 1]))) continue;
            quote = ch;
            continue;
        }
        if (ch == '/' && i + 1 < line.size() && line[i + 1] == '/') return std::string(line.substr(0, i));
    }
    return std::string(line);
}

// A single pass with two states, inside a block comment or inside a literal. Literals are copied
// unchanged, since the scans read their texts from the result, and comment marks inside them count
// as text. Line breaks survive, so the result can still be split into the source's lines.
std::string strip_comments(std::string_view source) {
    // Block comments first (outside literals), keeping the line breaks.
    std::string text;
    text.reserve(source.size());
    char quote = 0;
    bool block = false;
    for (size_t i = 0; i < source.size(); ++i) {
        const char ch = source[i];
        if (block) {
            if (ch == '*' && i + 1 < source.size() && source[i + 1] == '/') {
                block = false;
                ++i;
            } else if (ch == '\n') {
                text += '\n';
            }
            continue;
        }
        if (quote != 0) {
            text += ch;
            if (ch == '\\' && i + 1 < source.size()) {
                // Copied along with its backslash and not looked at, so an escaped quote leaves
                // the literal open.
                text += source[++i];
            } else if (ch == quote || ch == '\n') {
                // A line break also ends the literal, so a stray quote affects no more than the
                // rest of its line.
                quote = 0;
            }
            continue;
        }
        if (ch == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            // A line comment runs to the line's end.
            const size_t end = source.find('\n', i);
            if (end == std::string_view::npos) break;
            // One before the line break, because the loop's ++i then lands on the break and copies
            // it.
            i = end - 1;
            continue;
        }
        if (ch == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            block = true;
            ++i;
            continue;
        }
        // As in cut_line_comment, an apostrophe right after a letter or digit (1'000) opens no
        // literal.
        if (ch == '"' || (ch == '\'' && !(i > 0 && std::isalnum(static_cast<unsigned char>(source[i - 1])))))
            quote = ch;
        text += ch;
    }
    return text;
}

std::vector<std::string> chronicle_messages(std::string_view core_source) {
    // Stripped first, so that a call inside a comment is not collected.
    const std::string text = strip_comments(core_source);
    std::vector<std::string> out;
    // The chronicle call with a literal first argument: the name note, its
    // opening parenthesis and a quote, after a member access or at a word
    // start.
    static const std::regex call(R"((^|[^A-Za-z0-9_])note\(\s*")");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
        // The match ends with the opening quote, so its end is the first character of the text: in
        // core.note("Sieg") the match starts at 4 and is 7 long, and 11 is the S.
        const size_t at = static_cast<size_t>(it->position(0) + it->length(0));
        std::string m = literal_from(text, at);
        if (!m.empty()) out.push_back(std::move(m));
    }
    return out;
}

namespace {

// A format with no word of its own ("%s %d/%d"): nothing to translate.
bool has_words(std::string_view text) {
    // Placeholders are removed before letters are looked for, as their own letters would count as
    // words: "%s %d/%d" leaves " /", while "%d Gold" leaves " Gold".
    static const std::regex placeholder(R"(%(%|\.?[0-9]*[dsif]))");
    const std::string rest = std::regex_replace(std::string(text), placeholder, "");
    // The cast matters: std::isalpha is undefined for negative values, which the bytes of UTF-8
    // umlauts are where char is signed.
    return std::any_of(rest.begin(), rest.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); });
}

}  // namespace

std::vector<std::string> translated_literals(std::string_view source) {
    const std::string text = strip_comments(source);
    std::vector<std::string> out;
    // The group in front demands a line start or a character that cannot belong to a name, so
    // str("...") is not taken for tr("...").
    static const std::regex call(R"((^|[^A-Za-z0-9_])(tr|tr_fill|qtr_fill)\(\s*")");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
        const size_t at = static_cast<size_t>(it->position(0) + it->length(0));
        std::string m = literal_from(text, at);
        if (has_words(m)) out.push_back(std::move(m));
    }
    return out;
}

// Takes the keys from the last 13 elements of the table, never from the heading in element 0. With
// 101 elements it reads 88 to 100; if the table ends in a line break, the last of these is empty
// and 12 rows remain.
std::vector<std::string> de_pruefliste(std::string_view table) {
    const std::vector<std::string> elements = split_lines(table);
    const size_t count = elements.size();
    // The comparison comes before the subtraction because size_t would wrap around for a table of
    // fewer than 13 elements.
    const size_t from = std::max<size_t>(1, count > 13 ? count - 13 : 0);
    std::vector<std::string> keys;
    for (size_t i = from; i < count; ++i) {
        const std::string e = trim(elements[i]);
        // Only rows that start with a quoted, non-empty key count: "Sieg","Victory" gives Sieg.
        if (e.empty() || e[0] != '"') continue;
        const size_t close = e.find('"', 1);
        if (close == std::string::npos || close == 1) continue;
        keys.push_back(e.substr(1, close - 1));
    }
    return keys;
}

// Gives each repeated key once, however often it recurs, or nullopt when the table cannot be split
// into records. The keys a, b, a give the list {a} and a distinct count of 2. The count is written
// only on success, so the caller has to set a starting value.
std::optional<std::vector<std::string>> duplicate_keys(std::string_view table, int* distinct) {
    const auto recs = services::Translations::records(table, nullptr);
    if (!recs) return std::nullopt;
    std::set<std::string> seen;
    std::vector<std::string> dups;
    // Record 0 is the heading.
    for (size_t i = 1; i < recs->size(); ++i) {
        const std::vector<std::string>& r = (*recs)[i];
        if (r.size() < 2 || r[0].empty()) continue;
        if (!seen.insert(r[0]).second) add_once(dups, r[0]);
    }
    if (distinct) *distinct = static_cast<int>(seen.size());
    return dups;
}

std::vector<fs::path> script_files(const fs::path& tree) {
    std::vector<fs::path> files;
    // With an error code the walk does not throw when a folder is missing or unreadable: a tree
    // without src gives an empty list, and a failed step onwards ends the walk with the files
    // found so far.
    std::error_code ec;
    fs::recursive_directory_iterator it(tree / "src", ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (it->is_directory(ec)) {
            // Hidden folders are not entered.
            if (p.filename().string().starts_with(".")) it.disable_recursion_pending();
            continue;
        }
        if (p.extension() == ".cpp" || p.extension() == ".h") files.push_back(p);
    }
    // The order of a directory walk is unspecified; sorting gives the same report on each run.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> grouping_routines(const fs::path& tree, int* files) {
    // A separator wherever the digits still to come are a multiple of three:
    // a parenthesised count followed by "% 3 == 0". Written in two pieces so
    // that this file does not match itself.
    static const std::regex test(std::string(R"(\)\s*%\s*3)") + R"(\s*==\s*0)");
    std::vector<std::string> found;
    int n = 0;
    for (const fs::path& p : script_files(tree)) {
        const std::optional<std::string> text = read_file(p);
        if (!text) continue;
        // Counts the files that were really read, so the caller can tell "nothing found" from
        // "nothing read".
        ++n;
        // Comments go before the split, as a block comment may span lines. A file is entered once
        // for each matching line, so two routines in one file count as two.
        for (const std::string& line : split_lines(strip_comments(*text)))
            if (std::regex_search(line, test)) found.push_back(p.filename().string());
    }
    if (files) *files = n;
    return found;
}

void _check_chronik_texte(ToolContext& c, const services::Translations& catalogue, const std::optional<fs::path>& tree) {
    if (!tree) return;
    const std::string core = source_text(*tree, "core").value_or("");
    _check(c, strf("Chronik: der Kern ist lesbar (%d Zeichen)", static_cast<int>(core.size())), core.size() > 1000);
    // Too short a text has already failed the check above; stopping here keeps the later checks
    // from judging a nearly empty source.
    if (core.size() <= 1000) return;
    const std::string table = read_file(*tree / "data" / "i18n.csv").value_or("");
    _check(c, strf("Chronik: die Texttabelle ist lesbar (%d Zeichen)", static_cast<int>(table.size())),
           table.size() > 1000);
    if (table.size() <= 1000) return;

    const std::vector<std::string> messages = chronicle_messages(core);
    std::vector<std::string> missing;
    // A search through the raw table: a message counts as present wherever its text occurs, not
    // just as a whole key.
    for (const std::string& m : messages)
        if (table.find(m) == std::string::npos) add_once(missing, m);
    // The scan must have found messages; with none, the list of missing ones would be empty too.
    _check(c,
           strf("Chronik: alle %d Meldungen stehen in i18n.csv%s", static_cast<int>(messages.size()),
                offenders("fehlt", missing).c_str()),
           !messages.empty() && missing.empty());

    int texts = 0;
    std::vector<std::string> absent;
    for (const char* source : {"hud", "roster_window", "inventory_window", "map_window", "arena_view", "main"}) {
        // An unreadable source contributes no texts; the minimum of more than 20 below notices
        // when too little was scanned.
        for (const std::string& t : translated_literals(source_text(*tree, source).value_or(""))) {
            ++texts;
            if (table.find(t) == std::string::npos) add_once(absent, t);
        }
    }
    _check(c, strf("Oberflaeche: alle %d tr()-Texte stehen in i18n.csv%s", texts, offenders("fehlt", absent).c_str()),
           texts > 20 && absent.empty());
    _pruefe_uebersetzung(c, catalogue, table);
}

void _pruefe_uebersetzung(ToolContext& c, const services::Translations& catalogue, std::string_view table) {
    std::vector<std::string> keys;
    // Without a table there are no rows to pick keys from, so the built-in sample stands in.
    if (table.empty())
        keys.assign(std::begin(DE_STICHPROBE), std::end(DE_STICHPROBE));
    else
        keys = de_pruefliste(table);
    for (const char* language : {"de", "en"}) {
        const bool loaded = catalogue.has_catalogue(language);
        _check(c, strf("Uebersetzung %s: laedt", language), loaded);
        // Without its catalogue each key would be reported missing, which the failed check above
        // already covers.
        if (!loaded) continue;
        std::vector<std::string> missing;
        for (const std::string& k : keys)
            if (catalogue.message(language, k).empty()) missing.push_back(k);
        _check(c,
               strf("Uebersetzung %s: %d Texte im kompilierten Stand%s", language, static_cast<int>(keys.size()),
                    offenders("fehlen", missing).c_str()),
               !keys.empty() && missing.empty());
    }
}

void _check_chronik_uebersetzt(ToolContext& c, const services::Translations& catalogue,
                               const std::optional<std::string>& table) {
    std::vector<std::string> missing;
    for (const std::string& language : catalogue.loaded_languages()) {
        // Languages whose name starts with "en" are left out, since below a message that equals
        // its key counts as untranslated.
        if (language.starts_with("en") || !catalogue.has_catalogue(language)) continue;
        for (const char* key : CHRONIK_SCHLUESSEL) {
            const std::string m = catalogue.message(language, key);
            if (m.empty() || m == key) missing.push_back(language + "/" + key);
        }
    }
    _check(c, "Chronik: Satz und Argumente sind übersetzt" + offenders("fehlt", missing), missing.empty());

    // Without the raw table duplicates cannot be looked for; the check then asks for at least two
    // loaded languages instead.
    if (!table) {
        const std::vector<std::string>& langs = catalogue.loaded_languages();
        _check(c,
               strf("Übersetzung: im Build geladen statt Rohdatei geprüft (%d Sprachen: %s)",
                    static_cast<int>(langs.size()), join(langs).c_str()),
               langs.size() >= 2);
        return;
    }
    int distinct = 0;
    const std::optional<std::vector<std::string>> dups = duplicate_keys(*table, &distinct);
    // An unreadable table is a failure of its own; dups must not be dereferenced after this.
    if (!dups) {
        _check(c, "Übersetzung: keine doppelten Schlüssel (0 geprüft) — unlesbar", false);
        return;
    }
    _check(c, strf("Übersetzung: keine doppelten Schlüssel (%d geprüft)%s", distinct, offenders("doppelt", *dups).c_str()),
           dups->empty());
}

void _check_zahlen_einheitlich(ToolContext& c, const NumberTexts& n, const std::optional<fs::path>& tree) {
    // The language is state behind n that outlives this check, so it is remembered and put back
    // before the first result is reported.
    const std::string before = n.language();
    n.set_language("de");
    const std::string de = n.tausender(1234567, "");
    n.set_language("en");
    const std::string en = n.tausender(1234567, "");
    n.set_language(before);
    _check(c, strf("Zahlen: deutsch mit Punkt (%s)", de.c_str()), de == "1.234.567");
    _check(c, strf("Zahlen: englisch mit Komma (%s)", en.c_str()), en == "1,234,567");
    // This call and the next pass a separator, so the expected text is the same in whichever
    // language was restored.
    const std::string fixed = n.tausender(1234567, ",");
    _check(c, strf("Zahlen: fester Trenner für Werkzeugtabellen (%s)", fixed.c_str()), fixed == "1,234,567");
    const std::string negative = n.tausender(-45678, ",");
    _check(c, strf("Zahlen: negativ behält das Vorzeichen (%s)", negative.c_str()), negative == "-45,678");
    if (!tree) return;
    int files = 0;
    const std::vector<std::string> found = grouping_routines(*tree, &files);
    // Reported apart, so that an unread tree does not look like a tree without the routine.
    if (files == 0) {
        _check(c, "Zahlen: BLIND — keine Quelldatei gefunden", false);
        return;
    }
    // No match fails just as two do: it would mean that the pattern no longer recognises the one
    // routine.
    _check(c,
           strf("Zahlen: genau eine Fassung im Quellbaum (%d Dateien, gefunden in: %s)", files,
                found.empty() ? "keiner" : join(found).c_str()),
           found.size() == 1);
}

void _check_prozent_luegt_nicht(ToolContext& c, const NumberTexts& n) {
    struct Case {
        double share;
        const char* expected;
    };
    // The share is cut, not rounded: 0.99923 is 99.923 % and must show 99%, and 0.005 must show
    // 0%. Only a full 1.0 reaches 100%, and 1.5 is held there.
    static constexpr Case cases[] = {{0.0, "0%"},      {0.005, "0%"},      {0.5, "50%"},    {0.99, "99%"},
                                     {0.99923, "99%"}, {0.9999999, "99%"}, {1.0, "100%"},   {1.5, "100%"}};
    std::vector<std::string> wrong;
    for (const Case& k : cases) {
        const std::string got = n.prozent(k.share);
        // Seven decimals, because with six 0.9999999 would be printed as 1.000000.
        if (got != k.expected) wrong.push_back(strf("%.7f → %s statt %s", k.share, got.c_str(), k.expected));
    }
    const std::string list = wrong.empty() ? std::string() : " — " + join(wrong);
    _check(c, strf("Prozent: 100 %% erst bei 100 %% (%d Fälle)%s", static_cast<int>(std::size(cases)), list.c_str()),
           wrong.empty());
}

}  // namespace qv::tools
