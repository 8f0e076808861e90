// The map window over a scripted game: build and header, ladder, the count
// guard, stations and their input, the chapter reward row, the destination
// panel and its commands, the chapter view, the hero panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include "../../view/fake_sim_port.h"
#include "../ui_support.h"
#include "view/assets.h"
#include "ui/frame/window_context.h"
#include "ui/world/map_widgets.h"
#include "ui/world/map_window.h"
#include "ui/heroes/roster_window.h"
#include "ui/items/inventory_window.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/window_openers.h"

using namespace qv;
using namespace qv::ui;

namespace qv::ui {
// Reads and drives the inner widgets of a MapWindow for the tests below, which build a Game,
// change the records in its port, call _auffrischen() or press something, and then look at the
// result through these accessors. The accessors hand out pointers to widgets that belong to the
// window, so a pointer is good only as long as its window lives. Accessors that use at() throw on
// an unknown key; those that index with [] expect a league number within range.
struct MapProbe {
    static QLabel* header(MapWindow& w) { return w._kopfzeile; }
    // Collects the step labels in the order of the window's own container. The ladder test relies
    // on that order: entry n has to be the label of honour n.
    static std::vector<QLabel*> ladder(MapWindow& w) {
        std::vector<QLabel*> out;
        for (auto& [n, s] : w._ehren) out.push_back(s.beschriftung);
        return out;
    }
    static LookPanel* step(MapWindow& w, int64_t n) { return w._ehren.at(n).wurzel; }
    static QLabel* state(MapWindow& w) { return w._ziel_text; }
    static QPushButton* enter(MapWindow& w) { return w._reisen_knopf; }
    static QPushButton* challenge(MapWindow& w) { return w._boss_fordern; }
    static QCheckBox* hold(MapWindow& w) { return w._boss_halten; }
    static QLabel* enemies(MapWindow& w) { return w._ziel_gegner; }
    static QLabel* battle(MapWindow& w) { return w._ziel_kampf; }
    static QLabel* loot_title(MapWindow& w) { return w._loot_titel; }
    static QWidget* loot_icons(MapWindow& w) { return w._loot_icons; }
    static QPushButton* loot_button(MapWindow& w) { return w._loot_knopf; }
    static QLabel* first_clear(MapWindow& w) { return w._erstsieg; }
    static QWidget* row(MapWindow& w) { return w._ziel_reihe_w; }
    static QScrollArea* column(MapWindow& w) { return w._ziel_scroll; }
    static QPushButton* claim(MapWindow& w, size_t l) { return w._zeilen[l].reward_claim; }
    static QLabel* reward(MapWindow& w, size_t l) { return w._zeilen[l].reward_status; }
    static QWidget* province(MapWindow& w, size_t l) { return w._zeilen[l].wurzel; }
    static Kartenpfad* path(MapWindow& w, size_t l) { return w._zeilen[l].path; }
    static QLabel* title(MapWindow& w, size_t l) { return w._zeilen[l].name; }
    static QPushButton* league_button(MapWindow& w, size_t l) { return w._liga_knoepfe[l]; }
    static QPushButton* toggle(MapWindow& w) { return w._chapter_toggle; }
    static QWidget* chapter_column(MapWindow& w) { return w._chapter_column; }
    static QWidget* province_column(MapWindow& w) { return w._province_column; }
    static QWidget* chapter(MapWindow& w, int64_t l) { return w._chapter_sections.at(l).root; }
    static QWidget* scenery(MapWindow& w, int64_t l) { return w._chapter_sections.at(l).scenery; }
    static QPushButton* chapter_button(MapWindow& w, const std::string& key) { return w._chapter_rows.at(key).button; }
    static ChapterNode* marker(MapWindow& w, const std::string& key) { return w._chapter_rows.at(key).marker; }
    static QWidget* band(MapWindow& w) { return w._band; }
    static QWidget* band_reward(MapWindow& w) { return w._band_reward; }
    static QWidget* footer(MapWindow& w) { return w._footer; }
    static QPushButton* back(MapWindow& w) { return w._zurueck; }
    static QWidget* hero_panel(MapWindow& w) { return w._hero_panel; }
    static QComboBox* picker(MapWindow& w) { return w._hero_picker; }
    static QLabel* hero_name(MapWindow& w) { return w._hero_name; }
    static QLabel* hero_stats(MapWindow& w) { return w._hero_stats; }
    static QPushButton* slot(MapWindow& w, const char* kind) { return w._hero_slots.at(kind); }
    static QPushButton* details(MapWindow& w) { return w._hero_details; }
    static QLabel* inventory_state(MapWindow& w) { return w._hero_inventory_state; }
    static QWidget* inventory_row(MapWindow& w) { return w._hero_inventory_row_w; }
    static QTimer* timer(MapWindow& w) { return w._hero_timer; }
    static int frame(MapWindow& w) { return w._frame_index; }
    // Moves the portrait off frame 0 by hand, so a test can see a later reset without waiting for
    // the timer.
    static void set_frame(MapWindow& w, int f) { w._frame_index = f; }
    // Calls the handler with a uid directly instead of through a button, so a test can also pass
    // the uid of a piece that has left the loot list.
    static void open_item(MapWindow& w, const std::string& uid) { w._hero_inventory_open(uid); }
    static void open_slot(MapWindow& w, const std::string& kind) { w._hero_equipment_open(kind); }
    static std::string hero(MapWindow& w) { return w._hero_id; }
};
}  // namespace qv::ui

