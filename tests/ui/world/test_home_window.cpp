// The Home window over a scripted game: the next-steps table, the party
// cards and the revive with its shown price, the chip texts, the revive
// rules, the jumps by key and the version footer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "../../view/fake_sim_port.h"
#include "../ui_support.h"
#include "online/update_client.h"
#include "services/settings.h"
#include "services/settings_keys.h"
#include "sim/host.h"
#include "ui/frame/music_window.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_destination.h"
#include "ui/frame/window_openers.h"
#include "ui/world/home_window.h"
#include "view/assets.h"

using namespace qv;
using namespace qv::ui;
using view::testing::FakeSimPort;
using Hint = HomeWindow::Hint;

namespace {

// The unique_ptr owns the window, so delete-on-close is switched off; otherwise a close would
// delete it and the pointer would delete it a second time. The port, and the update client if
// given, must outlive the returned window.
std::unique_ptr<HomeWindow> window(FakeSimPort& port, online::UpdateClient* update = nullptr) {
    auto w = std::make_unique<HomeWindow>(port, update);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1050, 720);
    return w;
}

// A hero who is out also gets 0 lives, so the two fields never contradict each other; one still
// standing has 3 of 5.
sim::PartySnapshot hero(int64_t slot, std::string id, std::string name, bool out = false) {
    sim::PartySnapshot p;
    p.slot = slot;
    p.hero_id = std::move(id);
    p.name = std::move(name);
    p.level = 7;
    p.lives = out ? 0 : 3;
    p.lives_max = 5;
    p.is_out = out;
    return p;
}

QString chip(HomeWindow& w, const char* caption) {
    QWidget* c = w.findChild<QWidget*>(QStringLiteral("HomeChip_") + caption);
    if (c == nullptr) return "<none>";
    auto* v = c->findChild<QLabel*>("HomeChipValue");
    return v ? v->text() : "<none>";
}

// Handling one event can post another, such as a layout request after a resize, so a few rounds
// are run instead of one.
void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Keeps the order of the hints and drops their texts, so the table below can compare plain target
// lists.
std::vector<std::string> targets(const std::vector<Hint>& hints) {
    std::vector<std::string> out;
    for (const Hint& h : hints) out.push_back(h.target);
    return out;
}

// Both a widget and a destination: an opener can return it as the opened window, and it notes
// which section it was then asked to select.
struct RecordingWindow : QWidget, WindowDestination {
    std::vector<QString> selected;
    void _select(const QString& what) override { selected.push_back(what); }
};

}  // namespace

