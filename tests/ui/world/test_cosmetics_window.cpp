// The wardrobe over a small catalogue in a temporary package: the standard
// looks, the play-time and level locks and their unlock within one poll, a
// pet without its picture, skins per hero, the opener pointed at another
// hero, focus kept across a rebuild, and the hero details' button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "../heroes/clan_support.h"
#include "../ui_support.h"
#include "services/cosmetics.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/lock_mark.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_openers.h"
#include "ui/heroes/hero_panel.h"
#include "ui/heroes/hero_windows.h"
#include "ui/heroes/roster_window.h"
#include "ui/world/cosmetics_window.h"
#include "ui/world/world_windows.h"
#include "view/assets.h"
#include "../heroes/details_probe.h"
#include "../heroes/hero_panel_probe.h"

using namespace qv;
using namespace qv::ui;
using services::Cosmetics;
using services::CosmeticsEntry;

namespace {

// Each row stands for one case. "mondlicht" is locked by play time, "abendrot" by level, and the
// other two skins belong to one hero each. "sakura_geist" has no name, so its label must come from
// the id. The pet "geist" names a picture that is not there, while "stein" names none and has only
// a colour.
const char* CATALOGUE = R"({
  "skins": [
    {"id": "mondlicht", "name": "Mondlicht", "name_en": "Moonlight", "erwerb": "spielzeit", "ab_stunden": 10,
     "gilt_fuer": "alle", "modulate": [0.8, 0.88, 1.0]},
    {"id": "abendrot", "name": "Abendrot", "name_en": "Dusk Glow", "erwerb": "level", "ab_level": 40, "gilt_fuer": "alle"},
    {"id": "kurenai", "name_en": "Crimson Armour", "erwerb": "gratis", "gilt_fuer": "crimson_ronin"},
    {"id": "sakura_geist", "erwerb": "gratis", "gilt_fuer": "blossom_ghost"}
  ],
  "faehigkeitsfarben": [{"id": "jade", "name_en": "Jade", "erwerb": "gratis", "hue_shift": 0.33}],
  "kulissen": [{"id": "tempelhof", "name_en": "Temple Court", "erwerb": "gratis", "bild": "assets/bg/bg_japan_temple.png"}],
  "haustiere": [
    {"id": "geist", "name_en": "Ghost Cat", "erwerb": "gratis", "sprite": "assets/pets/geist_katze.png", "frames": 4},
    {"id": "stein", "name_en": "Stone", "erwerb": "gratis", "modulate": [0.5, 0.5, 0.5]}
  ]
})";

// The catalogue in a temporary package, choices in a temporary user folder,
// play time and player level as the case sets them.
struct Wardrobe {
    // The readers given to Cosmetics capture this object and read its fields at each call, so a
    // test changes the play time or level by plain assignment. The object must therefore stay
    // where it was built.
    QTemporaryDir package, user;
    double playtime = 0.0;
    int64_t level = 0;
    Wardrobe() {
        view::Assets::set_root(QV_PACKAGE_DIR);
        const std::filesystem::path root = package.path().toStdString();
        std::filesystem::create_directories(root / "data");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the setup below can read it.
        std::ofstream(root / "data/kosmetik.json") << CATALOGUE;
        Cosmetics::setup({root, user.path().toStdString(), [this] { return level; }, [this] { return playtime; }});
    }
    // Windows left open by the opener go first, while Cosmetics can still answer them. Then the
    // setup is replaced, because its readers point into this object and the folders are about to
    // be removed.
    ~Wardrobe() {
        // topLevelWidgets() returns a list of its own, so deleting a window does not disturb the
        // loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == WardrobeWindow::KIND) delete w;
        Cosmetics::setup({});
    }
};

// The window belongs to the returned pointer, so deleting on close is switched off. It is not
// shown; tests that need focus use the opener instead. Declare it after the Wardrobe so that it is
// destroyed first.
std::unique_ptr<WardrobeWindow> window(const std::string& hero) {
    auto w = std::make_unique<WardrobeWindow>(hero);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(980, 820);
    return w;
}