namespace {

using view::testing::FakeSimPort;

// Three leagues of eight waves, a new game on 1-1, cap 9.
struct Game {
    // The window works on this port for its whole life, so a Game is declared before its window in
    // each test and is destroyed after it.
    FakeSimPort port;
    Game() {
        port.world_rec.league_count = 3;
        // The boss stage comes on top of the eight waves, so a league has nine stages and the
        // three leagues have 27.
        port.world_rec.waves_per_league = 8;
        port.world_rec.league_index = 0;
        port.world_rec.wave = 1;
        port.world_rec.best_stage = 1;
        port.world_rec.league_name = "Ashen Fields";
        port.world_rec.kanji = "灰";
        port.economy_rec.honor_cap = 9;
        port.economy_rec.honor_title = "Ronin";
        port.league_list = {{"Ashen Fields", "灰", "Oni Lord"}, {"River Gate", "川", ""}, {"Snow Pass", "雪", "Yuki"}};
    }
    // The party on (l, w) with the best stage b.
    void at(int64_t l, int64_t w, int64_t b) {
        port.world_rec.league_index = l;
        port.world_rec.wave = w;
        // Wave 9 is the boss stage, one past the eight normal waves. The best stage is a running
        // number over all leagues, nine to a league: at(1, 1, 10) is league index 1, wave 1, since
        // 1 x 9 + 1 = 10. The function does not check that b fits l and w.
        port.world_rec.is_boss = w == 9;
        port.world_rec.best_stage = b;
    }
};

std::unique_ptr<MapWindow> window(Game& g, QSize size = {1100, 820}) {
    auto w = std::make_unique<MapWindow>(g.port);
    // The unique_ptr owns the window. With delete-on-close left on, closing it would free it a
    // second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(size);
    // Fills the widgets from the port at once. The window is still hidden here, and Qt holds back
    // the resize event of a hidden widget until show(), so tests about the layout call show()
    // first.
    w->_auffrischen();
    return w;
}

// Sends one left-button event straight to the widget, and the handlers have run when it returns.
// "held" is the button state after the event: the left button for a press or a move, none for a
// release.
void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// Keys are "league:wave", with the league counted from 0 and the wave from 1, so "0:9" is the boss
// of the first league. An unknown key throws.
Station* station(MapWindow& w, const std::string& key) { return w._karten.at(key).wurzel; }

}  // namespace

TEST(MapWindow, BuildsEveryStationLabelAndTheHeaderLine) {
    Game g;
    auto w = window(g);
    EXPECT_EQ(w->objectName(), "map_window");
    EXPECT_EQ(w->windowTitle(), "Quorvanth — Map");
    EXPECT_EQ(w->minimumSize(), QSize(720, 420));
    // 3 leagues x (8 waves + 1 boss) = 27 stations.
    ASSERT_EQ(w->_karten.size(), 27u);
    // Stage labels are recognised by shape: three characters with a dash in the middle, such as
    // "1-1". Boss stations say "BOSS" instead, so 3 x 8 = 24 labels of the first sort and 3 of the
    // second are expected.
    int stage_labels = 0, boss_labels = 0;
    for (QLabel* l : w->findChildren<QLabel*>()) {
        const QString t = l->text();
        if (t == "BOSS") ++boss_labels;
        else if (t.size() == 3 && t[1] == '-') ++stage_labels;
    }
    EXPECT_EQ(stage_labels, 24);
    EXPECT_EQ(boss_labels, 3);
    EXPECT_TRUE(w->_karten.at("0:9").boss);
    EXPECT_EQ(w->_karten.at("0:9").symbol, "guard");
    EXPECT_EQ(w->_karten.at("0:1").symbol, "blade");
    // A new game selects 1-1 and shows league 1.
    EXPECT_EQ(w->ziel(), (map::Stage{0, 1}));
    EXPECT_EQ(w->liga_wahl(), 0);
    // The window has not been shown, so isVisible() would be false for both provinces.
    // isVisibleTo() asks whether the widget would appear if the window did.
    EXPECT_TRUE(MapProbe::province(*w, 0)->isVisibleTo(w.get()));
    EXPECT_FALSE(MapProbe::province(*w, 1)->isVisibleTo(w.get()));
    // The stage total counts each stage once per honour step, and honour 0 is a step too: 27 x (9
    // + 1) = 270.
    EXPECT_EQ(MapProbe::header(*w)->text(), "Ashen Fields · Wave 1/8 · Ronin · Honour 0 / 9 · 270 stages");
    for (size_t l = 0; l < 3; ++l) EXPECT_FALSE(MapProbe::title(*w, l)->text().endsWith(" —")) << l;
    EXPECT_EQ(MapProbe::title(*w, 1)->text(), "2. River Gate");
    EXPECT_EQ(MapProbe::league_button(*w, 2)->text(), "3. Snow Pass");
    // 1100 x 820 is wide enough for the long league text, so the button carries number and name
    // and has the full width of 160. The narrow test checks the short form.
    EXPECT_EQ(MapProbe::league_button(*w, 2)->width(), 160);
}

TEST(MapWindow, HeaderBossAndBattleParts) {
    Game g;
    g.port.world_rec.wave = 2;
    g.port.world_rec.encounter = 2;
    g.port.world_rec.encounters_per_wave = 3;
    auto w = window(g);
    EXPECT_TRUE(MapProbe::header(*w)->text().startsWith("Ashen Fields · Wave 2/8 · Battle 2/3 · Ronin"))
        << MapProbe::header(*w)->text().toStdString();
    g.at(0, 9, 9);
    // One battle per wave would drop the "Battle" part by itself, and so would the boss flag set
    // just above. This step checks only the resulting line; the rules test separates the two by
    // keeping three battles on a boss wave.
    g.port.world_rec.encounters_per_wave = 1;
    w->_auffrischen();
    EXPECT_TRUE(MapProbe::header(*w)->text().startsWith("Ashen Fields · Wave Boss · Ronin"));
}

