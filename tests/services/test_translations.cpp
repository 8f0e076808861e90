// The translation catalogue: its file format, the language switch, and the
// packaged data/i18n.csv holding every journal sentence the simulation writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/folder_data_source.h"
#include "services/piece_names.h"
#include "services/translations.h"

namespace fs = std::filesystem;
using qv::services::Translations;

namespace {

// Field rules by example: quotes let a field hold a comma or a line break, and a doubled quote
// inside them stands for one quote. CRLF and LF line ends may be mixed in one file.
TEST(Translations, ParsesQuotedFieldsCommasDoubledQuotesAndBlankLines) {
    std::string error;
    // The byte order mark is a literal of its own because a hex escape takes every hex digit after
    // it, and the "e" of "en" is one.
    auto rows = Translations::parse(
        "\xEF\xBB\xBF" "en,de\r\n"
        "Quit,Beenden\r\n"
        "\n"
        "\"a, b\",\"c, d\"\n"
        "\"say \"\"hi\"\"\",\"sag \"\"hallo\"\"\"\n"
        "\"two\nlines\",zwei\n",
        &error);
    ASSERT_TRUE(rows) << error;
    // Neither the header nor the blank line counts as a row, which leaves Quit, the comma row, the
    // quote row and the two-line key.
    EXPECT_EQ(rows->german.size(), 4u);
    EXPECT_EQ(rows->german.at("Quit"), "Beenden");
    EXPECT_EQ(rows->german.at("a, b"), "c, d");
    EXPECT_EQ(rows->german.at("say \"hi\""), "sag \"hallo\"");
    EXPECT_EQ(rows->german.at("two\nlines"), "zwei");
}

TEST(Translations, MalformedCataloguesAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* why;
    };
    for (const Case& c : {Case{"", "no header"}, Case{"key,text\nQuit,Beenden\n", "line 1"},
                          Case{"en,de\nQuit\n", "line 2: expected two fields"},
                          Case{"en,de\nQuit,Beenden,extra\n", "expected two fields, found 3"},
                          Case{"en,de\n\"Quit,Beenden\n", "unclosed quote"},
                          Case{"en,de\n,leer\n", "empty English text"},
                          Case{"en,de\nQuit,Beenden\nQuit,Ende\n", "line 3: \"Quit\" twice"}}) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(Translations::parse(c.text, &error));
        // Only a fragment of the message is compared, so its other wording may change. An empty
        // message fails here.
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(Translations, GermanShowsTheCatalogueTextEnglishAndMissingTextsShowTheKey) {
    Translations t;
    // The rows are set while the language is still the default, which shows the key. An empty
    // German text counts as missing, so the player sees the key rather than a blank.
    t.set_rows({{"Quit", "Beenden"}, {"Empty", ""}});
    EXPECT_EQ(t.translate("Quit"), "Quit");
    t.set_language("de");
    EXPECT_EQ(t.translate("Quit"), "Beenden");
    EXPECT_EQ(t.translate("Empty"), "Empty");
    EXPECT_EQ(t.translate("Not there"), "Not there");
    // A language other than "de" falls back to the key, even with German rows loaded and German
    // shown just before.
    t.set_language("fr");
    EXPECT_EQ(t.translate("Quit"), "Quit");
}

TEST(Translations, MissingOrBrokenFileKeepsEnglishWithAMessage) {
    qv::sim::MemoryLogSink log;
    Translations t;
    qv::platform::FolderDataSource nowhere(fs::path("/nonexistent-qv"));
    EXPECT_FALSE(t.load(nowhere, log));
    // Must be an ASSERT, since the next line indexes the first entry.
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("data/i18n.csv"), std::string::npos);
    EXPECT_EQ(t.size(), 0u);
}