TEST(HomeRules, NextStepsTable) {
    // One building at level 1 of 5 whose next level costs 200, and below it a recruit for 300. The
    // gold in each row decides which of the two is within reach.
    sim::DojoSnapshot affordable{{"halle", {.level = 1, .max_level = 5, .next_cost = 200}}};
    sim::RosterEntry recruit;
    recruit.hero_id = "kenji";
    recruit.unlock_cost = 300;
    const std::vector<sim::RosterEntry> roster{recruit};
    // One row holds the inputs of next_steps() and the targets wanted, in order. Of the points,
    // the first number counts skill points and the second rune points.
    struct Case {
        const char* what;
        FreePoints points;
        sim::DojoSnapshot dojo;
        std::vector<sim::RosterEntry> roster;
        int64_t gold, unseen;
        bool boss;
        std::vector<std::string> want;
    };
    // The result holds three hints, and fixed ones fill the places left over. In the first row
    // 1000 gold covers both prices, but skills, dojo and inventory take all three places, so the
    // recruit and the boss drop out. In the fourth row 300 gold just meets the price of 300, and
    // "roster" stands twice: once for the recruit, once for the formation. In the fifth row 100
    // gold reaches neither 200 nor 300, so the boss hint leads. In the last row a next cost of 0
    // means there is nothing to buy, not that it is free.
    const std::vector<Case> cases = {
        {"all candidates", {2, 1, 0}, affordable, roster, 1000, 3, true, {"skills", "dojo", "inventory"}},
        {"nothing", {}, {}, {}, 0, 0, false, {"roster", "inventory", "map"}},
        {"runes only", {0, 2, 0}, {}, {}, 0, 0, false, {"progression", "roster", "inventory"}},
        {"recruit then formation", {}, {}, roster, 300, 0, false, {"roster", "roster", "inventory"}},
        {"boss and too little gold", {}, affordable, roster, 100, 0, true, {"map", "roster", "inventory"}},
        {"a capped building has no price", {}, {{"tor", {.is_max = false, .next_cost = 0}}}, {}, 1000, 0, false,
         {"roster", "inventory", "map"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(targets(HomeWindow::next_steps(c.points, c.dojo, c.roster, c.gold, c.unseen, c.boss)), c.want)
            << c.what;

    // With both kinds of points open, the skill hint stands for them and no rune hint follows.
    const auto both = HomeWindow::next_steps({3, 4, 0}, {}, {}, 0, 0, false);
    EXPECT_EQ(both.front().text, "Skill points available");
    EXPECT_EQ(std::count_if(both.begin(), both.end(), [](const Hint& h) { return h.target == "progression"; }), 0);
    // Compares whole hints, text and target, for the three that fill an otherwise empty list.
    EXPECT_EQ(HomeWindow::next_steps({}, {}, {}, 0, 0, false),
              (std::vector<Hint>{{"Review your formation", "roster"},
                                 {"Improve your equipment", "inventory"},
                                 {"Plan the next journey", "map"}}));
}

TEST(HomeRules, NumberAndSignTexts) {
    EXPECT_EQ(HomeWindow::grouped(1234567), "1,234,567");
    // The sign is not counted as a digit, so a separator never lands right behind it.
    EXPECT_EQ(HomeWindow::grouped(-1000), "-1,000");
    EXPECT_EQ(HomeWindow::grouped(999), "999");
    // The smallest 64-bit value has no positive counterpart, so grouping must not simply negate
    // the number first.
    EXPECT_EQ(HomeWindow::grouped(INT64_MIN), "-9,223,372,036,854,775,808");
    // 3719 seconds are one hour and 119 seconds; the second full minute is missing by one second,
    // and the rest is cut off, not rounded.
    EXPECT_EQ(HomeWindow::playtime_text(61 * 60 + 59), "1 h 1 min");
    // A negative time is shown as zero.
    EXPECT_EQ(HomeWindow::playtime_text(-30), "0 h 0 min");
    // Hours run on past 24 and are not turned into days.
    EXPECT_EQ(HomeWindow::playtime_text(125 * 3600 + 59 * 60), "125 h 59 min");
    EXPECT_EQ(HomeWindow::rank_sign("Ronin"), "浪人");
    EXPECT_EQ(HomeWindow::rank_sign("Shogun"), "将軍");
    EXPECT_EQ(HomeWindow::rank_sign("Quor"), "皇");
    EXPECT_EQ(HomeWindow::rank_sign(""), "誉");

    // Returns two texts: the prices joined by arrows, and the last price by itself as the upper
    // limit.
    const auto [steps, top] = HomeWindow::ladder_texts({100, 200, 400, 800, 1600});
    // In UTF-8 the arrow begins with the byte E2, which does not occur in digits, commas or
    // spaces, so counting that byte counts the arrows: five prices, four arrows.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), '\xE2'), 4) << steps;  // four "→"
    EXPECT_EQ(steps, "100 → 200 → 400 → 800 → 1,600");
    EXPECT_EQ(top, "1,600");
    // An empty ladder has no last price, so a dash takes its place.
    EXPECT_EQ(HomeWindow::ladder_texts({}).second, "-");
}

TEST(HomeWindow, BuildsWithItsFactsAndAPartyOfTwo) {
    FakeSimPort port;
    // One hero standing and one out, so both state texts show and a single revive button is built.
    port.party_list = {hero(0, "ronin", "Aki"), hero(1, "monk", "Bo", true)};
    auto w = window(port);
    EXPECT_EQ(w->objectName(), "home_window");
    EXPECT_EQ(w->windowTitle(), "Quorvanth — Home");
    EXPECT_EQ(w->minimumSize(), QSize(610, 460));
    EXPECT_EQ(w->_portrait_timer->interval(), 220);
    EXPECT_TRUE(w->_portrait_timer->isActive());
    // The party row has four places, so two heroes leave two empty cards.
    EXPECT_EQ(w->findChildren<QLabel*>("HomeEmptySlot").size(), 2);
    const auto names = w->findChildren<QLabel*>("HomeHeroName");
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0]->text(), "Aki  ·  Level 7");
    const auto states = w->findChildren<QLabel*>("HomeHeroState");
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[0]->text(), "Lives 3/5");
    EXPECT_EQ(states[1]->text(), "out");
    EXPECT_EQ(w->_revive_buttons.size(), 1u);
    EXPECT_EQ(w->_hint_buttons.size(), 3u);

    // An empty party: four empty cards.
    port.party_list.clear();
    w->refresh();
    // Counted without running events after refresh(), so the old cards must already be out of the
    // widget tree when it returns. If they lingered, the two empty cards from before would make
    // this six.
    EXPECT_EQ(w->findChildren<QLabel*>("HomeEmptySlot").size(), 4);
    EXPECT_TRUE(w->_revive_buttons.empty());
}

