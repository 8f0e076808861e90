// The translation and number-format checks: the scans' parsers, the sample
// keys of the catalogue file, the compiled catalogues, and each check's
// failure on a broken fixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "services/number_format.h"
#include "services/translations.h"
#include "tools/check_harness.h"
#include "tools/translation_checks.h"
#include "tools_support.h"

using namespace qv;
using namespace qv::tools;
namespace fs = std::filesystem;

namespace {

// The tests run the scan parsers and check routines on small made-up sources and tables, then
// compare the report text they print. CheckRun collects the output and fail count of one run, so a
// test takes a fresh one for each run it judges. Tree gives a throwaway source folder, Numbers the
// formatting hooks, and compiled() turns table text into catalogues. Several checks take a
// catalogue and a raw table separately, and some tests pass two that differ to show which one a
// failure comes from.
struct CheckRun {
    tools_test::LiveGame game;
    std::ostringstream out, err;
    // Built from the live sim and both streams, so it must stay declared after them: members are
    // initialised in declaration order.
    ToolContext c{*game.sim, out, err, {}, {}};
    std::string text() const { return out.str(); }
};

// A small source tree under the temporary folder, removed at the end.
struct Tree {
    fs::path root;
    // The process id keeps parallel test processes apart. Two trees of one name in the same
    // process would share a folder, and the second would wipe the first.
    explicit Tree(const std::string& name) : root(fs::temp_directory_path() / ("qv_tr_" + name + std::to_string(::getpid()))) {
        fs::remove_all(root);
    }
    ~Tree() { fs::remove_all(root); }
    void write(const fs::path& rel, const std::string& text) const {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary) << text;
    }
};

// Numbers as the HUD writes them, with a language switch.
struct Numbers {
    std::string lang = "en";
    // The hooks keep a pointer to this object, so it must outlive them. Grouping reads lang at
    // each call, so set_language affects the next number.
    NumberTexts hooks() {
        NumberTexts n;
        n.tausender = [this](int64_t v, std::string_view sep) { return services::NumberFormat::tausender(v, sep, lang); };
        n.prozent = [](double share) {
            if (share >= 1) return std::string("100%");
            // Rounds down: 0.9999999 gives 99.99999 and so 99%. The 1e-9 lifts products that land
            // just under a whole number, such as 0.29 * 100, and the cap of 99 catches shares so
            // near 1 that this lift would reach 100.
            const int p = share <= 0 ? 0 : std::min(99, static_cast<int>(share * 100 + 1e-9));
            return std::to_string(p) + "%";
        };
        n.language = [this] { return lang; };
        n.set_language = [this](std::string_view l) { lang = std::string(l); };
        return n;
    }
};

services::Translations compiled(const std::string& csv) {
    services::Translations t;
    std::string why;
    const auto rows = services::Translations::parse(csv, &why);
    EXPECT_TRUE(rows) << why;
    for (std::string_view lang : services::Translations::COMPILED_LANGUAGES)
        EXPECT_TRUE(t.add_compiled(lang, services::Translations::compile(*rows, lang)));
    return t;
}

}  // namespace