// The part column decides what the third field means: a gender for a noun, a stem for an
// adjective.
TEST(Translations, GrammarFileGivesGendersAndStemsAndRefusesMalformedLines) {
    std::string error;
    auto g = Translations::parse_grammar("de,part,form\nKlinge,noun,f\n\nUralt,adjective,Uralt\n", &error);
    ASSERT_TRUE(g) << error;
    Translations t;
    t.set_grammar(std::move(*g));
    EXPECT_EQ(t.gender("Klinge"), "f");
    EXPECT_EQ(t.stem("Uralt"), "Uralt");
    // Genders and stems are looked up apart, so a word known only as an adjective has no gender.
    // An unknown word gives an empty string, not an error.
    EXPECT_EQ(t.gender("Uralt"), "");
    EXPECT_EQ(t.stem("Schutz"), "");

    struct Case {
        const char* text;
        const char* why;
    };
    // The allowed third field depends on the part: a noun needs m, f or n, an adjective any text
    // that is not empty. A repeated noun is refused even when its gender differs.
    for (const Case& c : {Case{"", "no header"}, Case{"en,de,x\n", "line 1: the header"},
                          Case{"de,part,form\nKlinge,noun\n", "line 2: expected three fields, found 2"},
                          Case{"de,part,form\nKlinge,noun,x\n", "not m, f or n"},
                          Case{"de,part,form\nKlinge,verb,f\n", "unknown part"},
                          Case{"de,part,form\n,noun,f\n", "empty word"},
                          Case{"de,part,form\nFein,adjective,\n", "empty stem"},
                          Case{"de,part,form\nKlinge,noun,f\nKlinge,noun,m\n", "line 3: \"Klinge\" twice"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(Translations::parse_grammar(c.text, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// The composition rule over genders and missing grammar: only a known stem
// with a known gender takes an ending.
TEST(Translations, PieceNameTakesTheStrongEndingOfTheNounsGender) {
    // The role comes last with a default, so rows that leave it out test the subject form.
    struct Case {
        const char* grade;
        const char* base;
        const char* stem;
        const char* gender;
        const char* want;
        bool inflected;
        qv::services::PieceCase role = qv::services::PieceCase::Subject;
    };
    const auto object = qv::services::PieceCase::Object;
    const auto plural = qv::services::PieceCase::Plural;
    // The ending goes on the stem, not on the grade: Meister with stem Meisterlich and gender f
    // gives Meisterliche Klinge. As an object only the masculine changes, from Uralter to Uralten.
    // Without a usable stem or gender the grade and base are joined unchanged, and an empty grade
    // leaves no leading space.
    for (const Case& c : {Case{"Uralt", "Talisman", "Uralt", "m", "Uralter Talisman", true},
                          Case{"Fein", "Klinge", "Fein", "f", "Feine Klinge", true},
                          Case{"Alt", "Amulett", "Alt", "n", "Altes Amulett", true},
                          Case{"Meister", "Klinge", "Meisterlich", "f", "Meisterliche Klinge", true},
                          Case{"Uralt", "Talisman", "Uralt", "", "Uralt Talisman", false},
                          Case{"Uralt", "Talisman", "", "m", "Uralt Talisman", false},
                          Case{"Uralt", "Talisman", "Uralt", "x", "Uralt Talisman", false},
                          Case{"Ancient", "Charm", "", "", "Ancient Charm", false},
                          Case{"", "Talisman", "", "m", "Talisman", false},
                          Case{"Uralt", "Talisman", "Uralt", "m", "Uralten Talisman", true, object},
                          Case{"Fein", "Klinge", "Fein", "f", "Feine Klinge", true, object},
                          Case{"Alt", "Amulett", "Alt", "n", "Altes Amulett", true, object},
                          // The plural takes "-e" whatever the gender, known or not.
                          Case{"Uralt", "Talismane", "Uralt", "", "Uralte Talismane", true, plural},
                          Case{"Meister", "Ki", "Meisterlich", "n", "Meisterliche Ki", true, plural},
                          Case{"Ancient", "Blades", "", "", "Ancient Blades", false, plural}}) {
        SCOPED_TRACE(c.want);
        const qv::services::PieceName n = qv::services::compose_piece_name(c.grade, c.base, c.stem, c.gender, c.role);
        EXPECT_EQ(n.text(), c.want);
        EXPECT_EQ(n.inflected, c.inflected);
        EXPECT_EQ(n.base, c.base);
    }
}

// Every sentence the simulation writes into the journal is stored untranslated
// and shown through the catalogue, so each must have its German line.
TEST(Translations, PackagedCatalogueLoadsAndHoldsEveryJournalSentence) {
    qv::sim::MemoryLogSink log;
    Translations t;
    ASSERT_TRUE(t.load(qv::platform::FolderDataSource(fs::path(QV_SOURCE_DIR)), log))
        << (log.errors.empty() ? "" : log.errors[0]);
    // Group 1 is the body of the string literal that opens the note( call, passing over escaped
    // quotes. The closing quote is written with a backslash because a bare one after the
    // parenthesis would end the raw string.
    const std::regex note(R"(note\(\s*"((?:[^"\\]|\\.)*)\")");
    int found = 0;
    // Subfolders are not searched; only .cpp files directly in src/sim count.
    for (const auto& entry : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "src" / "sim")) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // The match iterators point into this string, so it needs a name and must outlive the
        // loop. Holding the whole file also lets a call match whose text starts on the next line.
        const std::string source = text.str();
        for (auto it = std::sregex_iterator(source.begin(), source.end(), note); it != std::sregex_iterator(); ++it) {
            ++found;
            EXPECT_TRUE(t.contains((*it)[1].str())) << "journal sentence without German text: " << (*it)[1];
        }
    }
    // Guards against an empty pass: if the pattern stopped matching the calls, the loop above
    // would check nothing and still succeed.
    EXPECT_GT(found, 10);
    // Interface texts the journal search does not look for, listed by hand. The long question is
    // two adjacent literals joined into one key, so a comma between them would make two wrong
    // keys.
    for (const char* key : {"Already running", "Orvellin: Quorvanth is already running.", "Quit", "Cancel",
                            "Your progress could not be saved (disk full or file locked). Quit anyway and lose "
                            "unsaved progress?",
                            "Music", "Sound effects", "UI clicks", "Turns music on or off",
                            "Turns combat and reward sounds on or off", "Turns interface click sounds on or off"})
        EXPECT_TRUE(t.contains(key)) << key;
}

}  // namespace