TEST(HomeWindow, ChipTexts) {
    sim::FakeClock clock;
    sim::MemoryLogSink log;
    services::Settings settings{{}, {}, clock, log};
    // The context holds a pointer to the settings, so the scope is declared after them and ends
    // before them.
    WindowContextScope scope({.settings = &settings});
    FakeSimPort port;
    port.world_rec.deaths = 1234567;
    port.world_rec.kanji = "桜";
    port.world_rec.league_name = "Bronze";
    port.world_rec.wave = 0;  // missing: 1
    port.world_rec.waves_per_league = 0;  // missing: 8
    port.world_rec.best_league_no = 2;
    port.world_rec.best_wave_no = 5;
    port.economy_rec.kills_total = 4500;
    port.economy_rec.playtime = 61 * 60 + 59;
    port.economy_rec.gold = 123;
    port.economy_rec.honor_title = "Quor";

    // The name is read while the window is built, so each value gets a new window. A name of
    // blanks counts as missing and falls back to "Player".
    for (const char* blank : {"", "   "}) {
        settings.set_value(services::SettingsKeys::PROFILE_PLAYER_NAME, std::string(blank));
        auto w = window(port);
        EXPECT_EQ(chip(*w, "Player"), "Player") << "'" << blank << "'";
    }
    settings.set_value(services::SettingsKeys::PROFILE_PLAYER_NAME, std::string("  Hana "));
    auto w = window(port);
    // The blanks around the stored name are trimmed for display.
    EXPECT_EQ(chip(*w, "Player"), "Hana");
    EXPECT_EQ(chip(*w, "Honour"), "皇 Quor");
    EXPECT_EQ(chip(*w, "League"), "桜 Bronze");
    // Both halves come from the fallbacks, as the port reports 0 for the wave and for the waves
    // per league.
    EXPECT_EQ(chip(*w, "Wave"), "1/8");
    EXPECT_EQ(chip(*w, "Record"), "2-5");
    EXPECT_EQ(chip(*w, "Gold"), "● 123");
    EXPECT_EQ(chip(*w, "Battle"), "D: 1,234,567 · K: 4,500");
    EXPECT_EQ(chip(*w, "Playtime"), "1 h 1 min");

    // German keeps "," in the battle chip; captions and headings are upper case.
    ui_test::GermanCatalogue de({{"Battle", "Kampf"}, {"Party", "Gruppe"}});
    // The language changed after the build, and the texts follow only with a rebuild.
    w->refresh();
    EXPECT_EQ(chip(*w, "Battle"), "D: 1,234,567 · K: 4,500");
    QStringList captions;
    // The object name keeps the English key while the visible caption is translated and then set
    // in capitals, so the chip is still found as "HomeChip_Battle".
    for (QLabel* l : w->findChild<QWidget*>("HomeChip_Battle")->findChildren<QLabel*>()) captions << l->text();
    EXPECT_TRUE(captions.contains("KAMPF")) << captions.join("|").toStdString();
    QStringList headings;
    for (QLabel* l : w->findChildren<QLabel*>("HomeSection")) headings << l->text();
    EXPECT_TRUE(headings.contains("GRUPPE")) << headings.join("|").toStdString();
}

TEST(HomeWindow, ReviveStaysAsBuiltUntilARebuild) {
    FakeSimPort port;
    port.party_list = {hero(0, "ronin", "Aki"), hero(1, "monk", "Bo", true)};
    port.economy_rec.gold = 100;
    port.economy_rec.next_revive_cost = 250;
    auto w = window(port);
    ASSERT_EQ(w->_revive_buttons.size(), 1u);
    QPushButton* b = w->_revive_buttons[0];
    EXPECT_EQ(b->text(), "Revive · 250 gold");
    // 100 gold against a price of 250: the button is built disabled, and its tooltip names the
    // price.
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(b->toolTip(), "Needs 250 gold");

    // Gold earned later changes nothing until the window is rebuilt.
    port.economy_rec.gold = 1000;
    // Runs the event loop without a refresh, so an update triggered by a queued event would show
    // here.
    settle();
    EXPECT_FALSE(b->isEnabled());
    w->refresh();
    ASSERT_EQ(w->_revive_buttons.size(), 1u);
    // Taken from the list again and not through b, because the rebuild made new buttons.
    EXPECT_TRUE(w->_revive_buttons[0]->isEnabled());
    EXPECT_EQ(w->_revive_buttons[0]->toolTip(), "Revive this fighter through the existing recovery path");
}

