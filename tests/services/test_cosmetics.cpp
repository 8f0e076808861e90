// Cosmetics over a fixture catalogue and fixture pictures in a temporary
// package, and a temporary user data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/durable_file.h"
#include "services/cosmetics.h"
#include "services/settings_file.h"
#include "temp_dir.h"

namespace qv::services {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so it is flushed and closed at the end of its statement and the next
// call can read the whole text. An existing file is replaced, which lets a test swap the catalogue
// half-way.
void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Each odd entry feeds one case: 5.9 hours for the cut to whole hours, a two-number "modulate"
// that gives no colour, a bare text that must be skipped, a pet whose picture is never written to
// the package ("geist") and one that names no picture ("ohne_bild").
const char* CATALOGUE = R"({
  "skins": [
    {"id": "zeit", "name_en": "Time", "erwerb": "spielzeit", "ab_stunden": 5.9,
     "figur": {"ronin": "skin_full"}, "modulate": [1.0, 0.5, 0.25]},
    {"id": "stufe", "erwerb": "level", "ab_level": 30, "figur": {"ronin": "skin_full"}},
    {"id": "halb", "figur": {"ronin": "skin_four"}},
    {"id": "voll", "figur": {"ronin": "skin_full"}, "modulate": [0.5, 0.5]},
    "not an entry"
  ],
  "kulissen": [{"id": "tempel", "bild": "assets/bg/tempel.png"}],
  "haustiere": [
    {"id": "fuchs", "sprite": "assets/pets/fuchs.png"},
    {"id": "geist", "sprite": "assets/pets/geist.png"},
    {"id": "ohne_bild"}
  ],
  "faehigkeitsfarben": [{"id": "viertel", "hue_shift": 0.25}]
})";

// Cosmetics is used through static calls, so its state outlives a single test. SetUp therefore
// writes the package first and then points Cosmetics at this test's own folders.
class CosmeticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        write(pkg / "data/kosmetik.json", CATALOGUE);
        for (const char* st : {"idle", "walk", "attack", "hit", "die"})
            write(pkg / (std::string("assets/fighters/skin_full_") + st + ".png"), "x");
        // The "hit" sheet is left out on purpose, so "skin_four" is one short of the five that a
        // skin needs.
        for (const char* st : {"idle", "walk", "attack", "die"})
            write(pkg / (std::string("assets/fighters/skin_four_") + st + ".png"), "x");
        write(pkg / "assets/pets/fuchs.png", "x");
        setup();
    }
    // The two callbacks capture this fixture. Replacing them here keeps Cosmetics from holding
    // pointers to a fixture that is already destroyed.
    void TearDown() override { Cosmetics::setup({}); }
    // The callbacks read the fields at the time of the question, so a test changes level or played
    // without another setup. Calling this again in mid-test stands for a program start: the
    // choices are read back from the user folder.
    void setup() {
        Cosmetics::setup({pkg.path(), user.path(), [this] { return level; }, [this] { return played; }});
    }
    static std::vector<std::string> ids(std::string_view section) {
        std::vector<std::string> out;
        for (const auto& e : Cosmetics::entries(section)) out.push_back(e.id);
        return out;
    }

    test::TempDir pkg, user;
    int64_t level = 0;
    double played = 0.0;
};

// Four skin objects give five ids, because the synthetic entry comes first and the bare text in
// the list is dropped. An entry without "erwerb", such as "halb", counts as "gratis".
TEST_F(CosmeticsTest, SectionsStartWithTheirSyntheticEntryThenCatalogueOrder) {
    EXPECT_EQ(ids("skins"), (std::vector<std::string>{"standard", "zeit", "stufe", "halb", "voll"}));
    EXPECT_EQ(ids("haustiere"), (std::vector<std::string>{"none", "fuchs", "geist", "ohne_bild"}));
    EXPECT_EQ(Cosmetics::entries("haustiere")[0].name_en, "None");
    EXPECT_EQ(Cosmetics::entries("kulissen")[0].name_en, "Standard");
    EXPECT_TRUE(Cosmetics::entry("skins", "nope").empty());
    EXPECT_EQ(Cosmetics::acquisition(Cosmetics::entry("skins", "halb")), "gratis");
}

