#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>

#include <climits>

#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "../ui_support.h"
#include "german_catalogue.h"
#include "view/view_tr.h"

using qv::ui::TextArgs;
using qv::ui::Texts;

TEST(Texts, FillTable) {
    struct Case {
        const char* pattern;
        TextArgs args;
        const char* want;  // nullptr: does not fit
    };
    const Case cases[] = {
        {"Wave %d cleared in %d s", {int64_t{3}, int64_t{41}}, "Wave 3 cleared in 41 s"},
        {"%s %s", {std::string("Rare"), std::string("Blade")}, "Rare Blade"},
        {"press + — heals 60%%, costs %s", {std::string("1.2K")}, "press + — heals 60%, costs 1.2K"},
        {"FPS %d  %.1f ms", {int64_t{30}, 33.333}, "FPS 30  33.3 ms"},
        {"%s joined", {int64_t{7}}, "7 joined"},          // a number for %s is written plainly
        {"%d cards", {std::string("x")}, nullptr},        // a text for %d
        {"%d and %d", {int64_t{1}}, nullptr},             // too few
        {"%d", {int64_t{1}, int64_t{2}}, nullptr},        // too many
        {"100%", {int64_t{1}}, nullptr},                  // a lone % at the end
        {"%x", {int64_t{1}}, nullptr},                    // unknown conversion
        {"%n", {int64_t{1}}, nullptr},                    // never a write through printf
        {"%.12f", {1.0}, nullptr},
        {"plain", {}, "plain"},
    };
    for (const Case& c : cases) {
        const auto got = Texts::fill(c.pattern, c.args);
        if (c.want) {
            ASSERT_TRUE(got.has_value()) << c.pattern;
            EXPECT_EQ(*got, c.want) << c.pattern;
        } else {
            EXPECT_FALSE(got.has_value()) << c.pattern;
        }
    }
}

TEST(Texts, TranslatedFirstThenFilledAndFallsBackToTheKey) {
    ui_test::GermanCatalogue de({{"Wave %d cleared in %d s", "Welle %d in %d s geschafft"},
                                 {"%d card(s) waiting", "%d Karten warten: %d"},  // one placeholder too many
                                 {"Level up", "Stufe hoch"},
                                 {"%s %s", "%s %s"},
                                 {"Rare", "Selten"},
                                 {"Blade", "Klinge"},
                                 {"Broken %d", "Kaputt %d %d"}});
    EXPECT_EQ(Texts::tr_fill("Wave %d cleared in %d s", {int64_t{2}, int64_t{9}}), "Welle 2 in 9 s geschafft");
    // A German entry with a placeholder too many: the key
    // filled in English rather than a broken line.
    EXPECT_EQ(Texts::tr_fill("%d card(s) waiting", {int64_t{3}}), "3 card(s) waiting");
    EXPECT_EQ(Texts::tr_fill("Broken %d", {int64_t{5}}), "Broken 5");
    // Text arguments are translated before they go in.
    EXPECT_EQ(Texts::tr_fill("%s %s", {std::string("Rare"), std::string("Blade")}), "Selten Klinge");
    // No arguments: the translation as it stands, placeholders included.
    EXPECT_EQ(Texts::tr_fill("Wave %d cleared in %d s"), "Welle %d in %d s geschafft");
    // A key that fits nothing stays unfilled.
    EXPECT_EQ(Texts::tr_fill("Only %d", {std::string("a")}), "Only %d");
    EXPECT_EQ(Texts::tausender(1234567), "1.234.567");
    // Reals in a translated text take the language's decimal mark; a text
    // argument keeps its own points, and `fill` (texts that stay as they
    // stand) writes a point.
    EXPECT_EQ(Texts::tr_fill("%.2f s", {0.78}), "0,78 s");
    EXPECT_EQ(Texts::tr_fill("%s · %.1f → %.1f", {std::string("v1.2"), 677.61, 704.75}), "v1.2 · 677,6 → 704,8");
    EXPECT_EQ(Texts::fill("%.2f s", {0.78}), "0.78 s");
    EXPECT_EQ(Texts::fill_in_language("%.0f%%", {15.0}), "15%");
}