// The button remembers the price it was built with. A press compares it with the current price and
// revives only when the two agree; otherwise it just rebuilds, so the player is never charged a
// sum he did not see.
TEST(HomeWindow, ARevivePressPaysOnlyTheShownPrice) {
    FakeSimPort port;
    port.party_list = {hero(0, "ronin", "Aki"), hero(1, "monk", "Bo", true)};
    port.economy_rec.gold = 1000;
    port.economy_rec.next_revive_cost = 250;
    port.revive_succeeds = true;
    auto w = window(port);
    ASSERT_EQ(w->_revive_buttons.size(), 1u);

    // The league moved since the build: the press pays nothing and the
    // rebuilt button shows the new price.
    port.economy_rec.next_revive_cost = 400;
    // Remembered so that the check below can tell a rebuild from a press that did nothing at all.
    const int before = w->_rebuilds;
    w->_revive_buttons[0]->click();
    settle();
    // The button was built at 250 and the price is now 400, so no revive may reach the port and
    // the gold stays whole.
    EXPECT_TRUE(port.revive_calls.empty());
    EXPECT_EQ(port.economy_rec.gold, 1000);
    EXPECT_GT(w->_rebuilds, before);
    ASSERT_EQ(w->_revive_buttons.size(), 1u);
    EXPECT_EQ(w->_revive_buttons[0]->text(), "Revive · 400 gold");

    // At the shown price it sends the hero's slot, and the rebuild shows him back.
    w->_revive_buttons[0]->click();
    settle();
    // What is sent is the hero's slot in the party: 1 for Bo, who stands second.
    EXPECT_EQ(port.revive_calls, std::vector<int64_t>{1});
    // 1000 less the new price of 400. The price of 250 from the first build plays no part any
    // more.
    EXPECT_EQ(port.economy_rec.gold, 600);
    // The fake port brought the hero back, so the rebuilt party has nobody left to revive.
    EXPECT_TRUE(w->_revive_buttons.empty());
}

TEST(HomeWindow, ReviveLinesFollowTheLadder) {
    FakeSimPort port;
    port.economy_rec.next_revive_cost = 200;
    port.economy_rec.revive_uses = 2;
    port.economy_rec.revive_cost_ladder = {100, 200, 400, 800, 1600};
    port.economy_rec.hero_lives = 0;  // missing: 5
    auto w = window(port);
    // The whole explanation is one label with line breaks, so the order of its lines is part of
    // what is checked.
    const QStringList lines = w->findChild<QLabel*>("HomeReviveText")->text().split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "Next revive: 200 gold · revives so far: 2");
    // The upper limit is the last step of the ladder and not a number of its own; a change to the
    // ladder changes both places in the sentence.
    EXPECT_EQ(lines[1], "Every revive raises the price: 100 → 200 → 400 → 800 → 1,600. It never goes higher than 1,600 gold.");
    // The port reports 0 lives, which counts as missing, so the sentence names 5.
    EXPECT_EQ(lines[5], "A fighter is out after losing all 5 lives. Revive brings him back with full health and lives.");
    port.economy_rec.revive_cost_ladder.clear();
    w->refresh();
    // Without a ladder the sentence stays and shows a dash for the limit.
    EXPECT_TRUE(w->findChild<QLabel*>("HomeReviveText")->text().contains("never goes higher than - gold"));
}

TEST(HomeWindow, HintsCarryTheirTargetAndTooltip) {
    FakeSimPort port;
    port.unseen = 2;
    // Free points reach the window through a callback in the context, not through the port. There
    // are 3 rune points and no skill points here, so the rune hint comes first and the 2 unseen
    // items second.
    WindowContextScope scope({.free_points = [] { return FreePoints{0, 3, 0}; }});
    auto w = window(port);
    ASSERT_EQ(w->_hint_buttons.size(), 3u);
    EXPECT_EQ(w->_hint_buttons[0]->text(), "›  Rune points available");
    // The tooltip names the window the hint leads to, while the button text gives the reason for
    // going there.
    EXPECT_EQ(w->_hint_buttons[0]->toolTip(), "Open Progression");
    EXPECT_EQ(w->_hint_buttons[1]->text(), "›  New loot unseen");
    EXPECT_EQ(w->_hint_buttons[1]->toolTip(), "Open Inventory");
}

