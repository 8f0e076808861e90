// The German catalogue covers the game: every text the code hands to the
// catalogue as a literal (tr, tr_fill, qtr_fill, vtr, vtrf), marks as a
// catalogue key for a later lookup (tr_key: label and event tables, the
// champions' title forms, singular forms) or writes into the journal, whose
// lines are translated when shown (note), and every text of
// the packaged data that the game shows (hero names and lines, classes,
// leagues, foes, achievements, powers, grades, titles, track names) has a
// German line in data/i18n.csv.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "packaged_data.h"
#include "services/translations.h"
#include "sim/sim_core.h"

namespace qv::datatest {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::string, std::less<>>& german_rows() {
    static const auto rows = [] {
        const auto text = read_file(data_dir() / "i18n.csv");
        std::string error;
        auto parsed = text ? services::Translations::parse(*text, &error) : std::nullopt;
        EXPECT_TRUE(parsed.has_value()) << error;
        return parsed ? parsed->german : std::map<std::string, std::string, std::less<>>{};
    }();
    return rows;
}

bool ident(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A text with words in it once its format specifiers are left out ("%s dmg"
// has, "%.1f → %.1f" has not: it reads the same in every language).
bool has_words(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            ++i;
            while (i < text.size() && std::string_view("0123456789.+-#lz").find(text[i]) != std::string_view::npos) ++i;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(text[i]))) return true;
    }
    return false;
}

// One C++ string literal at `i` (after optional spaces and line breaks);
// appends its text and moves `i` past it. False when none starts there.
bool read_literal(const std::string& s, std::size_t& i, std::string& out) {
    std::size_t j = i;
    while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j + 2 < s.size() && s.compare(j, 2, "u8") == 0 && s[j + 2] == '"') j += 2;
    if (j >= s.size() || s[j] != '"') return false;
    for (++j; j < s.size() && s[j] != '"'; ++j) {
        if (s[j] != '\\' || j + 1 >= s.size()) {
            out += s[j];
            continue;
        }
        const char e = s[++j];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
    i = j + 1;
    return true;
}

// Text constants of a source text: `constexpr const char* NAME = "text";`
// or `const char* const NAME = "text";`.
using Constants = std::map<std::string, std::string>;
void collect_constants(const std::string& s, Constants& out) {
    for (const std::string mark : {"constexpr const char* ", "const char* const "})
    for (std::size_t at = s.find(mark); at != std::string::npos; at = s.find(mark, at + 1)) {
        std::size_t i = at + mark.size();
        std::size_t end = i;
        while (end < s.size() && ident(s[end])) ++end;
        const std::string name = s.substr(i, end - i);
        i = end;
        while (i < s.size() && s[i] == ' ') ++i;
        if (name.empty() || i >= s.size() || s[i] != '=') continue;
        ++i;
        std::string text;
        if (read_literal(s, i, text)) out.emplace(name, text);
    }
}

// The literal first arguments of the catalogue calls in one source text; a
// first argument that names a text constant (`FOOTER`, `Window::FOOTER`)
// stands for its text.
std::vector<std::string> catalogue_literals(const std::string& s, const Constants& constants = {}) {
    static const std::vector<std::string> CALLS = {"tr", "tr_fill", "qtr_fill", "vtr", "vtrf", "tr_key", "note"};
    std::vector<std::string> found;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!ident(s[i]) || (i > 0 && ident(s[i - 1]))) continue;
        std::size_t end = i;
        while (end < s.size() && ident(s[end])) ++end;
        const std::string name = s.substr(i, end - i);
        i = end - 1;
        if (end >= s.size() || s[end] != '(' ||
            std::find(CALLS.begin(), CALLS.end(), name) == CALLS.end())
            continue;
        std::size_t at = end + 1;
        std::string text;
        bool any = false;
        while (read_literal(s, at, text)) any = true;  // adjacent literals join
        // Journal lines (`note`) are literals only: a window's own note()
        // helpers take colours and sizes.
        if (!any && name != "note") {
            // A (qualified) upper-case name that closes or ends the argument.
            while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
            std::size_t name_end = at;
            while (name_end < s.size() && (ident(s[name_end]) || s[name_end] == ':')) ++name_end;
            std::string qualified = s.substr(at, name_end - at);
            const std::size_t cut = qualified.rfind("::");
            const std::string last = cut == std::string::npos ? qualified : qualified.substr(cut + 2);
            std::size_t after = name_end;
            while (after < s.size() && std::isspace(static_cast<unsigned char>(s[after]))) ++after;
            const bool whole_argument = after < s.size() && (s[after] == ')' || s[after] == ',');
            const bool upper = !last.empty() && std::all_of(last.begin(), last.end(), [](char c) {
                return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
            });
            const auto it = upper && whole_argument ? constants.find(last) : constants.end();
            if (it != constants.end()) {
                text = it->second;
                any = true;
            }
        }
        if (any && has_words(text)) found.push_back(text);
    }
    return found;
}