// Finds a card by its "section/id" key, such as "skins/standard", or returns null. A rebuild
// replaces the cards, so look them up again after a click or a poll that changed something.
QWidget* card(QWidget& w, const QString& key) {
    for (QWidget* c : w.findChildren<QWidget*>("WardrobeCard"))
        if (c->property(MenuStyle::KARTE).toString() == key) return c;
    return nullptr;
}

QString child_text(QWidget* c, const char* name) {
    auto* l = c ? c->findChild<QLabel*>(name) : nullptr;
    return l ? l->text() : "<none>";
}

QPushButton* use(QWidget* c) { return c ? c->findChild<QPushButton*>("WardrobeUse") : nullptr; }
// Asks isHidden() and not isVisible(): in a window that was never shown no child is visible, while
// isHidden() still tells whether the mark itself was hidden. A null card counts as not locked.
bool locked(QWidget* c) { return c && !c->findChild<LockMark*>("WardrobeLock")->isHidden(); }

// findChildren lists children in the order they were added, so the result also shows the order of
// the cards. A section that is missing gives an empty list.
std::vector<QString> keys_of(QWidget& w, std::string_view section) {
    std::vector<QString> out;
    QWidget* s = w.findChild<QWidget*>(QStringLiteral("WardrobeSection_") + QString::fromUtf8(section.data(), section.size()));
    if (s)
        for (QWidget* c : s->findChildren<QWidget*>("WardrobeCard")) out.push_back(c->property(MenuStyle::KARTE).toString());
    return out;
}

// Several rounds, because handling one event can post another, such as a rebuild or a change of
// focus after a click.
void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

TEST(WardrobeWindow, BuildsFourSectionsWithTheStandardLookFirst) {
    Wardrobe f;
    auto w = window("crimson_ronin");
    EXPECT_EQ(w->objectName(), "cosmetics_window");
    EXPECT_EQ(w->windowTitle(), "Cosmetics");
    EXPECT_EQ(w->minimumSize(), QSize(610, 460));
    // The interval is only read here; the tests call poll() themselves instead of waiting a
    // second.
    EXPECT_EQ(w->_poll->interval(), 1000);
    QStringList headings;
    for (QLabel* l : w->findChildren<QLabel*>("WardrobeHeading")) headings << l->text();
    EXPECT_EQ(headings, (QStringList{"Fighter skin", "Ability color", "Scenery", "Pet"}));
    // Skins of other heroes are left out.
    EXPECT_EQ(keys_of(*w, Cosmetics::SKINS),
              (std::vector<QString>{"skins/standard", "skins/mondlicht", "skins/abendrot", "skins/kurenai"}));
    // The pets' first card is "none", where skins start with "standard".
    EXPECT_EQ(keys_of(*w, Cosmetics::HAUSTIERE).front(), "haustiere/none");
    QWidget* standard = card(*w, "skins/standard");
    EXPECT_EQ(child_text(standard, "WardrobeName"), "Standard");
    EXPECT_EQ(child_text(standard, "WardrobeAcquisition"), "Free");
    EXPECT_EQ(child_text(standard, "WardrobeState"), "Active");
    // The look in use cannot be chosen again, and the tooltip of the disabled button says why.
    EXPECT_FALSE(use(standard)->isEnabled());
    EXPECT_EQ(use(standard)->toolTip(), "Active");
    EXPECT_EQ(child_text(card(*w, "haustiere/none"), "WardrobeName"), "None");

    // "Use" on another free look: it is active, and the standard one selectable again.
    use(card(*w, "skins/kurenai"))->click();
    // The click may rebuild the cards, so the checks below fetch them afresh and use no earlier
    // pointer.
    settle();
    EXPECT_EQ(Cosmetics::selected(Cosmetics::SKINS, "crimson_ronin"), "kurenai");
    EXPECT_EQ(child_text(card(*w, "skins/kurenai"), "WardrobeState"), "Active");
    EXPECT_TRUE(use(card(*w, "skins/standard"))->isEnabled());
    EXPECT_EQ(use(card(*w, "skins/standard"))->toolTip(), "Use");
    // The choice is the hero's own; a scenery is the whole game's.
    EXPECT_EQ(Cosmetics::selected(Cosmetics::SKINS, "blossom_ghost"), "standard");
    use(card(*w, "kulissen/tempelhof"))->click();
    settle();
    // Read without a hero, since this choice is not kept per hero.
    EXPECT_EQ(Cosmetics::selected(Cosmetics::KULISSEN), "tempelhof");
    // The choice has also been written to a file, not just held in memory.
    EXPECT_TRUE(std::filesystem::exists(Cosmetics::config_file()));
}