TEST(HomeWindow, JumpsByTheTable) {
    FakeSimPort port;
    auto w = window(port);
    w->show();

    // "leaderboard": the market opened, then its section selected.
    RecordingWindow market;
    // Notes the opener calls in order, so that a jump which wrongly reaches an opener shows up in
    // the final comparison.
    std::vector<std::string> opened;
    // Both openers return the same local window and refer to locals of this test, so they must be
    // removed before it ends.
    WindowOpeners::set_opener("market", [&](QWidget*) -> QWidget* {
        opened.push_back("market");
        return &market;
    });
    WindowOpeners::set_opener("dojo", [&](QWidget* parent) -> QWidget* {
        // The parent is checked because Home must pass itself to the opener.
        opened.push_back(parent == w.get() ? "dojo from home" : "dojo");
        return &market;
    });
    EXPECT_EQ(w->open_target("leaderboard"), &market);
    // The key "leaderboard" has no window of its own: the market is opened and then told to select
    // that section.
    EXPECT_EQ(market.selected, std::vector<QString>{"Leaderboard"});
    EXPECT_EQ(w->open_target("dojo"), &market);
    EXPECT_EQ(market.selected.size(), 1u);  // a plain jump selects nothing
    // An unknown key opens nothing; quick access goes through the same table.
    EXPECT_EQ(w->open_target("shop"), nullptr);
    EXPECT_EQ(w->open_target(""), nullptr);
    w->findChild<QPushButton*>("HomeQuick_leaderboard")->click();
    // Three entries, so the two refused keys called neither opener. The last "market" comes from
    // the quick button.
    EXPECT_EQ(opened, (std::vector<std::string>{"market", "dojo from home", "market"}));
    // One selection from the direct jump and one from the quick button; the dojo jump added none.
    EXPECT_EQ(market.selected.size(), 2u);
    WindowOpeners::set_opener("market", nullptr);
    WindowOpeners::set_opener("dojo", nullptr);

    // "Music box" twice: the second press closes the box.
    w->findChild<QPushButton*>("HomeQuick_music")->click();
    ASSERT_NE(W2MusicWindow::find_open(), nullptr);
    // Null is the right answer for a known key here: the second press closes the box, so there is
    // no window to return.
    EXPECT_EQ(w->open_target("music"), nullptr);
    // A widget marked for later deletion is not destroyed by plain event processing outside an
    // event loop, so its deletion event is sent by hand before looking for the box again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(W2MusicWindow::find_open(), nullptr);
    // Home stays open after every jump.
    EXPECT_TRUE(w->isVisible());
}

TEST(HomeWindow, FooterShowsTheVersion) {
    FakeSimPort port;
    for (const auto& [version, shown] : std::vector<std::pair<std::string, std::string>>{
             {"1.2.345", "1.0 · Build 345"}, {"2.0", "1.0 · Build 0"}}) {
        online::UpdateClient::Setup s;
        s.version = version;
        online::UpdateClient update(s);
        // Declared after the update client it points to, so the window is destroyed first.
        auto w = window(port, &update);
        EXPECT_EQ(w->findChild<QLabel*>("HomeVersion")->text().toStdString(), shown);
        // isHidden() reads the label's own hidden state, so it tells something even though the
        // window was never shown.
        EXPECT_TRUE(w->findChild<QLabel*>("HomeUpdateStatus")->isHidden());
    }
}