std::vector<fs::path> source_files() {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(QV_SOURCE_DIR) / "src")) {
        const auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Texts the packaged data shows, by file and slash path ("*" walks every
// entry of a list or record).
struct DataTexts {
    const char* file;
    const char* path;
};
constexpr DataTexts DATA_TEXTS[] = {
    {"heroes.json", "heroes/*/name"},
    {"heroes.json", "heroes/*/flavour"},
    {"heroes.json", "heroes/*/favours_building"},
    {"dlc/tides_of_ise.json", "heroes/*/name"},
    {"dlc/tides_of_ise.json", "heroes/*/flavour"},
    {"classes.json", "*/name"},
    {"leagues.json", "leagues/*/name"},
    {"leagues.json", "leagues/*/boss_name"},
    {"leagues.json", "foe_archetypes/*/name"},
    {"achievements.json", "achievements/*/name"},
    {"achievements.json", "achievements/*/hint"},
    {"musik.json", "tracks/*/title"},
    {"balance.json", "hero/titles/*/*"},
    {"balance.json", "honor/titles/*"},
    {"balance.json", "power/attacks/*/name"},
    {"balance.json", "power/attacks/*/hint"},
    {"balance.json", "power/skill_tiers/*/name"},
    {"balance.json", "fighter_upgrades/paths/*/name"},
    {"balance.json", "equipment/materials/*"},
    {"balance.json", "inventory/grades/*/name"},
};

void collect(const Json& node, std::string_view path, std::vector<std::string>& out) {
    if (path.empty()) {
        if (node.is_string()) out.push_back(node.get<std::string>());
        return;
    }
    const std::size_t cut = path.find('/');
    const std::string_view step = path.substr(0, cut);
    const std::string_view rest = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
    if (step == "*") {
        if (node.is_array() || node.is_object())
            for (const Json& child : node) collect(child, rest, out);
        return;
    }
    if (node.is_object() && node.contains(std::string(step))) collect(node.at(std::string(step)), rest, out);
}

TEST(CatalogueCoverage, TheScannerFindsJoinedLiteralsAndSkipsOtherCalls) {
    const auto found = catalogue_literals(
        "x = tr(\"Wave %d\"); y = Texts::tr_fill(\"A \"\n  \"b\\n\", {}); atr(\"no\"); tr(name); vtr( \"UP\");");
    EXPECT_EQ(found, (std::vector<std::string>{"Wave %d", "A b\n", "UP"}));
    EXPECT_TRUE(catalogue_literals("tr(\"%.1f → %.1f\"); tr(\"%d / %d\");").empty());
    EXPECT_EQ(catalogue_literals("tr(\"%s dmg\");"), (std::vector<std::string>{"%s dmg"}));
    // A constant passed by name stands for its text; other names do not.
    Constants constants;
    collect_constants("static constexpr const char* FOOTER = \"The bench waits\";\n"
                      "constexpr const char* KEY=\"a/b\";", constants);
    EXPECT_EQ(constants, (Constants{{"FOOTER", "The bench waits"}, {"KEY", "a/b"}}));
    EXPECT_EQ(catalogue_literals("tr(FOOTER); tr(Starter::FOOTER, x); tr(FOOTER + s); tr(footer);", constants),
              (std::vector<std::string>{"The bench waits", "The bench waits"}));
    EXPECT_EQ(catalogue_literals("{\"iai\", tr_key(\"Slash\")}; note(\"Boss dropped %s gems\", a);"),
              (std::vector<std::string>{"Slash", "Boss dropped %s gems"}));
}

// The champions of a league are shown as "<league> Vanguard/Champion/Warden"
// (the game composes the name): each league name and each title form needs
// its line, or the stage's banner stays English.
TEST(CatalogueCoverage, EveryChampionNameCanBeTranslated) {
    const auto& rows = german_rows();
    std::vector<std::string> leagues;
    collect(data_file("leagues.json"), "leagues/*/name", leagues);
    ASSERT_FALSE(leagues.empty());
    for (const std::string& l : leagues) EXPECT_TRUE(rows.count(l)) << l;
    for (const char* form : {"%s Vanguard", "%s Champion", "%s Warden"}) {
        const auto it = rows.find(std::string_view(form));
        ASSERT_NE(it, rows.end()) << form;
        EXPECT_NE(it->second.find("%s"), std::string::npos) << form;
    }
    const auto text = read_file(fs::path(QV_SOURCE_DIR) / "src/sim/waves.cpp");
    ASSERT_TRUE(text.has_value());
    for (const char* title : {"\"Vanguard\"", "\"Champion\"", "\"Warden\""})
        EXPECT_NE(text->find(title), std::string::npos) << "the game no longer names its champions " << title;
}

TEST(CatalogueCoverage, EveryTextTheCodeTranslatesHasAGermanLine) {
    const auto& rows = german_rows();
    ASSERT_FALSE(rows.empty());
    std::set<std::string> missing;
    // A name means its own file's constant, else the one constant of that
    // name in the tree (a name defined with two texts is left out).
    std::map<std::string, std::set<std::string>> everywhere;
    for (const fs::path& file : source_files()) {
        Constants here;
        if (const auto text = read_file(file)) collect_constants(*text, here);
        for (const auto& [name, value] : here) everywhere[name].insert(value);
    }
    Constants unique;
    for (const auto& [name, values] : everywhere)
        if (values.size() == 1) unique.emplace(name, *values.begin());
    for (const fs::path& file : source_files()) {
        const auto text = read_file(file);
        ASSERT_TRUE(text.has_value()) << file;
        Constants constants;
        collect_constants(*text, constants);
        constants.insert(unique.begin(), unique.end());  // the file's own stay
        for (const std::string& key : catalogue_literals(*text, constants))
            if (!rows.count(key)) missing.insert(fs::relative(file, QV_SOURCE_DIR).string() + ": " + key);
    }
    std::string list;
    for (const std::string& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << missing.size() << " texts without a German line:" << list;
}

TEST(CatalogueCoverage, EveryShownDataTextHasAGermanLine) {
    const auto& rows = german_rows();
    std::set<std::string> missing;
    for (const DataTexts& d : DATA_TEXTS) {
        std::vector<std::string> texts;
        collect(data_file(d.file), d.path, texts);
        EXPECT_FALSE(texts.empty()) << d.file << " " << d.path;
        for (const std::string& t : texts)
            if (!t.empty() && !rows.count(t)) missing.insert(std::string(d.file) + " " + d.path + ": " + t);
    }
    std::string list;
    for (const std::string& m : missing) list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << missing.size() << " data texts without a German line:" << list;
}

// A piece's name is composed at run time from its grade and base name; in
// German the grade takes the ending of the noun's gender, so every German base
// name needs its gender and every German grade its stem in the grammar file.
TEST(CatalogueCoverage, EveryGermanPieceNameHasItsGrammar) {
    const auto text = read_file(data_dir() / "i18n_grammar.csv");
    ASSERT_TRUE(text.has_value());
    std::string error;
    const auto grammar = services::Translations::parse_grammar(*text, &error);
    ASSERT_TRUE(grammar.has_value()) << error;
    const auto& rows = german_rows();
    // The base names the windows show: each kind capitalised, and "Charm",
    // the card's and the stage's word for the Ki piece.
    std::vector<std::string> bases{"Charm"};
    for (std::string_view kind : sim::SimCore::ARTEN) {
        std::string word(kind);
        word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
        bases.push_back(word);
    }
    for (const std::string& base : bases) {
        const auto row = rows.find(base);
        ASSERT_NE(row, rows.end()) << base;
        EXPECT_TRUE(grammar->genders.count(row->second)) << "German base name without a gender: " << row->second;
    }
    std::vector<std::string> grades;
    collect(balance(), "inventory/grades/*/name", grades);
    EXPECT_FALSE(grades.empty());
    for (const std::string& grade : grades) {
        const auto row = rows.find(grade);
        ASSERT_NE(row, rows.end()) << grade;
        EXPECT_TRUE(grammar->stems.count(row->second)) << "German grade without a stem: " << row->second;
    }
}

}  // namespace
}  // namespace qv::datatest