TEST(WardrobeWindow, PlayTimeLookUnlocksWithinOnePoll) {
    Wardrobe f;
    // 7.2 hours played leaves 2.8 of the 10, which the text rounds up to "3 h left".
    f.playtime = 7.2 * 3600;
    auto w = window("crimson_ronin");
    QWidget* c = card(*w, "skins/mondlicht");
    EXPECT_EQ(child_text(c, "WardrobeAcquisition"), "Unlocks at 10 h played (3 h left)");
    EXPECT_TRUE(locked(c));
    EXPECT_EQ(child_text(c, "WardrobeState"), "");  // a lone lock sign
    EXPECT_FALSE(use(c)->isEnabled());
    // On a locked look the tooltip names the kind of lock.
    EXPECT_EQ(use(c)->toolTip(), "Playtime");

    // An unchanged poll rebuilds nothing.
    const int before = w->_rebuilds;
    w->poll();
    // The rebuild counter is the evidence that a poll without changes leaves the cards, and with
    // them the focus, alone.
    EXPECT_EQ(w->_rebuilds, before);

    // One second past the limit of 10 hours. The window picks the new value up through the reader
    // in the poll that follows.
    f.playtime = 10 * 3600 + 1;
    w->poll();
    // The unlock rebuilt the cards, so the old pointer must not be used any further.
    c = card(*w, "skins/mondlicht");
    EXPECT_EQ(child_text(c, "WardrobeAcquisition"), "Unlocked after 10 h played");
    EXPECT_FALSE(locked(c));
    EXPECT_TRUE(use(c)->isEnabled());
}

TEST(WardrobeWindow, LevelLookAndPets) {
    Wardrobe f;
    // One level short of the 40 that "abendrot" asks for; reaching exactly 40 is enough to unlock
    // it.
    f.level = 39;
    auto w = window("crimson_ronin");
    EXPECT_EQ(child_text(card(*w, "skins/abendrot"), "WardrobeAcquisition"), "From player level 40");
    EXPECT_EQ(use(card(*w, "skins/abendrot"))->toolTip(), "Player level");
    f.level = 40;
    w->poll();
    EXPECT_EQ(child_text(card(*w, "skins/abendrot"), "WardrobeAcquisition"), "Unlocked at player level 40");
    EXPECT_TRUE(use(card(*w, "skins/abendrot"))->isEnabled());

    // A pet whose picture is missing: lock and "Art coming", not usable.
    QWidget* ghost = card(*w, "haustiere/geist");
    EXPECT_TRUE(locked(ghost));
    EXPECT_EQ(child_text(ghost, "WardrobeState"), "Art coming");
    EXPECT_FALSE(use(ghost)->isEnabled());
    EXPECT_EQ(use(ghost)->toolTip(), "Art coming");
    // A pet without a picture path: its colour block, usable.
    QWidget* stone = card(*w, "haustiere/stein");
    EXPECT_FALSE(locked(stone));
    EXPECT_TRUE(use(stone)->isEnabled());
    // The preview is a plain block in the modulate colour: 0.5 * 255 = 127.5, rounded to 128 in
    // each channel.
    const QImage block = WardrobeWindow::preview(Cosmetics::HAUSTIERE, Cosmetics::entry(Cosmetics::HAUSTIERE, "stein"),
                                                 "crimson_ronin", 20, 10);
    EXPECT_EQ(block.pixelColor(5, 5), QColor(128, 128, 128));
    // No modulate and no picture: the dark block.
    CosmeticsEntry bare;
    bare.id = "x";
    EXPECT_EQ(WardrobeWindow::preview(Cosmetics::HAUSTIERE, bare, "", 4, 4).pixelColor(1, 1).name(),
              QColor::fromRgbF(0.2f, 0.18f, 0.17f).name());
}