TEST(MapWindow, LadderFollowsTheCapAndFreezesOnOtherCounts) {
    // Each cap gets a new Game and a new window, so the ladder is built for that cap from the
    // start and not changed afterwards.
    for (const int64_t cap : {6, 9}) {
        Game g;
        g.port.economy_rec.honor_cap = cap;
        g.port.economy_rec.honor = 2;
        auto w = window(g);
        const auto labels = MapProbe::ladder(*w);
        // Honour 0 has a step of its own, hence one label more than the cap: 7 labels for cap 6
        // and 10 for cap 9.
        ASSERT_EQ(int64_t(labels.size()), cap + 1);
        for (int64_t n = 0; n <= cap; ++n) EXPECT_EQ(labels[size_t(n)]->text(), QString("Honour %1").arg(n));
        // With cap 6 the total is 27 x 7 = 189, with cap 9 it is 27 x 10 = 270.
        EXPECT_TRUE(MapProbe::header(*w)->text().endsWith(QString("Honour 2 / %1 · %2 stages").arg(cap).arg(27 * (cap + 1))));
        EXPECT_EQ(MapProbe::step(*w, 2)->toolTip(), "Current honour");
        EXPECT_EQ(MapProbe::step(*w, 1)->toolTip(), "Reached honour");
        EXPECT_EQ(MapProbe::step(*w, 3)->toolTip(), "Not reached");
        // An honour above the cap shows as the cap.
        g.port.economy_rec.honor = 40;
        w->_auffrischen();
        EXPECT_EQ(MapProbe::step(*w, cap)->toolTip(), "Current honour");
    }
    // Other league or wave counts: the content keeps its last state.
    Game g;
    auto w = window(g);
    const QString before = MapProbe::header(*w)->text();
    // The stations were built for three leagues of eight waves, so a refresh that finds other
    // counts must leave the content alone. The party moves to wave 2 at the same time; without
    // that move the header would read the same whether or not the refresh was skipped.
    g.port.world_rec.league_count = 4;
    g.at(0, 2, 2);
    w->_auffrischen();
    EXPECT_EQ(MapProbe::header(*w)->text(), before);
    // Puts the league count back and changes the wave count instead, so each of the two counts is
    // shown to stop the refresh on its own.
    g.port.world_rec.league_count = 3;
    g.port.world_rec.waves_per_league = 6;
    w->_auffrischen();
    EXPECT_EQ(MapProbe::header(*w)->text(), before);
    // The record already has best stage 2, which would make this station the current one. The old
    // tooltip shows that the stations were left alone as well as the header.
    EXPECT_EQ(w->_karten.at("0:2").wurzel->toolTip(), "Not yet");
}