// The three texts are valid JSON that is not an object, broken JSON and an empty file. The
// fallback for a skin is the hero's own name as the sprite.
TEST_F(CosmeticsTest, BrokenOrMissingCatalogueGivesOnlyTheStandardLook) {
    for (const char* text : {"[1, 2]", "{not json", ""}) {
        write(pkg / "data/kosmetik.json", text);
        Cosmetics::reload();
        EXPECT_EQ(ids("skins"), std::vector<std::string>{"standard"}) << text;
        EXPECT_EQ(Cosmetics::skin_sprite("ronin"), "ronin");
        EXPECT_TRUE(Cosmetics::active_kulisse().bild.empty());
        EXPECT_EQ(Cosmetics::active_pet().id, "none");
    }
}

TEST_F(CosmeticsTest, LockTable) {
    const CosmeticsEntry zeit = Cosmetics::entry("skins", "zeit");
    const CosmeticsEntry stufe = Cosmetics::entry("skins", "stufe");
    // First row: 4 * 3600 + 600 = 15000 seconds are 4 whole hours, so 5 - 4 = 1 hour is left, and
    // level 28 of 30 leaves 2. Values far past the limit give 0, not a negative rest.
    struct Case {
        double played;
        int64_t level;
        int64_t hours_left, levels_left;
        const char* zeit_reason;
        const char* stufe_reason;
    };
    // 5.9 h counts as 5 whole hours.
    const Case cases[] = {
        {4 * 3600 + 600, 28, 1, 2, "Playtime", "Player level"},
        {5 * 3600, 30, 0, 0, "", ""},
        {0, 0, 5, 30, "Playtime", "Player level"},
        {1e9, 1000, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        played = c.played;
        level = c.level;
        EXPECT_EQ(Cosmetics::playtime_hours_left(zeit), c.hours_left) << c.played;
        EXPECT_EQ(Cosmetics::player_levels_left(stufe), c.levels_left) << c.level;
        EXPECT_EQ(Cosmetics::locked_reason("skins", zeit), c.zeit_reason);
        EXPECT_EQ(Cosmetics::locked_reason("skins", stufe), c.stufe_reason);
        // An empty reason and a selectable entry must go together.
        EXPECT_EQ(Cosmetics::can_select("skins", "zeit"), std::string(c.zeit_reason).empty());
    }
    // A pet whose picture is not packaged, and one with no picture named.
    EXPECT_EQ(Cosmetics::locked_reason("haustiere", Cosmetics::entry("haustiere", "geist")), "Art coming");
    EXPECT_EQ(Cosmetics::locked_reason("haustiere", Cosmetics::entry("haustiere", "fuchs")), "");
    EXPECT_EQ(Cosmetics::locked_reason("haustiere", Cosmetics::entry("haustiere", "ohne_bild")), "");
    // A missing pet picture also blocks the selection, unlike missing skin sheets, which merely
    // change the sprite that is shown.
    EXPECT_FALSE(Cosmetics::select("haustiere", "geist"));
}

TEST_F(CosmeticsTest, SelectionIsWrittenReadBackAndRecheckedOnEveryQuestion) {
    // Six hours lie above the five that "zeit" asks for; without them the first select would be
    // refused.
    played = 6 * 3600;
    ASSERT_TRUE(Cosmetics::select("skins", "zeit", "ronin"));
    ASSERT_TRUE(Cosmetics::select("kulissen", "tempel"));
    ASSERT_TRUE(Cosmetics::select("haustiere", "fuchs"));
    EXPECT_EQ(Cosmetics::skin_sprite("ronin"), "skin_full");
    EXPECT_EQ(Cosmetics::skin_modulate("ronin"), (CosmeticsColor{1.0, 0.5, 0.25, 1.0}));
    // A hero for whom nothing was chosen keeps its own sprite.
    EXPECT_EQ(Cosmetics::skin_sprite("other"), "other");

    // The file is the settings notation, with the table's sections and keys.
    const auto text = platform::read_whole_file(user / "kosmetik.cfg");
    ASSERT_TRUE(text.ok());
    const SettingsParse p = parse_settings(text.text);
    ASSERT_TRUE(p.ok);
    // Skins are stored per hero, with the hero as the key in [skin]; the other choices share
    // [auswahl] under singular keys.
    EXPECT_EQ(p.doc.sections.at("skin").at("ronin"), SettingValue(std::string("zeit")));
    EXPECT_EQ(p.doc.sections.at("auswahl").at("kulisse"), SettingValue(std::string("tempel")));
    EXPECT_EQ(p.doc.sections.at("auswahl").at("haustier"), SettingValue(std::string("fuchs")));
    EXPECT_FALSE(fs::exists(user / "kosmetik.cfg.tmp"));

    // A fresh start reads the choices back; a lock that returns hides the choice.
    setup();
    EXPECT_EQ(Cosmetics::selected("skins", "ronin"), "zeit");
    EXPECT_EQ(Cosmetics::active_kulisse().bild, "assets/bg/tempel.png");
    // One hour is below the limit, so the standard look is shown. The stored choice is not erased:
    // at exactly five hours it is back without another select.
    played = 3600;
    EXPECT_EQ(Cosmetics::selected("skins", "ronin"), "standard");
    EXPECT_EQ(Cosmetics::skin_sprite("ronin"), "ronin");
    played = 5 * 3600;
    EXPECT_EQ(Cosmetics::selected("skins", "ronin"), "zeit");
}

// The battle view asks the same questions every frame; the kept answers give
// way at once to a new choice, to the choices set aside, and to a reload.
TEST_F(CosmeticsTest, AnswersAskedEveryFrameShowANewChoiceAtOnce) {
    // Bundles four answers into one list, so that a single comparison shows whether any of them is
    // stale.
    const auto ask = [] {
        return std::vector<std::string>{Cosmetics::selected("skins", "ronin"), Cosmetics::skin_sprite("ronin"),
                                        Cosmetics::active_kulisse_ref().id, Cosmetics::active_pet().id};
    };
    const std::vector<std::string> standard{"standard", "ronin", "standard", "none"};
    EXPECT_EQ(ask(), standard);
    // The repeated question can be met from the kept answers and must give the same result as the
    // first.
    EXPECT_EQ(ask(), standard);
    ASSERT_TRUE(Cosmetics::select("skins", "voll", "ronin"));
    ASSERT_TRUE(Cosmetics::select("kulissen", "tempel"));
    ASSERT_TRUE(Cosmetics::select("haustiere", "fuchs"));
    const std::vector<std::string> chosen{"voll", "skin_full", "tempel", "fuchs"};
    EXPECT_EQ(ask(), chosen);
    EXPECT_EQ(Cosmetics::active_kulisse_ref().bild, Cosmetics::active_kulisse().bild);
    EXPECT_EQ(Cosmetics::skin_modulate("ronin"), (CosmeticsColor{}));  // "voll" has no usable colour
    {
        // The effect is tied to the lifetime of this object: inside the block the skin choices are
        // ignored, and after the closing brace they count again without a new select.
        const Cosmetics::SkinChoicesAside aside;
        EXPECT_EQ(Cosmetics::skin_sprite("ronin"), "ronin");
        EXPECT_EQ(Cosmetics::selected("skins", "ronin"), "standard");
    }
    EXPECT_EQ(ask(), chosen);
    // A sheet gone from the package shows after a reload.
    fs::remove(pkg / "assets/fighters/skin_full_die.png");
    // The sheet is already gone from the disk, but the earlier finding holds until reload() drops
    // it.
    EXPECT_EQ(Cosmetics::skin_sprite("ronin"), "skin_full");
    Cosmetics::reload();
    EXPECT_EQ(Cosmetics::skin_sprite("ronin"), "ronin");
    // The choice and the sprite are settled separately. A missing sheet changes the picture and
    // leaves "voll" selected.
    EXPECT_EQ(Cosmetics::selected("skins", "ronin"), "voll");
    // A choice locked by play time is asked again every time, kept or not.
    ASSERT_FALSE(Cosmetics::select("skins", "zeit", "ronin"));
    played = 6 * 3600;
    ASSERT_TRUE(Cosmetics::select("skins", "zeit", "ronin"));
    EXPECT_EQ(Cosmetics::skin_sprite("ronin"), "ronin");  // skin_full lacks a sheet now
    EXPECT_EQ(Cosmetics::selected("skins", "ronin"), "zeit");
    played = 0;
    EXPECT_EQ(Cosmetics::selected("skins", "ronin"), "standard");
    EXPECT_EQ(Cosmetics::skin_modulate("ronin"), (CosmeticsColor{}));
    played = 6 * 3600;
    // The tint follows the selected entry alone: it applies although the sprite has fallen back to
    // the hero's own.
    EXPECT_EQ(Cosmetics::skin_modulate("ronin"), (CosmeticsColor{1.0, 0.5, 0.25, 1.0}));
}

TEST_F(CosmeticsTest, StaleIdsAndLockedOrUnknownChoicesFallBackOrAreRefused) {
    // The file is written by hand because select() would refuse these values. It holds an id
    // missing from the catalogue, a number where a text belongs, and a skin that needs level 30
    // while the level is 0.
    write(user / "kosmetik.cfg", std::string(SETTINGS_HEADER) +
                                     "\n[auswahl]\nkulisse=\"abgerissen\"\nhaustier=3\n[skin]\nronin=\"stufe\"\n" +
                                     std::string(SETTINGS_END) + "\n");
    setup();
    EXPECT_EQ(Cosmetics::selected("kulissen"), "standard");
    EXPECT_EQ(Cosmetics::selected("haustiere"), "none");  // not a text
    EXPECT_EQ(Cosmetics::selected("skins", "ronin"), "standard");  // locked by level
    // Raising the level is enough, with no new setup: the locked choice was read and kept, just
    // not shown.
    level = 30;
    EXPECT_EQ(Cosmetics::selected("skins", "ronin"), "stufe");

    EXPECT_FALSE(Cosmetics::select("kulissen", "abgerissen"));
    EXPECT_FALSE(Cosmetics::select("moebel", "standard"));
    EXPECT_FALSE(Cosmetics::select("skins", "voll", ""));  // a skin needs its hero
    // The hero becomes a key in the settings file, where "=" parts the key from its value.
    EXPECT_FALSE(Cosmetics::select("skins", "voll", "bad=key"));
}

TEST_F(CosmeticsTest, SkinNeedsAllFiveSheetsOfItsSprite) {
    // Selecting succeeds although a sheet is missing; the check for all five comes when the sprite
    // is asked for.
    ASSERT_TRUE(Cosmetics::select("skins", "halb", "ronin"));
    EXPECT_EQ(Cosmetics::skin_sprite("ronin"), "ronin");
    EXPECT_EQ(Cosmetics::skin_sprite_for(Cosmetics::entry("skins", "voll"), "ronin"), "skin_full");
    // "voll" names a figure for "ronin" alone, so another hero keeps its own sprite.
    EXPECT_EQ(Cosmetics::skin_sprite_for(Cosmetics::entry("skins", "voll"), "kaede"), "kaede");
}

// The first question fixes the answer for each sheet path, so a file removed later goes unnoticed
// until reload().
TEST_F(CosmeticsTest, FileExistenceIsAnsweredOncePerPath) {
    EXPECT_EQ(Cosmetics::skin_sprite_for(Cosmetics::entry("skins", "voll"), "ronin"), "skin_full");
    fs::remove(pkg / "assets/fighters/skin_full_die.png");
    EXPECT_EQ(Cosmetics::skin_sprite_for(Cosmetics::entry("skins", "voll"), "ronin"), "skin_full");
    Cosmetics::reload();
    EXPECT_EQ(Cosmetics::skin_sprite_for(Cosmetics::entry("skins", "voll"), "ronin"), "ronin");
}

TEST_F(CosmeticsTest, ColorAndPowerColour) {
    // A usable colour needs three numbers. Too few, a text among them or no array at all gives the
    // default colour, and a missing alpha becomes 1.0.
    EXPECT_EQ(Cosmetics::color(nlohmann::json::array({1, 0.5})), CosmeticsColor{});
    EXPECT_EQ(Cosmetics::color(nlohmann::json::array({1, "x", 0})), CosmeticsColor{});
    EXPECT_EQ(Cosmetics::color(nlohmann::json()), CosmeticsColor{});
    EXPECT_EQ(Cosmetics::color(nlohmann::json::array({0.2, 0.4, 0.6})), (CosmeticsColor{0.2, 0.4, 0.6, 1.0}));
    EXPECT_EQ(Cosmetics::skin_modulate("ronin"), CosmeticsColor{});

    // Hue 0.9 (a pink-red of saturation 0.5, value 0.8), shifted by 0.25.
    const auto hsv = [](double h, double s, double v) {
        // Hue is split into six sectors by k. For (0.9, 0.5, 0.8): c = 0.4, hp = 5.4, x = 0.24 and
        // m = 0.4, so sector 5 gives red 0.8, green 0.4 and blue 0.64.
        const double c = v * s, hp = h * 6, x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1)), m = v - c;
        const int k = int(hp);
        double r = 0, g = 0, b = 0;
        if (k == 0) r = c, g = x; else if (k == 1) r = x, g = c; else if (k == 2) g = c, b = x;
        else if (k == 3) g = x, b = c; else if (k == 4) r = x, b = c; else r = c, b = x;
        return CosmeticsColor{r + m, g + m, b + m, 0.7};
    };
    const CosmeticsColor base = hsv(0.9, 0.5, 0.8);
    EXPECT_EQ(Cosmetics::power_color(base), base);  // standard: no shift
    ASSERT_TRUE(Cosmetics::select("faehigkeitsfarben", "viertel"));
    const CosmeticsColor got = Cosmetics::power_color(base);
    // 0.9 + 0.25 = 1.15 wraps round to hue 0.15, while saturation and value stay. The channels are
    // compared with a tolerance because the conversion rounds; alpha must come through exactly.
    const CosmeticsColor want = hsv(0.15, 0.5, 0.8);
    EXPECT_NEAR(got.r, want.r, 1e-9);
    EXPECT_NEAR(got.g, want.g, 1e-9);
    EXPECT_NEAR(got.b, want.b, 1e-9);
    EXPECT_EQ(got.a, 0.7);
}

TEST_F(CosmeticsTest, UnwritableSelectionFileAnswersFalseAndKeepsTheChoiceInMemory) {
    // A folder in the place of the file makes the replace fail, even for a user with full rights.
    fs::create_directories(user / "kosmetik.cfg");
    EXPECT_FALSE(Cosmetics::select("kulissen", "tempel"));
    // False tells of the failed write, not of a refused choice: the choice already holds for this
    // run.
    EXPECT_EQ(Cosmetics::selected("kulissen"), "tempel");
    EXPECT_EQ(Cosmetics::active_kulisse().bild, "assets/bg/tempel.png");
    EXPECT_TRUE(fs::is_directory(user / "kosmetik.cfg"));
}

}  // namespace
}  // namespace qv::services