TEST(WardrobeWindow, TextsAndColours) {
    Wardrobe f;
    CosmeticsEntry e;
    e.id = "fox_spirit_two";
    // With no name in either language the id is used, its underscores turned into spaces and each
    // word capitalised.
    EXPECT_EQ(WardrobeWindow::display_name(e), "Fox Spirit Two");
    e.name = "Fuchsgeist";
    EXPECT_EQ(WardrobeWindow::display_name(e), "Fuchsgeist");  // the other name when one is missing
    e.name_en = "Fox Spirit";
    EXPECT_EQ(WardrobeWindow::display_name(e), "Fox Spirit");
    {
        // The empty rows translate nothing. Only the language changes, which shows that the name
        // is picked from the entry's own fields and not from the translation rows.
        ui_test::GermanCatalogue de({});
        EXPECT_EQ(WardrobeWindow::display_name(e), "Fuchsgeist");
    }
    e.erwerb = "spielzeit";
    // Negative hours count as 0, and the fixture's play time of 0 already meets that.
    e.ab_stunden = -3;
    EXPECT_EQ(WardrobeWindow::acquisition_text(e), "Unlocked after 0 h played");
    // A kind of acquisition the window does not know is treated as free.
    e.erwerb = "other";
    EXPECT_EQ(WardrobeWindow::acquisition_text(e), "Free");

    const QColor base = WardrobeWindow::ability_colour(0.0);
    EXPECT_EQ(base.name(), "#f2b94b");
    // The shift goes round the colour circle, so 1.25 must give the same colour as 0.25.
    const QColor wrapped = WardrobeWindow::ability_colour(1.25), quarter = WardrobeWindow::ability_colour(0.25);
    EXPECT_EQ(wrapped.name(), quarter.name());
    // Only the hue may move; saturation and brightness stay those of the base colour, within
    // rounding.
    EXPECT_NEAR(quarter.hsvSaturationF(), base.hsvSaturationF(), 0.01);
    EXPECT_NEAR(quarter.valueF(), base.valueF(), 0.01);
    EXPECT_NE(quarter.name(), base.name());
}

TEST(WardrobeWindow, OpenerSwapsTheHeroAndFocusStaysOnTheCard) {
    Wardrobe f;
    WardrobeWindow* w = WardrobeWindow::oeffnen(nullptr, "crimson_ronin");
    ASSERT_NE(w, nullptr);
    // A widget has to be shown before it can take the focus.
    w->show();
    settle();
    EXPECT_NE(card(*w, "skins/kurenai"), nullptr);
    QPushButton* jade = use(card(*w, "faehigkeitsfarben/jade"));
    jade->setFocus();
    settle();
    // The focused card is identified by its key, because the key outlives the rebuild and the
    // button does not.
    ASSERT_EQ(MenuStyle::fokus_karte(w->_content), QString("faehigkeitsfarben/jade"));

    // A rebuild by the poll (a level-up changes the signature) keeps the focus on the card.
    f.level = 100;
    w->poll();
    QPushButton* again = use(card(*w, "faehigkeitsfarben/jade"));
    // A different button proves that the rebuild took place; without it the focus check below
    // would show nothing. The old pointer is only compared, not followed.
    EXPECT_NE(again, jade);
    EXPECT_EQ(QApplication::focusWidget(), again);

    // Opened for another hero: the same window, that hero's skins.
    EXPECT_EQ(WardrobeWindow::oeffnen(nullptr, "blossom_ghost"), w);
    EXPECT_EQ(w->hero_id(), "blossom_ghost");
    EXPECT_EQ(card(*w, "skins/kurenai"), nullptr);
    EXPECT_NE(card(*w, "skins/sakura_geist"), nullptr);
    // The entry has no name fields, so this label is made from its id.
    EXPECT_EQ(child_text(card(*w, "skins/sakura_geist"), "WardrobeName"), "Sakura Geist");
}