TEST(HomeWindow, PortraitsStepOnACounterThatRebuildsDoNotReset) {
    view::Assets::set_root(QV_PACKAGE_DIR);
    FakeSimPort port;
    // A packaged strip, and a hero without one: its card is built all the same.
    port.party_list = {hero(0, "crimson_ronin", "Aki"), hero(1, "no_such_fighter", "Bo")};
    auto w = window(port);
    ASSERT_EQ(w->_portraits.size(), 2u);
    const size_t count = w->_portraits[0].frames.size();
    // A strip with a single frame would look the same after each step and prove nothing.
    ASSERT_GT(count, 1u);
    // The hero without a strip keeps an entry with no frames, so stepping has to cope with an
    // empty list.
    EXPECT_TRUE(w->_portraits[1].frames.empty());
    EXPECT_EQ(w->findChildren<QLabel*>("HomeHeroName").size(), 2);
    // Reads the label anew on each call, because refresh() replaces the portraits and an older
    // label pointer would be stale.
    const auto shown = [&] { return w->_portraits[0].label->pixmap().toImage(); };
    EXPECT_EQ(shown(), w->_portraits[0].frames[0]);

    // Stepped by hand. No events are processed in this test, so the timer cannot add steps of its
    // own.
    w->_advance_portraits();
    w->_advance_portraits();
    w->refresh();
    // Two steps before the rebuild and still 2 after it; a counter reset by refresh() would read 0
    // here and 1 after the next step.
    EXPECT_EQ(w->_frame, 2);
    w->_advance_portraits();
    EXPECT_EQ(w->_frame, 3);
    // The counter keeps growing and is reduced by the number of frames when shown: a strip of 4
    // shows frame 3, a strip of 3 is back at frame 0.
    EXPECT_EQ(shown(), w->_portraits[0].frames[3 % count]);
    view::Assets::set_root({});
}

TEST(HomeWindow, OpenerKeepsOneWindowAndRebuilds) {
    FakeSimPort port;
    HomeWindow* first = HomeWindow::oeffnen(nullptr, port);
    ASSERT_NE(first, nullptr);
    const int built = first->_rebuilds;
    EXPECT_EQ(HomeWindow::oeffnen(nullptr, port), first);
    // The second call returns the same window but rebuilds it once, so reopening shows current
    // values.
    EXPECT_EQ(first->_rebuilds, built + 1);
    // Deleted by hand while the port still exists; left open, the window would also be found by
    // the next test that opens Home.
    delete first;
}

// Nothing is squeezed below its own height: at the sizes the window opens
// at (its own and the wardrobe's place it may take over), the chips and the
// party cards stand whole, and the window scrolls what does not fit.
TEST(HomeWindow, ChipsAndCardsStandWholeAtTheOpeningSizes) {
    FakeSimPort port;
    port.party_list = {hero(0, "ronin", "Aki"), hero(1, "monk", "Bo", true), hero(2, "archer", "Cy"),
                       hero(3, "knight", "Di")};
    for (const QSize size : {QSize(1050, 720), QSize(980, 840), QSize(980, 600)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        // A new window for each size, so a layout from the size before cannot influence the
        // result.
        auto w = window(port);
        w->resize(size);
        w->show();
        settle();
        // QLabel is a QFrame too, so this search also returns plain labels; the name prefix keeps
        // the chips.
        for (QFrame* chip : w->findChildren<QFrame*>()) {
            if (!chip->objectName().startsWith("HomeChip_")) continue;
            EXPECT_GE(chip->height(), chip->minimumSizeHint().height()) << chip->objectName().toStdString();
            const QRect in_row = chip->geometry();
            // The geometry is relative to the parent, and QRect::bottom() is the last row inside
            // the rectangle. In a parent 60 high the rows run from 0 to 59, hence the minus one.
            EXPECT_LE(in_row.bottom(), chip->parentWidget()->height() - 1) << chip->objectName().toStdString();
        }
        for (int slot = 0; slot < 4; ++slot) {
            auto* card = w->findChild<QFrame*>(QStringLiteral("HomeCard_%1").arg(slot));
            ASSERT_NE(card, nullptr);
            EXPECT_GE(card->height(), 200) << slot;
            EXPECT_LE(card->geometry().bottom(), card->parentWidget()->height() - 1) << slot;
        }
        // The body's parts one below the other, none over the next.
        auto* body = w->findChild<QWidget*>("HomeBody");
        ASSERT_NE(body, nullptr);
        auto* grid = qobject_cast<QGridLayout*>(body->layout());
        ASSERT_NE(grid, nullptr);
        QWidget* above = nullptr;
        for (int row = 0; row < grid->rowCount(); ++row) {
            // A cell without an item gives null, and an item can hold a layout instead of a
            // widget; both are passed over, and above stays at the last real part.
            QLayoutItem* item = grid->itemAtPosition(row, 0);
            QWidget* part = item ? item->widget() : nullptr;
            if (part == nullptr) continue;
            EXPECT_GE(part->height(), part->minimumSizeHint().height()) << part->objectName().toStdString();
            if (above) {
                // Strictly greater, because bottom() still belongs to the part above: one that
                // starts at 0 and is 100 high ends at row 99, and the next may begin at 100.
                EXPECT_GT(part->y(), above->geometry().bottom()) << part->objectName().toStdString();
            }
            above = part;
        }
    }
}