TEST(TranslationScan, CommentsAreCutOutsideLiteralsAndBlockCommentsSkipped) {
    EXPECT_EQ(cut_line_comment(R"(x = tr("a"); // tr("b"))"), R"(x = tr("a"); )");
    // A "//" inside a literal is no comment mark.
    EXPECT_EQ(cut_line_comment(R"(tr("https://x") // note)"), R"(tr("https://x") )");
    // The apostrophe is a digit separator; read as the start of a character literal, it would hide
    // the comment mark behind it.
    EXPECT_EQ(cut_line_comment("int n = 1'000; // c"), "int n = 1'000; ");
    // The block comment spans a line break, so a scan that forgot its state at each line would
    // pick up gone2. tr_fill is not tr and yields nothing, and escaped quotes come back as plain
    // ones.
    const std::string src = "a /* tr(\"gone\")\n tr(\"gone2\") */ tr(\"kept\") tr_fill(\"%s %d/%d\")\n// tr(\"also gone\")\ntr(\"say \\\"hi\\\"\")";
    EXPECT_EQ(translated_literals(src), (std::vector<std::string>{"kept", "say \"hi\""}));
    // The empty message is dropped, and keynote( must not pass for note(.
    EXPECT_EQ(chronicle_messages("core.note(\"%s joined\", a);\nnote(\"\");\n// note(\"x\")\nkeynote(\"y\")"),
              (std::vector<std::string>{"%s joined"}));
}

TEST(TranslationScan, SampleKeysComeFromTheLast13LinesAndNeverTheHeader) {
    struct Case {
        std::string table;
        std::vector<std::string> keys;
    };
    // Only a quoted first field makes a key. In the last case blanks around "R" are allowed and
    // the empty quoted key is left out, so Q and R remain in file order.
    const std::vector<Case> cases = {
        {"\"en\",\"de\"\n\"A\",\"a\"\n", {"A"}},                // a short file: the header is never taken
        {"en,de\nA,a\nB,b\n", {}},                               // no quoted key
        {"en,de\n" + std::string(20, 'x') + "\n\"Q\",\"q\"\n  \"R\" , r\n\"\",x\n", {"Q", "R"}},
    };
    for (const Case& k : cases) EXPECT_EQ(de_pruefliste(k.table), k.keys) << k.table;
    // Thirteen unquoted rows follow "Old", so it falls outside the window whether or not the empty
    // piece after the final newline counts.
    std::string longer = "en,de\n\"Old\",\"alt\"\n";
    for (int i = 0; i < 13; ++i) {
        longer += 'K';
        longer += std::to_string(i);
        longer += ",k\n";
    }
    EXPECT_TRUE(de_pruefliste(longer).empty()) << "a quoted key above the last 13 elements is not taken";
}

TEST(TranslationChecks, CompiledCataloguesResolveTheSampleKeysAndAMissingKeyIsEmpty) {
    const services::Translations t = compiled("en,de\nWorn Blade,Abgenutzte Klinge\n\"Hold\",\"Halt\"\n");
    EXPECT_EQ(t.message("en", "Worn Blade"), "Worn Blade");
    EXPECT_EQ(t.message("de", "Worn Blade"), "Abgenutzte Klinge");
    EXPECT_EQ(t.message("de", "Absent"), "") << "never the key";
    {
        CheckRun r;
        // The reported count is that of the sample keys, not of the catalogue: t holds two texts,
        // but one quoted row gives 1.
        _pruefe_uebersetzung(r.c, t, "en,de\n\"Hold\",\"Halt\"\n");
        EXPECT_EQ(r.c.fails, 0) << r.text();
        EXPECT_NE(r.text().find("  [ok] Uebersetzung de: 1 Texte im kompilierten Stand\n"), std::string::npos) << r.text();
    }
    {
        CheckRun r;  // the packaged samples: two of three are missing
        _pruefe_uebersetzung(r.c, t);
        EXPECT_NE(r.text().find("[FEHLER] Uebersetzung de: 3 Texte im kompilierten Stand — fehlen: Reinforcements!, "
                                "Always on top"),
                  std::string::npos)
            << r.text();
    }
    {
        CheckRun r;  // no quoted key at the end: both languages fail at 0
        _pruefe_uebersetzung(r.c, t, "en,de\nA,a\n");
        EXPECT_NE(r.text().find("[FEHLER] Uebersetzung de: 0 Texte"), std::string::npos) << r.text();
        EXPECT_NE(r.text().find("[FEHLER] Uebersetzung en: 0 Texte"), std::string::npos) << r.text();
    }
    {
        CheckRun r;
        // Without catalogues the check ends at the loading step; comparing the whole output shows
        // that no count line follows.
        _pruefe_uebersetzung(r.c, services::Translations{}, "en,de\n\"A\",\"a\"\n");
        EXPECT_EQ(r.text(), "  [FEHLER] Uebersetzung de: laedt\n  [FEHLER] Uebersetzung en: laedt\n");
    }
}

TEST(TranslationChecks, AnUntranslatedGradeAndADuplicateKeyFail) {
    std::string csv = "en,de\n";
    for (const char* k : CHRONIK_SCHLUESSEL) csv += std::string("\"") + k + "\",\"" + k + " (de)\"\n";
    CheckRun ok;
    _check_chronik_uebersetzt(ok.c, compiled(csv), csv);
    EXPECT_EQ(ok.c.fails, 0) << ok.text();

    const std::string broken = csv + "Dup,a\nDup,b\nDup,c\n";
    std::string untranslated = csv;
    // The 11 characters are the German value with both quotes. Afterwards it equals its key, which
    // the check reports as missing.
    untranslated.replace(untranslated.find("\"Fine (de)\""), 11, "\"Fine\"");
    CheckRun r;
    // The untranslated word goes in through the catalogue and the duplicate through the raw table,
    // so each failure line has its own source.
    _check_chronik_uebersetzt(r.c, compiled(untranslated), broken);
    EXPECT_NE(r.text().find("[FEHLER] Chronik: Satz und Argumente sind übersetzt — fehlt: de/Fine\n"), std::string::npos)
        << r.text();
    EXPECT_NE(r.text().find("[FEHLER] Übersetzung: keine doppelten Schlüssel (12 geprüft) — doppelt: Dup\n"),
              std::string::npos)
        << r.text();
}

TEST(TranslationChecks, TheChronicleScanNamesAMissingSentenceAndAMissingTrLiteral) {
    Tree tree("chronik");
    const std::string pad(1200, ' ');
    tree.write("src/sim/core.cpp", pad + "\nnote(\"%s joined the clan\");\nnote(\"A new sentence\");\n");
    std::string hud = "// tr(\"Commented\")\n";
    // These 21 known keys and one unknown make the 22 expected below; the commented tr() must not
    // raise it to 23.
    for (int i = 0; i < 21; ++i) hud += "tr(\"Key " + std::to_string(i) + "\");\n";
    hud += "tr(\"Not in the file\");\n";
    tree.write("src/ui/hud/hud_script.cpp", hud);
    for (const char* other : {"hud_dock.cpp", "hud_menus.cpp", "hud_pages.cpp"}) tree.write(fs::path("src/ui/hud") / other, "");
    std::string csv = "en,de\n%s joined the clan,x\n";
    for (int i = 0; i < 21; ++i) csv += "Key " + std::to_string(i) + ",k\n";
    // The one quoted key near the end is the table's only sample key, hence "1 Texte" below.
    csv += pad + "\n\"Key 0\",\"k\"\n";
    tree.write("data/i18n.csv", csv);
    CheckRun r;
    // The message and tr() scans look in the tree's i18n.csv, so this small catalogue causes no
    // failures there; it only has to answer the sample key.
    _check_chronik_texte(r.c, compiled("en,de\n\"Key 0\",\"k\"\n"), tree.root);
    EXPECT_NE(r.text().find("[FEHLER] Chronik: alle 2 Meldungen stehen in i18n.csv — fehlt: A new sentence\n"),
              std::string::npos)
        << r.text();
    EXPECT_NE(r.text().find("[FEHLER] Oberflaeche: alle 22 tr()-Texte stehen in i18n.csv — fehlt: Not in the file\n"),
              std::string::npos)
        << r.text();
    EXPECT_NE(r.text().find("[ok] Uebersetzung de: 1 Texte"), std::string::npos) << r.text();
    CheckRun packaged;
    _check_chronik_texte(packaged.c, compiled("en,de\n"), std::nullopt);
    EXPECT_EQ(packaged.text(), "");
}

TEST(NumberChecks, GroupingAndPercentagesAndASecondGroupingRoutineFails) {
    Numbers n;
    Tree tree("zahlen");
    tree.write("src/services/number_format.cpp", "if (i > 0 && (digits.length() - i) % 3 == 0) out += sep;\n");
    tree.write("src/ui/deep/folder/other.cpp", "// (a) % 3 == 0 in a comment\n");
    {
        CheckRun r;
        _check_zahlen_einheitlich(r.c, n.hooks(), tree.root);
        EXPECT_EQ(r.c.fails, 0) << r.text();
        EXPECT_NE(r.text().find("[ok] Zahlen: genau eine Fassung im Quellbaum (2 Dateien, gefunden in: number_format.cpp)"),
                  std::string::npos)
            << r.text();
        EXPECT_EQ(n.lang, "en") << "the language is restored";
    }
    // The same file now groups digits in code instead of in a comment, so it must be named beside
    // number_format.cpp.
    tree.write("src/ui/deep/folder/other.cpp", "if (i > 0 && (i + 3 - lead) % 3 == 0) out += ',';\n");
    {
        CheckRun r;
        _check_zahlen_einheitlich(r.c, n.hooks(), tree.root);
        EXPECT_NE(r.text().find("[FEHLER] Zahlen: genau eine Fassung im Quellbaum (2 Dateien, gefunden in: "
                                "number_format.cpp, other.cpp)"),
                  std::string::npos)
            << r.text();
    }
    {
        CheckRun r;
        _check_prozent_luegt_nicht(r.c, n.hooks());
        EXPECT_EQ(r.text(), "  [ok] Prozent: 100 % erst bei 100 % (8 Fälle)\n");
        NumberTexts rounding = n.hooks();
        // Rounding to nearest turns 0.9999999 into 100.49999 before the cut to a whole number, so
        // 100% shows too early.
        rounding.prozent = [](double s) { return std::to_string(static_cast<int>(s * 100 + 0.5)) + "%"; };
        CheckRun bad;
        _check_prozent_luegt_nicht(bad.c, rounding);
        EXPECT_NE(bad.text().find("0.9999999 → 100% statt 99%"), std::string::npos) << bad.text();
    }
}