TEST(WardrobeWindow, HeroDetailsOpenItOnTheirHero) {
    Wardrobe f;
    clan_test::Clan c;
    // Gives the windows their game port for the length of the test; the clan is declared before it
    // and outlives it.
    WindowContextScope scope({.sim = &c.port});
    // Puts the openers in place for the whole process. Without them the button in the hero panel
    // would have nothing to call.
    WorldWindows::register_openers();
    {
        // The block ends the roster before the openers are taken away below. The wardrobe it
        // opened stays and is deleted by the fixture's destructor.
        clan_test::OpenRoster r(c.port, {1200, 780});
        r->_details_oeffnen("crimson_ronin");
        HeroPanelProbe::cosmetics_button(qv::ui::HeroDetailsProbe::hero_panel(r.w))->click();
        // The button returns nothing, so the window is looked up by its type among the open ones.
        auto* w = AuxWindowLayout::find_open<WardrobeWindow>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->hero_id(), "crimson_ronin");
    }
    // Openers outlive the test that registered them, so they are emptied here and later tests
    // start without them.
    HeroWindows::set_cosmetics_opener({});
    for (const char* d : {"map", "journal", "home", "cosmetics"}) WindowOpeners::set_opener(d, {});
}

TEST(WardrobeWindow, ALanguageChangeRebuildsInTheNewLanguage) {
    Wardrobe f;
    auto w = window("crimson_ronin");
    EXPECT_EQ(child_text(card(*w, "skins/mondlicht"), "WardrobeName"), "Moonlight");
    const int before = w->_rebuilds;
    {
        // Two interface texts are translated by rows. The name "Mondlicht" is not among them; it
        // comes from the look's own German field.
        ui_test::GermanCatalogue de({{"Fighter skin", "Kämpfer-Aussehen"}, {"Free", "Frei"}});
        // Installing a translator posts a language change to the top-level windows, and it reaches
        // this one only when events are processed.
        QApplication::processEvents();
        EXPECT_GT(w->_rebuilds, before);
        EXPECT_EQ(w->findChildren<QLabel*>("WardrobeHeading").front()->text(), "Kämpfer-Aussehen");
        EXPECT_EQ(child_text(card(*w, "skins/mondlicht"), "WardrobeName"), "Mondlicht");
        EXPECT_EQ(child_text(card(*w, "skins/standard"), "WardrobeAcquisition"), "Frei");
    }
    // Leaving the block removed the translator, which is a second language change; the same window
    // must find its way back to English.
    QApplication::processEvents();
    EXPECT_EQ(child_text(card(*w, "skins/mondlicht"), "WardrobeName"), "Moonlight");
}

// The packaged ability colours look like their names: the shipped hue
// shifts, applied to the base ability colour, land in the named hue's range
// ("Gold" had come out lime green).
TEST(WardrobeWindow, PackagedAbilityColoursMatchTheirNames) {
    // Reads the game's own catalogue from the source tree, not the small one above, and needs no
    // window or fixture.
    QFile f(QString(QV_SOURCE_DIR) + "/data/kosmetik.json");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray colours = QJsonDocument::fromJson(f.readAll()).object()["faehigkeitsfarben"].toArray();
    // Hues run from 0 to 1 round the circle, so Jade's 0.36 to 0.50 is about 130 to 180 degrees.
    const std::map<QString, std::pair<double, double>> hue_ranges = {
        {"Gold", {0.11, 0.16}}, {"Jade", {0.36, 0.50}}, {"Violet", {0.70, 0.84}}};
    int seen = 0;
    for (const QJsonValue& v : colours) {
        const QJsonObject o = v.toObject();
        const auto range = hue_ranges.find(o["name_en"].toString());
        // Colours with other names are passed over, so new ones can be added without touching this
        // test.
        if (range == hue_ranges.end()) continue;
        ++seen;
        // The base colour #f2b94b has a hue of about 0.11. A shift of 0.33, as in the small
        // catalogue above, would land near 0.44, inside Jade's range.
        const double hue = WardrobeWindow::ability_colour(o["hue_shift"].toDouble()).hsvHueF();
        EXPECT_GE(hue, range->second.first) << o["name_en"].toString().toStdString();
        EXPECT_LE(hue, range->second.second) << o["name_en"].toString().toStdString();
    }
    // Guards the loop itself: broken JSON gives an empty array and a renamed colour is skipped,
    // and both would otherwise pass without checking a thing.
    EXPECT_EQ(seen, 3);
}