TEST(Texts, NumberTexts) {
    EXPECT_EQ(Texts::prozent(0.005), "0%");
    EXPECT_EQ(Texts::prozent(0.5), "50%");
    EXPECT_EQ(Texts::prozent(0.29), "29%");
    EXPECT_EQ(Texts::prozent(0.99923), "99%");
    EXPECT_EQ(Texts::prozent(0.9999999), "99%");
    EXPECT_EQ(Texts::prozent(1.0), "100%");
    EXPECT_EQ(Texts::prozent(1.5), "100%");
    EXPECT_EQ(Texts::prozent(-2), "0%");
    EXPECT_EQ(Texts::tausender(INT64_MIN), "-9,223,372,036,854,775,808");
    EXPECT_EQ(Texts::tausender(-45678, ","), "-45,678");
    EXPECT_EQ(Texts::tausender(999), "999");
    EXPECT_EQ(Texts::compact(9999), "9,999");
    EXPECT_EQ(Texts::compact(-9999), "-9,999");
    EXPECT_EQ(Texts::compact(10000), "10K");
    EXPECT_EQ(Texts::compact(12345), "12.3K");
    EXPECT_EQ(Texts::_sep(), ",");
}

namespace {
class LanguageWatcher : public QWidget {
public:
    int changes = 0;

protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange) ++changes;
        QWidget::changeEvent(e);
    }
};
}  // namespace

TEST(Texts, LanguageSwitchReachesEveryWidget) {
    LanguageWatcher top;
    auto* child = new LanguageWatcher;
    child->setParent(&top);
    const int before = top.changes + child->changes;
    Texts::switch_language("de");
    EXPECT_EQ(Texts::language(), "de");
    EXPECT_EQ(Texts::_sep(), ".");
    Texts::switch_language("fr");
    EXPECT_EQ(Texts::language(), "en");
    EXPECT_GE(top.changes + child->changes - before, 4);
    EXPECT_GE(child->changes, 2);
}

// A piece's name from its grade and base name, with the packaged catalogue and
// its grammar: German takes the strong ending of the noun's gender, wherever
// the two words are composed (the name alone, a line that fills them in
// through the catalogue, a line that already holds the German words);
// English stays as it is.
TEST(Texts, PieceNamesAreComposedForTheLanguage) {
    struct Case {
        const char* grade;
        const char* base;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {"Ancient", "Charm", "Ancient Charm", "Uralter Talisman"},
        {"Worn", "Guard", "Worn Guard", "Abgenutzter Schutz"},
        {"Fine", "Blade", "Fine Blade", "Feine Klinge"},
        {"Master", "Ki", "Master Ki", "Meisterliches Ki"},
        {"Master", "Blade", "Master Blade", "Meisterliche Klinge"},
        {"", "Charm", "Charm", "Talisman"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(qv::view::piece_name(c.grade, c.base).text(), c.english);
    }
    {
        qv::fixtures::GermanCatalogue german;
        ASSERT_TRUE(german.loaded());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.german);
            EXPECT_EQ(qv::view::piece_name(c.grade, c.base).text(), c.german);
            if (*c.grade == '\0') continue;
            const std::string want = std::string(c.german) + " gefunden";
            EXPECT_EQ(Texts::tr_fill("%s %s found", {std::string(c.grade), std::string(c.base)}), want);
            const std::string de_grade = qv::ui::tr(c.grade).toStdString(), de_base = qv::ui::tr(c.base).toStdString();
            EXPECT_EQ(Texts::tr_fill("%s %s found", {de_grade, de_base}), want);
        }
        // As the object of a sentence ("Ersetzt …") a masculine base name's grade ends in "-en".
        const auto object = qv::services::PieceCase::Object;
        EXPECT_EQ(qv::view::piece_name("Worn", "Guard", object).text(), "Abgenutzten Schutz");
        EXPECT_EQ(qv::view::piece_name("Fine", "Blade", object).text(), "Feine Klinge");
        // Neighbouring texts that are no grade and base name stay as they are.
        EXPECT_EQ(Texts::tr_fill("%s %s found", {std::string("Ancient"), std::string("Gold")}), "Uralt Gold gefunden");
        EXPECT_EQ(Texts::tr_fill("%s %s found", {std::string("12"), std::string("Charm")}), "12 Talisman gefunden");
        // A grade and a kind in separate fields of a line are no name.
        EXPECT_EQ(Texts::tr_fill("Current: %s · %s · +%d%% bonus", {std::string("Fine"), std::string("Ki"), int64_t{12}}),
                  "Aktuell: Fein · Ki · +12% Bonus");
        EXPECT_EQ(Texts::tr_fill("%s %s · +%.0f%%", {std::string("Master"), std::string("Ki"), 20.0}),
                  "Meisterliches Ki · +20%");
    }
    EXPECT_EQ(Texts::tr_fill("%s %s found", {std::string("Ancient"), std::string("Charm")}), "Ancient Charm found");
    EXPECT_EQ(qv::view::piece_name("Worn", "Guard", qv::services::PieceCase::Object).text(), "Worn Guard");
}