TEST(MapWindow, StationPressDragAndAccept) {
    Game g;
    // The selection starts on the party's stage 5, so finding it on 3 later can only come from the
    // press.
    g.at(0, 5, 5);
    auto w = window(g);
    w->show();
    Station* s = station(*w, "0:3");
    // A press moved by 6 px still selects.
    mouse(s, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    mouse(s, QEvent::MouseMove, {16, 10}, Qt::LeftButton);
    mouse(s, QEvent::MouseButtonRelease, {16, 10}, Qt::NoButton);
    EXPECT_EQ(w->ziel(), (map::Stage{0, 3}));
    // 7 px makes it a drag: no selection.
    Station* t = station(*w, "0:2");
    mouse(t, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    mouse(t, QEvent::MouseMove, {17, 10}, Qt::LeftButton);
    mouse(t, QEvent::MouseButtonRelease, {17, 10}, Qt::NoButton);
    EXPECT_EQ(w->ziel(), (map::Stage{0, 3}));
    // A release without a press selects nothing.
    mouse(t, QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
    EXPECT_EQ(w->ziel(), (map::Stage{0, 3}));
    // The accept key selects; a locked station can be selected too.
    QTest::keyClick(station(*w, "0:7"), Qt::Key_Return);
    EXPECT_EQ(w->ziel(), (map::Stage{0, 7}));
    // The state text has one fact per line: the place, then the state, then the best time.
    // value(1) picks the state and gives an empty string, not a crash, if the line is missing.
    EXPECT_EQ(MapProbe::state(*w)->text().split(QChar(10)).value(1), "Locked — advance through the preceding stages");
    // A key without a station is ignored.
    w->_auswaehlen(5, 1);
    // League index 5 is outside 0 to 2, so the earlier selection has to survive the call.
    EXPECT_EQ(w->ziel(), (map::Stage{0, 7}));
}

TEST(MapWindow, StationStatesTooltipsAndLinks) {
    Game g;
    // The party stands on stage 3 while the best stage is 5. Stage 3 is thus both reached and
    // current, which is the case where "here" must win over "done".
    g.at(0, 3, 5);
    g.port.world_rec.encounter = 2;
    g.port.world_rec.encounters_per_wave = 3;
    // Best times are keyed by league index and wave. 12.6 s is shown as 13 s, rounded to the
    // nearest second and not cut off.
    g.port.best_times[{0, 2}] = 12.6;
    auto w = window(g);
    EXPECT_EQ(station(*w, "0:2")->toolTip(), "Reached · available to revisit\nBest: 13 s");
    EXPECT_EQ(station(*w, "0:3")->toolTip(), "Current\nBattle 2/3");
    EXPECT_EQ(station(*w, "0:7")->toolTip(), "Not yet");
    // The party's stage is styled "here" (3 px gold edge, or the light
    // selection edge), never "done".
    EXPECT_EQ(station(*w, "0:3")->look().fill, QColor("#20170d"));
    EXPECT_EQ(station(*w, "0:2")->look().fill, QColor("#19160f"));
    // Stage 9 lies beyond the best stage 5, and the boss station has its own edge colour even
    // while it is locked.
    EXPECT_EQ(station(*w, "0:9")->look().edge, QColor("#8a3f4b"));
    EXPECT_TRUE(w->_karten.at("0:3").bild->active);
    EXPECT_TRUE(w->_karten.at("0:7").bild->locked);
    // The link into 6 is dashed until 6 is reached, then solid.
    EXPECT_FALSE(station(*w, "0:6")->property("available").toBool());
    g.at(0, 6, 6);
    w->_auffrischen();
    EXPECT_TRUE(station(*w, "0:6")->property("available").toBool());
    // A link is drawn through 17 points, that is 16 short pieces with both end points included.
    EXPECT_EQ(MapProbe::path(*w, 0)->_route_points(6).size(), 17u);
}

TEST(MapWindow, ChapterRewardClaimTurnsIntoClaimed) {
    Game g;
    // Best stage 10 is 9 + 1: all of league index 0 is behind the party and league index 1 has
    // just begun.
    g.at(1, 1, 10);
    // The values are the gold, then claimed, then claimable. Only the last one differs between the
    // two rewards, and it alone turns "Locked" into "Ready".
    g.port.chapter_rewards[0] = {500, false, true};
    g.port.chapter_rewards[1] = {800, false, false};
    auto w = window(g);
    EXPECT_EQ(MapProbe::reward(*w, 1)->text(), "Chapter reward · Locked · 800 Gold");
    EXPECT_FALSE(MapProbe::claim(*w, 1)->isEnabled());
    QPushButton* claim = MapProbe::claim(*w, 0);
    EXPECT_EQ(MapProbe::reward(*w, 0)->text(), "Chapter reward · Ready · 500 Gold");
    ASSERT_TRUE(claim->isEnabled());
    claim->click();
    EXPECT_EQ(g.port.commands.back(), "claim_chapter_reward 0");
    EXPECT_EQ(g.port.economy_rec.gold, 500);
    // No refresh is called after the click, so the claim handler itself has to bring the button
    // and the status line up to date. Otherwise the button would stay enabled for a reward already
    // paid.
    EXPECT_EQ(claim->text(), "Claimed");
    EXPECT_FALSE(claim->isEnabled());
    EXPECT_EQ(MapProbe::reward(*w, 0)->text(), "Chapter reward · Claimed · 500 Gold");
}

// Large figures follow the language's grouping; hero names are shown
// through the catalogue, in the picker as in the name line.
TEST(MapWindow, GroupedFiguresAndTranslatedHeroNames) {
    Game g;
    g.at(1, 1, 10);
    g.port.chapter_rewards[0] = {2000000, false, true};
    auto& a = g.port.add_hero(0, "ronin", "ronin", 8);
    a.name = "Crimson Ronin";
    a.level = 40;
    a.xp = 12345;
    a.xp_needed = 250000;
    a.hp = 7609;
    a.hp_max = 12000;
    a.damage = 1500;
    auto w = window(g, {1500, 900});
    w->show();
    EXPECT_EQ(MapProbe::reward(*w, 0)->text(), "Chapter reward · Ready · 2,000,000 Gold");
    EXPECT_EQ(MapProbe::hero_stats(*w)->text(), "Level 40 · XP 12,345 / 250,000\nHealth 7,609 / 12,000 · Damage 1,500");
    {
        // The catalogue is in force only inside this block. Figures go into the texts through %s
        // because they are grouped beforehand, with the separator of the current language: 12,345
        // becomes 12.345. The hero's name is looked up as a catalogue key like any other text.
        ui_test::GermanCatalogue de({{"Chapter reward · Ready · %s Gold", "Kapitelbelohnung · Bereit · %s Gold"},
                                     {"Level %d · XP %s / %s", "Stufe %d · EP %s / %s"},
                                     {"Health %s / %s · Damage %s", "Leben %s / %s · Schaden %s"},
                                     {"Crimson Ronin", "Karmesin-Ronin"}});
        w->_auffrischen();
        EXPECT_EQ(MapProbe::reward(*w, 0)->text(), "Kapitelbelohnung · Bereit · 2.000.000 Gold");
        EXPECT_EQ(MapProbe::hero_stats(*w)->text(), "Stufe 40 · EP 12.345 / 250.000\nLeben 7.609 / 12.000 · Schaden 1.500");
        EXPECT_EQ(MapProbe::hero_name(*w)->text(), "Karmesin-Ronin");
        // The party is the same as before, and still the picker entry must change. A refresh that
        // rebuilt the picker only for a different set of heroes would keep the old language here.
        EXPECT_EQ(MapProbe::picker(*w)->itemText(0), "Karmesin-Ronin");
    }
    // The catalogue went away with the block above, so this refresh has to bring the English name
    // back.
    w->_auffrischen();
    EXPECT_EQ(MapProbe::picker(*w)->itemText(0), "Crimson Ronin");
}

TEST(MapWindow, DestinationCurrentReachedLockedAndEnter) {
    Game g;
    g.at(0, 4, 5);
    // One foe is alive and one has 0 health. Only the living one counts, so the line below says 1
    // and not 2.
    g.port.add_foe(0, 10).hp = 20;
    g.port.add_foe(1, 12).hp = 0;
    auto w = window(g);
    EXPECT_EQ(MapProbe::state(*w)->text(), "Ashen Fields / Wave 4\nCurrent destination\nNo completion time recorded");
    EXPECT_EQ(MapProbe::enter(*w)->text(), "Current");
    EXPECT_FALSE(MapProbe::enter(*w)->isEnabled());
    EXPECT_EQ(MapProbe::enter(*w)->toolTip(), "You are already fighting here.");
    EXPECT_FALSE(MapProbe::enemies(*w)->isHidden());
    EXPECT_EQ(MapProbe::enemies(*w)->text(), "Enemies remaining: 1");
    EXPECT_FALSE(MapProbe::battle(*w)->isHidden());

    w->_auswaehlen(0, 2);
    EXPECT_EQ(MapProbe::state(*w)->text().split('\n').value(1), "Available to revisit");
    // The count of enemies belongs to the fight the party is in, so it disappears as soon as
    // another stage is selected.
    EXPECT_TRUE(MapProbe::enemies(*w)->isHidden());
    ASSERT_TRUE(MapProbe::enter(*w)->isEnabled());
    EXPECT_EQ(MapProbe::enter(*w)->toolTip(), "Travel to this stage.");
    // The fake port carries out the journey, so the party really stands on wave 2 afterwards and
    // the button can read "Current" without an explicit refresh.
    MapProbe::enter(*w)->click();
    EXPECT_EQ(g.port.commands.back(), "travel_to 0 2");
    // The selection now sits on the party's stage and follows it.
    EXPECT_EQ(MapProbe::enter(*w)->text(), "Current");
    // The party moves on from 2 to 3. The selection was on the stage it left, so it goes along; a
    // selection on any other stage would have stayed.
    g.at(0, 3, 5);
    w->_auffrischen();
    EXPECT_EQ(w->ziel(), (map::Stage{0, 3}));

    // Stage 8 is above the best stage 5. It can be selected, but the button has to stay off.
    w->_auswaehlen(0, 8);
    EXPECT_EQ(MapProbe::enter(*w)->text(), "Locked");
    EXPECT_FALSE(MapProbe::enter(*w)->isEnabled());
    EXPECT_EQ(MapProbe::enter(*w)->toolTip(), "Reach this stage first to unlock it.");
}

TEST(MapWindow, BossHoldAndChallenge) {
    Game g;
    // The boss of the first league is stage 9, one above the best stage 8, so the challenge is
    // still closed.
    g.at(0, 8, 8);
    auto w = window(g);
    // The boss stage not reached yet.
    EXPECT_FALSE(MapProbe::challenge(*w)->isEnabled());
    EXPECT_EQ(MapProbe::challenge(*w)->toolTip(), "Reach this league's boss first.");
    g.port.world_rec.best_stage = 9;
    w->_auswaehlen(2, 1);  // another league shown: the challenge concerns the party's league
    EXPECT_TRUE(MapProbe::challenge(*w)->isEnabled());
    EXPECT_EQ(MapProbe::challenge(*w)->toolTip(), "Fight the boss now.");
    // One command per toggle; none from a refresh that finds the flag changed.
    MapProbe::hold(*w)->click();
    MapProbe::hold(*w)->click();
    EXPECT_EQ(g.port.hold_calls, (std::vector<bool>{true, false}));
    // Here the flag changes on the game's side. Qt emits toggled() for a setChecked() from code as
    // well, so a refresh must update the box without passing that on as a command; the call count
    // stays at 2.
    g.port.hold = true;
    w->_auffrischen();
    EXPECT_TRUE(MapProbe::hold(*w)->isChecked());
    EXPECT_EQ(g.port.hold_calls.size(), 2u);
    MapProbe::challenge(*w)->click();
    EXPECT_EQ(g.port.commands.back(), "challenge_boss");
    // The fake port sets the boss flag on the challenge. The button then goes off for a different
    // reason than at the start of the test, which the tooltip has to tell apart.
    EXPECT_TRUE(g.port.world_rec.is_boss);
    EXPECT_FALSE(MapProbe::challenge(*w)->isEnabled());
    EXPECT_EQ(MapProbe::challenge(*w)->toolTip(), "The boss is already here.");
    // Battle line and bar are not shown on the boss wave.
    w->_auswaehlen(0, 9);
    EXPECT_TRUE(MapProbe::battle(*w)->isHidden());
}

TEST(MapWindow, EquipmentOffersAndFirstClear) {
    Game g;
    g.at(0, 2, 2);
    g.port.first_clear_rate = 0.25;
    // A normal stage offers a chance without kinds or grades, and 0.05 is shown as "5 %". The boss
    // offer below has kinds and grades and is described as one random drop.
    view::DestinationLoot normal;
    normal.known = true;
    normal.chance = 0.05;
    g.port.destination_offers[{0, 2}] = normal;
    view::DestinationLoot boss;
    boss.known = true;
    boss.kinds = {"blade", "guard", "ki"};
    boss.grades = {{"Common", 0.06}, {"Rare", 0.12}};
    g.port.destination_offers[{0, 9}] = boss;
    // Stage 3 gets no entry in the offers, which is what the "No equipment drops" case further
    // down depends on.
    auto w = window(g);
    EXPECT_EQ(MapProbe::loot_title(*w)->text(), "Occasional equipment drop (5 %).");
    EXPECT_EQ(MapProbe::loot_button(*w)->text(), "Equipment info");
    EXPECT_EQ(MapProbe::first_clear(*w)->text(), "First clear: +25% of the stage's gold");
    w->_auswaehlen(0, 3);
    EXPECT_EQ(MapProbe::loot_title(*w)->text(), "No equipment drops at this stage");
    w->_auswaehlen(0, 9);
    EXPECT_EQ(MapProbe::loot_title(*w)->text(), "Possible equipment · one random drop");
    EXPECT_EQ(MapProbe::loot_button(*w)->text(), "Possible equipment");
    QStringList tips;
    // findChildren() returns every label still attached to the parent, including those the window
    // has marked "gone". Without the filter, icons that are no longer part of the row could be
    // counted.
    for (QLabel* l : MapProbe::loot_icons(*w)->findChildren<QLabel*>())
        if (!l->property("gone").toBool()) tips << l->toolTip();
    EXPECT_EQ(tips, (QStringList{"Blade", "Guard", "Charm"}));
    // The dialog is found as a child of the window before anyone has opened it, and its contents
    // already match the selected boss stage.
    QDialog* dialog = w->findChild<QDialog*>("DestinationLootDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Ashen Fields / Guardian · Oni Lord · Equipment");
    QStringList grades;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (!l->property("gone").toBool() && l->text().contains("equipment bonus")) grades << l->text();
    EXPECT_EQ(grades, (QStringList{"Common · +6% equipment bonus", "Rare · +12% equipment bonus"}));

    // The equipment dialog opens without blocking the map.
    MapProbe::loot_button(*w)->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    dialog->accept();

    // A second game with no first-clear rate set. The line then says that the rewards are
    // unavailable and shows no percentage.
    Game none;
    auto w0 = window(none);
    EXPECT_EQ(MapProbe::first_clear(*w0)->text(), "First-clear rewards: unavailable");
}

TEST(MapWindow, NarrowWindowShowsTheRowWithStateAndBestTime) {
    Game g;
    g.at(0, 3, 5);
    g.port.best_times[{0, 3}] = 40.4;
    auto w = window(g, {720, 420});
    w->show();
    EXPECT_TRUE(MapProbe::column(*w)->isHidden());
    EXPECT_FALSE(MapProbe::row(*w)->isHidden());
    // There is one state label for both layouts, and it changes its parent between the column and
    // the row. Code that keeps the label must not assume a fixed parent.
    EXPECT_EQ(MapProbe::state(*w)->parentWidget(), MapProbe::row(*w));
    EXPECT_EQ(MapProbe::state(*w)->text(), "Current destination\nBest: 40 s");
    // The row has room for the state and the best time only, so the full text with the place moves
    // into the tooltip. 40.4 s rounds down to 40 s.
    EXPECT_EQ(MapProbe::state(*w)->toolTip(), "Ashen Fields / Wave 3\nCurrent destination\nBest: 40 s");
    EXPECT_EQ(MapProbe::league_button(*w, 0)->text(), "1");
    EXPECT_EQ(MapProbe::league_button(*w, 0)->size(), QSize(44, 28));
    // Back to the wide layout.
    w->resize(1100, 820);
    // No refresh stands between the resize and this check: the resize alone has to switch the
    // layout back.
    EXPECT_FALSE(MapProbe::column(*w)->isHidden());
    EXPECT_NE(MapProbe::state(*w)->parentWidget(), MapProbe::row(*w));
}

TEST(MapWindow, ChapterView) {
    Game g;
    g.at(0, 3, 5);
    auto w = window(g, {1100, 820});
    w->show();
    QPushButton* toggle = MapProbe::toggle(*w);
    toggle->click();
    EXPECT_TRUE(w->chapter_mode());
    EXPECT_EQ(toggle->text(), "Province Map");
    EXPECT_FALSE(MapProbe::chapter_column(*w)->isHidden());
    EXPECT_TRUE(MapProbe::province_column(*w)->isHidden());
    EXPECT_FALSE(MapProbe::band(*w)->isHidden());
    EXPECT_FALSE(MapProbe::chapter(*w, 0)->isHidden());
    EXPECT_TRUE(MapProbe::chapter(*w, 1)->isHidden());
    // Markers per state; the boss keeps its cross.
    EXPECT_EQ(MapProbe::marker(*w, "0:3")->glyph(), "dot");
    EXPECT_EQ(MapProbe::marker(*w, "0:2")->glyph(), "tick");
    EXPECT_EQ(MapProbe::marker(*w, "0:7")->glyph(), "dash");
    EXPECT_EQ(MapProbe::marker(*w, "0:9")->glyph(), "cross");
    EXPECT_TRUE(MapProbe::chapter_button(*w, "0:3")->text().endsWith("Current"));
    EXPECT_TRUE(MapProbe::chapter_button(*w, "0:2")->text().endsWith("Reached · revisit"));
    EXPECT_EQ(MapProbe::chapter_button(*w, "0:9")->text(), "1-9  /  Guardian · Oni Lord     Locked");
    // A locked row selects (by a marker release too).
    MapProbe::chapter_button(*w, "0:7")->click();
    EXPECT_EQ(w->ziel(), (map::Stage{0, 7}));
    // A press alone selects nothing; the release does.
    mouse(MapProbe::marker(*w, "0:8"), QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    EXPECT_EQ(w->ziel(), (map::Stage{0, 7}));
    mouse(MapProbe::marker(*w, "0:8"), QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
    EXPECT_EQ(w->ziel(), (map::Stage{0, 8}));
    EXPECT_TRUE(MapProbe::marker(*w, "0:8")->selected);
    // A locked stage can be selected in the chapter view too, but it still cannot be entered.
    EXPECT_FALSE(MapProbe::enter(*w)->isEnabled());
    // Another league's button shows that chapter with wave 1 selected.
    MapProbe::league_button(*w, 1)->click();
    EXPECT_FALSE(MapProbe::chapter(*w, 1)->isHidden());
    EXPECT_EQ(w->ziel(), (map::Stage{1, 1}));
    // Scenery only from 1400 x 700.
    EXPECT_TRUE(MapProbe::scenery(*w, 1)->isHidden());
    // Both limits are inclusive, so exactly 1400 x 700 already shows the scenery.
    w->resize(1400, 700);
    EXPECT_FALSE(MapProbe::scenery(*w, 1)->isHidden());
    // Below 600 px the band is slim and carries "Back"; the footer is gone.
    w->resize(1100, 560);
    // The footer is hidden at this height, so "Back" has to move into the band first; a button
    // left in the footer would disappear with it.
    EXPECT_EQ(MapProbe::back(*w)->parentWidget(), MapProbe::band(*w));
    EXPECT_TRUE(MapProbe::footer(*w)->isHidden());
    EXPECT_TRUE(MapProbe::band_reward(*w)->isHidden());
    // Toggling back returns "Back" to the footer.
    toggle->click();
    EXPECT_FALSE(w->chapter_mode());
    EXPECT_EQ(toggle->text(), "Chapter View");
    // The window is still only 560 px high. The slim band belongs to the chapter view alone, so
    // leaving that view brings the footer back at any height.
    EXPECT_EQ(MapProbe::back(*w)->parentWidget(), MapProbe::footer(*w));
    EXPECT_FALSE(MapProbe::footer(*w)->isHidden());
    EXPECT_TRUE(MapProbe::band(*w)->isHidden());
}

TEST(MapWindow, HeroPanelWithoutAParty) {
    Game g;
    // 1500 px is the smallest width at which the hero panel appears.
    auto w = window(g, {1500, 900});
    w->show();
    EXPECT_FALSE(MapProbe::hero_panel(*w)->isHidden());
    EXPECT_FALSE(MapProbe::picker(*w)->isEnabled());
    EXPECT_EQ(MapProbe::picker(*w)->count(), 0);
    EXPECT_EQ(MapProbe::hero_name(*w)->text(), "No active fighter");
    EXPECT_EQ(MapProbe::hero_stats(*w)->text(), "No active fighter data");
    for (const char* kind : {"blade", "guard", "ki"}) {
        EXPECT_TRUE(MapProbe::slot(*w, kind)->text().endsWith("\nEmpty")) << kind;
        EXPECT_TRUE(MapProbe::slot(*w, kind)->property("dimmed").toBool()) << kind;
    }
    EXPECT_FALSE(MapProbe::details(*w)->isEnabled());
    EXPECT_EQ(MapProbe::details(*w)->toolTip(), "No active fighter");
    // The inventory line names the inventory the panel shows, not the stash.
    EXPECT_EQ(MapProbe::inventory_state(*w)->text(), "No equipment in inventory");
    // With no hero there is nothing to open an inventory for. The number of top-level widgets
    // before and after shows that the slot created no window.
    const size_t windows = QApplication::topLevelWidgets().size();
    MapProbe::open_slot(*w, "blade");
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
}

TEST(MapWindow, HeroPanelGearItemsAndChoice) {
    Game g;
    auto& a = g.port.add_hero(0, "kenji", "ronin", 8);
    a.name = "Kenji";
    a.level = 4;
    a.xp = 30;
    a.xp_needed = 120;
    // Health and damage are rounded to whole numbers for display: 88.4 becomes 88 and 14.6 becomes
    // 15.
    a.hp = 88.4;
    a.hp_max = 120;
    a.damage = 14.6;
    g.port.add_hero(1, "aiko", "bogen", 9).name = "Aiko";
    sim::LootView ki;
    ki.index = 0;
    ki.uid = "u7";
    ki.art = "ki";
    ki.name = "Rare";
    ki.bonus = 0.18;
    // "held" carries the id of the hero who wears the piece. It matches the shown hero, so the
    // piece fills the charm slot, and it is counted in the inventory line as well.
    ki.held = "kenji";
    g.port.loot_list = {ki};
    auto w = window(g, {1500, 900});
    w->show();
    EXPECT_EQ(MapProbe::hero(*w), "kenji");
    EXPECT_EQ(MapProbe::hero_stats(*w)->text(), "Level 4 · XP 30 / 120\nHealth 88 / 120 · Damage 15");
    EXPECT_EQ(MapProbe::slot(*w, "ki")->text(), "Charm\n+18%");
    EXPECT_EQ(MapProbe::slot(*w, "ki")->toolTip(), "Charm: Rare · +18% · Open inventory");
    EXPECT_EQ(MapProbe::slot(*w, "blade")->toolTip(), "Blade: Empty · Open inventory");
    EXPECT_EQ(MapProbe::inventory_state(*w)->text(), "INVENTORY · 1 items");
    QPushButton* item = nullptr;
    for (QPushButton* b : MapProbe::inventory_row(*w)->findChildren<QPushButton*>())
        if (!b->property("gone").toBool()) item = b;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->objectName(), "MapLoot" + QString("u7"));
    EXPECT_EQ(item->property("loot_uid").toString(), "u7");
    // The same kind reads "Charm" on the slot and "Ki" on the inventory piece. Both spellings are
    // expected.
    EXPECT_EQ(item->toolTip(), "Rare · Ki · +18%");
    // An item sold in the meantime: its press opens nothing.
    g.port.loot_list.clear();
    // The list was emptied without a refresh, so the button on screen still carries "u7". The
    // handler must look the uid up in the current list and do nothing when it is missing.
    const size_t windows = QApplication::topLevelWidgets().size();
    MapProbe::open_item(*w, "u7");
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    // The picker steps with the arrow keys, wrapping.
    MapProbe::picker(*w)->setFocus();
    QTest::keyClick(MapProbe::picker(*w), Qt::Key_Left);
    // Left from the first of two heroes wraps round to the last one.
    EXPECT_EQ(MapProbe::hero(*w), "aiko");
    MapProbe::set_frame(*w, 3);
    // The chosen hero leaves: back to the first hero, portrait at frame 0.
    g.port.party_list.erase(g.port.party_list.begin() + 1);
    w->_auffrischen();
    EXPECT_EQ(MapProbe::hero(*w), "kenji");
    EXPECT_EQ(MapProbe::frame(*w), 0);
    // Narrower than 1500 px: hidden and the animation stopped.
    w->resize(1200, 900);
    EXPECT_TRUE(MapProbe::hero_panel(*w)->isHidden());
    // Refreshes once more while the panel is hidden, since a refresh must not start the timer
    // again.
    w->_auffrischen();
    EXPECT_FALSE(MapProbe::timer(*w)->isActive());
}

TEST(MapWindow, OpenerRaisesTheOneWindow) {
    Game g;
    // The opener returns the window that is already open, if there is one, and brings it back from
    // the minimized state. The window has no parent here, so the test has to delete it; left
    // alive, it could be found by a later opener in the same run.
    MapWindow* first = MapWindow::oeffnen(nullptr, g.port);
    ASSERT_NE(first, nullptr);
    first->showMinimized();
    MapWindow* again = MapWindow::oeffnen(nullptr, g.port);
    EXPECT_EQ(again, first);
    EXPECT_FALSE(again->isMinimized());
    delete first;
}

TEST(MapWindow, HeroPortraitAnimatesOnlyWhileShownWide) {
    // The asset root is shared by the whole test program, so it is cleared again at the end and
    // later tests start without it.
    view::Assets::set_root(QV_PACKAGE_DIR);
    Game g;
    g.port.add_hero(0, "azure_knight", "ronin", 8).name = "Azure";
    auto w = window(g, {1500, 900});
    w->show();
    w->_auffrischen();
    EXPECT_TRUE(MapProbe::timer(*w)->isActive());
    EXPECT_EQ(MapProbe::frame(*w), 0);
    // qWait() runs the event loop, without which the timer could not fire. The wait is one
    // interval plus 60 ms, and the check accepts more than one step because a slow machine may
    // wait longer.
    QTest::qWait(MapProbe::timer(*w)->interval() + 60);
    EXPECT_GE(MapProbe::frame(*w), 1);
    // Narrower than 1500 px: the panel hides and the animation stops.
    w->resize(1200, 900);
    w->_auffrischen();
    EXPECT_TRUE(MapProbe::hero_panel(*w)->isHidden());
    EXPECT_FALSE(MapProbe::timer(*w)->isActive());
    view::Assets::set_root({});
}

TEST(MapWindow, LanguageChangeRenamesTheLadderAndTheChapters) {
    Game g;
    auto w = window(g);
    {
        ui_test::GermanCatalogue de({{"Honour %d", "Ehre %d"}, {"CHAPTER %d  /  %s", "KAPITEL %d  /  %s"}});
        // No refresh is called here or after the block, so the window has to react to the change
        // of language itself, in both directions.
        EXPECT_EQ(MapProbe::ladder(*w)[3]->text(), "Ehre 3");
    }
    EXPECT_EQ(MapProbe::ladder(*w)[3]->text(), "Honour 3");
}

TEST(MapWindow, HeroPanelLeadsIntoTheInventoryAndTheClanWindow) {
    Game g;
    g.port.add_hero(0, "kenji", "ronin", 8).name = "Kenji";
    g.port.add_hero(1, "aiko", "bogen", 9).name = "Aiko";
    sim::LootView blade;
    // The index agrees with the place in loot_list, and the inventory's selection is checked
    // against it below: 0 for the blade, 1 for the charm.
    blade.index = 0, blade.uid = "u1", blade.art = "blade", blade.name = "Common", blade.bonus = 0.06;
    sim::LootView ki;
    ki.index = 1, ki.uid = "u2", ki.art = "ki", ki.name = "Rare", ki.bonus = 0.18, ki.held = "kenji";
    g.port.loot_list = {blade, ki};
    ui::WindowContext c;
    c.sim = &g.port;
    // The context carries the port for windows opened from the panel. The scope object stands
    // before the window and lives to the end of the test, so the context is in force for every
    // press below.
    const ui::WindowContextScope scope(std::move(c));
    auto w = window(g, {1500, 900});
    // An unworn piece: the inventory on it, compared with the panel's hero.
    MapProbe::open_item(*w, "u1");
    auto* inv = AuxWindowLayout::find_open<InventoryWindow>();
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(inv->_vergleich_held, "kenji");
    EXPECT_EQ(inv->auswahl(), 0);
    // The charm slot: the piece the hero wears there is selected.
    MapProbe::open_slot(*w, "ki");
    EXPECT_EQ(AuxWindowLayout::find_open<InventoryWindow>(), inv);
    EXPECT_EQ(inv->auswahl(), 1);
    // "Details" opens the clan window on the hero.
    MapProbe::details(*w)->click();
    auto* roster = AuxWindowLayout::find_open<RosterWindow>();
    ASSERT_NE(roster, nullptr);
    delete roster;
}
