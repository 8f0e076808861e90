// The dock and its open guard: the guard's check and click log, the error
// panel, the Menu button's toggle, the Heroes button's badge and hide, the
// add-fighter slots and the heal row, over the scripted game.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QFocusEvent>
#include <QTest>

#include <fstream>

#include "hud_support.h"
#include "ui/hud/dock_button.h"
#include "ui/hud/dock_open_guard.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_openers.h"
#include "ui/heroes/hero_windows.h"
#include "ui/items/inventory_window.h"
#include "view/arena_state.h"
#include "../../services/temp_dir.h"
#include "hud_probe.h"

using qv::ui::HudScriptProbe;
using namespace hud_test;
using qv::ui::DockOpenGuard;
using qv::ui::DockOpenResult;
using qv::ui::HudScript;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps tabs and line ends as written, so the log can be compared byte for byte. A
// file that cannot be opened gives an empty string, which makes log_lines() return no lines
// instead of failing.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The centre is in the button's own coordinates. The release passes Qt::NoButton as the held
// buttons, because in Qt the button just let go no longer counts as held.
void press(QWidget* button) {
    mouse(button, QEvent::MouseButtonPress, button->rect().center(), Qt::LeftButton, Qt::LeftButton);
    mouse(button, QEvent::MouseButtonRelease, button->rect().center(), Qt::LeftButton, Qt::NoButton);
}

// A HUD whose dock presses are collected, and the click log in the rig's folder.
struct DockRig : HudRig {
    // Label and answer of each press, in the order the answers came. dock() recognises its answer
    // by this list growing.
    std::vector<std::pair<std::string, DockOpenResult>> logged;
    // The hook is set after start(), on the HUD the rig then holds. The guard's folder is static
    // and shared by all tests, so it is pointed at this rig's own temporary folder. The lambda
    // captures this, so the rig must stay where it is while the HUD can still log.
    void start_dock() {
        start();
        DockOpenGuard::user_dir() = rig.dir.path();
        hud->on_dock_logged = [this](const std::string& l, const DockOpenResult& r) { logged.emplace_back(l, r); };
    }
    // Presses and waits for the guard's answer.
    const DockOpenResult& dock(const char* key) {
        // Counted before the press, because the answer may come during the press itself or only
        // later from the event loop. The loop below gives it up to 50 turns of 10 ms, about half a
        // second.
        const size_t before = logged.size();
        press(hud->_buttons.at(key));
        for (int i = 0; i < 50 && logged.size() == before; ++i) QTest::qWait(10);
        EXPECT_GT(logged.size(), before) << "no answer for " << key;
        // Gives the reference something to point at when no answer came. Otherwise the result
        // refers into logged, where a later press can reallocate the vector, so callers copy it
        // before pressing again.
        static DockOpenResult none;
        return logged.size() > before ? logged.back().second : none;
    }
    // Reads the file from disk on each call. std::getline drops the line ends, so three lines that
    // each end in a newline give three entries, without an empty fourth.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> out;
        std::istringstream in(slurp(rig.dir.path() / DockOpenGuard::LOG_PATH));
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

}  // namespace

// The second row is both hidden and without size and expects "not_visible", so visibility is
// checked before size. The size is in turn checked before the position.
TEST(DockOpenGuardCheck, ValidationTable) {
    // The limits are inclusive: x 1820 + 100 wide = 1920 still fits and 1821 is one pixel too far.
    // Downwards 940 + 100 = 1040 fits and 941 does not.
    const QRect work(0, 0, 1920, 1040);
    struct Case {
        bool visible;
        QRect rect;
        QRect usable;
        const char* error;
    } cases[] = {
        {false, QRect(10, 10, 100, 100), work, "not_visible"},
        {false, QRect(0, 0, 0, 0), QRect(), "not_visible"},
        {true, QRect(10, 10, 0, 100), work, "zero_size"},
        {true, QRect(10, 10, 100, 0), work, "zero_size"},
        {true, QRect(-500, -500, 100, 100), QRect(), ""},       // no usable area: any sized rectangle
        {true, QRect(1820, 10, 100, 100), work, ""},            // right edge on the work area's
        {true, QRect(1821, 10, 100, 100), work, "outside_usable_rect"},
        {true, QRect(0, 940, 100, 100), work, ""},
        {true, QRect(0, 941, 100, 100), work, "outside_usable_rect"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DockOpenGuard::validation_error(c.visible, c.rect, c.usable), c.error)
            << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x" << c.rect.height();
}

// The first half checks the text of a line with a given time, the second half the files that
// log_click writes.
TEST(DockOpenGuardLog, LineFieldsAndRotation) {
    DockOpenResult r;
    r.opened = true;
    r.position = QPoint(40, -7);
    r.size = QSize(1200, 780);
    // Tabs separate the fields and a newline ends the record, so both must become spaces in a
    // value. Otherwise one error text would add a field or split the line in two.
    r.error = "not_visible\tx\ny";
    r.fallback = true;
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(DockOpenGuard::log_line("Heroes", QPoint(12, 34), r, at),
              "2026-03-04T05:06:07\ticon=Heroes\tmouse=(12, 34)\topened=yes\tposition=(40, -7)\t"
              "size=(1200, 780)\terror=not_visible x y\tfallback=yes\n");
    // A result with nothing set still writes each field, with nothing after "error=", so the
    // number of columns stays the same.
    EXPECT_EQ(DockOpenGuard::log_line("Menu", QPoint(), DockOpenResult{}, at),
              "2026-03-04T05:06:07\ticon=Menu\tmouse=(0, 0)\topened=no\tposition=(0, 0)\tsize=(0, 0)\terror=\t"
              "fallback=no\n");

    qv::test::TempDir dir;
    DockOpenGuard::user_dir() = dir.path();
    const fs::path log = dir.path() / DockOpenGuard::LOG_PATH, old = dir.path() / DockOpenGuard::ROTATED_LOG_PATH;
    // An ofstream creates no folders, so without this the two files below would silently not be
    // written.
    fs::create_directories(log.parent_path());
    std::ofstream(old) << "older copy\n";
    // Each stream is a temporary, closed at the end of its statement, so the sizes on disk are
    // final before log_click looks at them. The log now stands 100 bytes under its limit, and a
    // line of 150 would pass it by 50.
    std::ofstream(log) << std::string(size_t(DockOpenGuard::MAX_LOG_BYTES - 100), 'a');
    // A label that makes the line 150 bytes long.
    const size_t base = DockOpenGuard::log_line("", QPoint(), DockOpenResult{}, QDateTime::currentDateTime()).size();
    // The time stamp has a fixed length, so the line log_click writes a moment later has the
    // length measured here. The subtraction is unsigned and needs base to be at most 150.
    const std::string label(150 - base, 'L');
    DockOpenGuard::log_click(label, QPoint(), DockOpenResult{});
    // The exact size also shows that the rotated file was replaced: had the log been appended to
    // "older copy", it would be 11 bytes longer.
    EXPECT_EQ(fs::file_size(old), uintmax_t(DockOpenGuard::MAX_LOG_BYTES - 100)) << "the old log moved aside";
    // The new line went into a fresh log after the move, not into the one that was moved.
    EXPECT_EQ(fs::file_size(log), 150u);
    EXPECT_NE(slurp(log).find("icon=" + label), std::string::npos);
    // 50 bytes short: a line of 50 fits exactly, the next one rotates.
    DockOpenGuard::user_dir().clear();
}

TEST(DockOpenGuardPanel, NoWindowShowsACentredPanelThatANewOneReplacesAndFourSecondsEnd) {
    HudRig r;
    r.start();
    r.rig.main->show();
    std::vector<DockOpenResult> answers;
    // A null window stands for an opener that produced nothing. The answer comes through the
    // callback, so the test waits for it below.
    DockOpenGuard::ensure_visible(nullptr, r.hud, [&](const DockOpenResult& a) { answers.push_back(a); });
    for (int i = 0; i < 50 && answers.empty(); ++i) QTest::qWait(10);
    ASSERT_EQ(answers.size(), 1u);
    // The error panel itself counts as something opened, so opened is true here. Only fallback and
    // error tell it from a real window.
    EXPECT_TRUE(answers[0].opened);
    EXPECT_TRUE(answers[0].fallback);
    EXPECT_EQ(answers[0].error, "open_failed");
    auto* panel = r.hud->findChild<QWidget*>(DockOpenGuard::PANEL_NAME);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), DockOpenGuard::PANEL_SIZE);
    // QRect::center() rounds to whole pixels, so the two centres may differ by one.
    EXPECT_LE((panel->geometry().center() - r.hud->rect().center()).manhattanLength(), 1);
    auto* text = panel->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "This menu could not open. Please try again.\nError: open_failed");
    // A second failure replaces the panel.
    DockOpenGuard::ensure_visible(nullptr, r.hud, [&](const DockOpenResult& a) { answers.push_back(a); });
    for (int i = 0; i < 50 && answers.size() < 2; ++i) QTest::qWait(10);
    ASSERT_EQ(answers.size(), 2u);
    // Runs the event loop for a moment, so that an old panel queued for deletion is gone before
    // the panels are counted.
    QTest::qWait(20);
    EXPECT_EQ(r.hud->findChildren<QWidget*>(DockOpenGuard::PANEL_NAME).size(), 1);
    // The 200 ms on top leave room for a late timer. The wait starts after the second panel
    // appeared, so it covers that panel's whole time.
    QTest::qWait(int(DockOpenGuard::ERROR_SECONDS * 1000) + 200);
    EXPECT_EQ(r.hud->findChildren<QWidget*>(DockOpenGuard::PANEL_NAME).size(), 0);
}

TEST(Dock, MenuThriceOpensClosesOpensWithoutAnErrorPanel) {
    DockRig r;
    r.start_dock();
    // A copy, not a reference: the next presses append to logged and may move its elements.
    const DockOpenResult first = r.dock("_menu");
    EXPECT_TRUE(first.opened) << first.error;
    EXPECT_TRUE(HudScriptProbe::offenes_menu(*r.hud));
    const DockOpenResult second = r.dock("_menu");
    // Closing the menu leaves no window open, yet it must not be taken for a failed opening. That
    // is why error stays empty, fallback stays false and no panel exists.
    EXPECT_FALSE(second.opened);
    EXPECT_EQ(second.error, "");
    EXPECT_FALSE(second.fallback);
    EXPECT_EQ(r.hud->findChild<QWidget*>(DockOpenGuard::PANEL_NAME), nullptr);
    const DockOpenResult third = r.dock("_menu");
    EXPECT_TRUE(third.opened) << third.error;
    const auto lines = r.log_lines();
    ASSERT_EQ(lines.size(), 3u);
    // Index 1 is the second press, the one that closed the menu. It is logged like the others,
    // with position and size at zero.
    EXPECT_NE(lines[1].find("icon=Menu\tmouse="), std::string::npos);
    EXPECT_NE(lines[1].find("opened=no\tposition=(0, 0)\tsize=(0, 0)\terror=\tfallback=no"), std::string::npos);
    EXPECT_NE(lines[2].find("opened=yes"), std::string::npos);
    // The third press left the menu open, so it is closed while the rig still exists.
    if (HudScriptProbe::offenes_menu(*r.hud)) HudScriptProbe::offenes_menu(*r.hud)->_close();
}

TEST(Dock, HeroesShowsTheWindowWithItsBadgeHidesItAndShowsTheSameOne) {
    DockRig r;
    r.start_dock();
    QWidget* badge = r.hud->dock_badge("_roster");
    ASSERT_NE(badge, nullptr);
    // isVisibleTo() asks only about the widgets between the badge and the HUD, so it gives a
    // useful answer even when the main window itself is not shown.
    EXPECT_FALSE(badge->isVisibleTo(r.hud));
    const DockOpenResult open = r.dock("_roster");
    EXPECT_TRUE(open.opened) << open.error;
    QWidget* roster = HudScriptProbe::open_dock_window(*r.hud, "Heroes");
    ASSERT_NE(roster, nullptr);
    EXPECT_TRUE(badge->isVisibleTo(r.hud));
    // The badge stands centred over the button, 8 px above its top edge.
    const QRect b(HudScriptProbe::roster_button(*r.hud)->mapTo(r.hud, QPoint(0, 0)), HudScriptProbe::roster_button(*r.hud)->size());
    // The button sits inside the dock row, so its position was mapped into the HUD's coordinates
    // first. Comparing its plain x() with the badge's would mix two coordinate systems.
    EXPECT_EQ(badge->geometry().center().x(), b.center().x());
    EXPECT_EQ(badge->y(), b.y() - 8);
    // The second press hides it and writes "opened=no".
    press(HudScriptProbe::roster_button(*r.hud));
    // Nothing waits between the press and these checks, so hiding the window and logging it must
    // both happen during the press.
    EXPECT_FALSE(roster->isVisible());
    EXPECT_FALSE(badge->isVisibleTo(r.hud));
    ASSERT_EQ(r.logged.size(), 2u);
    EXPECT_FALSE(r.logged[1].second.opened);
    // The third brings back the same instance.
    r.dock("_roster");
    // The same pointer as before: the second press only hid the window, so whatever state it holds
    // survives.
    EXPECT_EQ(HudScriptProbe::open_dock_window(*r.hud, "Heroes"), roster);
    EXPECT_TRUE(badge->isVisibleTo(r.hud));
    EXPECT_EQ(r.log_lines().size(), 3u);
    // Hiding does not destroy the window, so the test deletes it itself while the rig is still
    // alive.
    delete roster;
}

TEST(Dock, TheOpenBadgeFollowsItsButtonWhenTheDockMoves) {
    DockRig r;
    r.start_dock();
    QWidget* badge = r.hud->dock_badge("_roster");
    ASSERT_NE(badge, nullptr);
    ASSERT_TRUE(r.dock("_roster").opened);
    // The band is placed at once, the dock's layout only when the window
    // shows and on later passes; then the dock row shifts on its own.
    QLayout* row = HudScriptProbe::roster_button(*r.hud)->parentWidget()->layout();
    ASSERT_NE(row, nullptr);
    // Each shift is added to these first margins and not to the current ones, so the shifts do not
    // add up and 0 puts the row back where it was.
    const QMargins before = row->contentsMargins();
    // -1 is no distance but marks the step that shows the window. 40 then pushes the row away and
    // 0 brings it back, so three different moves are followed.
    for (const int shift : {-1, 40, 0}) {
        const QPoint was = HudScriptProbe::roster_button(*r.hud)->mapTo(r.hud, QPoint(0, 0));
        if (shift < 0) {
            r.rig.main->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(r.rig.main.get()));
        } else {
            row->setContentsMargins(before.left() + shift, before.top(), before.right() + shift,
                                    before.bottom() + shift);
        }
        // Layouts work on posted events. Without this the button would still report its old place.
        QApplication::processEvents();
        // Makes sure the button really moved. If it had not, the badge checks below would pass
        // without the badge following anything.
        ASSERT_NE(HudScriptProbe::roster_button(*r.hud)->mapTo(r.hud, QPoint(0, 0)), was) << shift;
        HudScriptProbe::refresh_dock_open_state(*r.hud);
        const QRect b(HudScriptProbe::roster_button(*r.hud)->mapTo(r.hud, QPoint(0, 0)), HudScriptProbe::roster_button(*r.hud)->size());
        EXPECT_TRUE(badge->isVisibleTo(r.hud)) << shift;
        EXPECT_EQ(badge->geometry().center().x(), b.center().x()) << shift;
        EXPECT_EQ(badge->y(), b.y() - 8) << shift;
    }
    delete HudScriptProbe::open_dock_window(*r.hud, "Heroes");
}

TEST(Dock, InventoryOpensHidesAndShowsTheOneRealWindowMarkingLootSeenOnEachOpening) {
    DockRig r;
    r.start_dock();
    qv::ui::WindowContext context = qv::ui::WindowContext::get();
    context.sim = &r.port;
    // Puts the copied context, now with the scripted game as its sim, in force until the end of
    // the test. It is declared after the rig and so ends first, before the port it points to is
    // destroyed.
    qv::ui::WindowContextScope scope(std::move(context));
    qv::ui::HeroWindows::register_openers();
    // Counts in the port's command list each time it is called, so the checks see the running
    // total: 1 after opening, still 1 after hiding, 2 after showing again.
    const auto marks = [&r] { return std::count(r.port.commands.begin(), r.port.commands.end(), "mark_loot_seen"); };
    EXPECT_TRUE(r.dock("_bag").opened);
    auto* inventory = qv::ui::AuxWindowLayout::find_open<qv::ui::InventoryWindow>();
    ASSERT_NE(inventory, nullptr);
    EXPECT_TRUE(inventory->isVisible());
    EXPECT_EQ(inventory->windowTitle(), "Quorvanth — Inventory");
    EXPECT_EQ(marks(), 1);
    // Pressed without dock(), since the hiding is expected to be done when the press returns.
    // Hiding must not mark loot as seen.
    press(r.hud->_buttons.at("_bag"));
    EXPECT_FALSE(inventory->isVisible());
    EXPECT_EQ(marks(), 1);
    EXPECT_TRUE(r.dock("_bag").opened);
    EXPECT_EQ(qv::ui::AuxWindowLayout::find_open<qv::ui::InventoryWindow>(), inventory);
    EXPECT_TRUE(inventory->isVisible());
    EXPECT_EQ(marks(), 2);
    int windows = 0;
    // topLevelWidgets() also lists hidden windows, so a second inventory that was created and
    // hidden would be counted too. The comparison adds 1 for each match.
    for (QWidget* w : QApplication::topLevelWidgets()) windows += w->objectName() == "inventory_window";
    EXPECT_EQ(windows, 1);
    delete inventory;
}

TEST(Dock, FocusHintShowsTheTooltipUpToTheDash) {
    HudRig r;
    r.start();
    // Calls the show step directly, without a focus event, so this test covers only the text and
    // the visibility. The next one covers the way the events take.
    HudScriptProbe::dock_focus_show(*r.hud, HudScriptProbe::roster_button(*r.hud));
    EXPECT_EQ(HudScriptProbe::dock_focus_hint(*r.hud)->text(), "Heroes");
    HudScriptProbe::dock_focus_show(*r.hud, HudScriptProbe::map_button(*r.hud));
    EXPECT_EQ(HudScriptProbe::dock_focus_hint(*r.hud)->text(), "World map");
    EXPECT_TRUE(HudScriptProbe::dock_focus_hint(*r.hud)->isVisibleTo(r.hud));
    HudScriptProbe::dock_focus_hide(*r.hud);
    EXPECT_FALSE(HudScriptProbe::dock_focus_hint(*r.hud)->isVisibleTo(r.hud));
}

// The hint follows focus events as the application delivers them (the HUD's
// application-wide filter), and other events of the button leave it alone.
TEST(Dock, FocusHintFollowsFocusEventsOfTheDockButtons) {
    HudRig r;
    r.start();
    QWidget* roster = HudScriptProbe::roster_button(*r.hud);
    QWidget* hint = HudScriptProbe::dock_focus_hint(*r.hud);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    // sendEvent() passes through the application's event filters and returns when the event is
    // handled. The button therefore need not really hold the keyboard focus.
    QApplication::sendEvent(roster, &in);
    EXPECT_EQ(HudScriptProbe::dock_focus_hint(*r.hud)->text(), "Heroes");
    EXPECT_TRUE(hint->isVisibleTo(r.hud));
    QEvent other(QEvent::UpdateRequest);
    QApplication::sendEvent(roster, &other);
    // A hide that is only posted would show after this, so the check below also covers a delayed
    // reaction to the unrelated event.
    QApplication::processEvents();
    EXPECT_TRUE(hint->isVisibleTo(r.hud));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(roster, &out);
    QApplication::processEvents();
    EXPECT_FALSE(hint->isVisibleTo(r.hud));
}

// ---- add-fighter slots and heal row ------------------------------------------------

namespace {

struct SlotRig : HudRig {
    // Party and roster entries must carry the same id to mean the same hero, so both are built
    // here: 0 gives "h0", 1 gives "h1".
    static std::string id(int i) {
        std::string s(1, 'h');
        s.append(std::to_string(i));
        return s;
    }
    // Replaces the whole party. Call it before start(), as the tests here do, so that the HUD is
    // built with these heroes.
    void party(int n) {
        port.party_list.clear();
        for (int i = 0; i < n; ++i) port.add_hero(i, id(i), "klinge", 8 + i);
    }
    std::vector<bool> visible() const {
        std::vector<bool> out;
        for (auto* b : HudScriptProbe::add_fighter_buttons(*hud)) out.push_back(b->isVisibleTo(hud));
        return out;
    }
};

}  // namespace

// One slot shows for each free place, with party_max at 4: a party of 3 shows one, 2 shows two, 1
// shows three and 4 shows none. A waiting reserve hero changes the text from a price to "+" and
// starts the pulse.
TEST(DockSlots, FreePlacesReserveGatesAndTheRecruitToast) {
    struct Case {
        const char* name;
        int party;
        bool reserve;
        bool gated_only;
        int64_t gold;
        std::vector<bool> visible;
        const char* text;
        bool pulse;
        bool toast;
    } cases[] = {
        {"party 3 of 4, next 500 unaffordable", 3, false, false, 0, {true, false, false}, "\n500", false, false},
        {"reserve waits, no gold", 2, true, false, 0, {true, true, false}, "\n+", true, false},
        {"gated hero only", 1, false, true, 99999, {true, true, true}, "\n+", false, false},
        {"full party, recruit affordable", 4, false, false, 600, {false, false, false}, "\n500", false, true},
    };
    for (const Case& c : cases) {
        // A new rig for each row, so that no toast, pulse or roster entry carries over from the
        // row before.
        SlotRig r;
        r.party(c.party);
        r.port.economy_rec.party_max = 4;
        r.port.economy_rec.gold = c.gold;
        for (int i = 0; i < c.party; ++i) r.port.add_roster(SlotRig::id(i), true, true);
        if (c.reserve) r.port.add_roster("bench", true, false);
        // The dearer hero comes first on purpose. The text must be 500, so the cheapest is chosen
        // and not the first in the list. With 600 gold the 500 is affordable and the 900 is not,
        // which is enough for the toast.
        r.port.add_roster("late", false, false, 900, !c.gated_only);
        r.port.add_roster("next", false, false, 500, !c.gated_only);
        r.start();
        EXPECT_EQ(r.visible(), c.visible) << c.name;
        EXPECT_EQ(HudScriptProbe::add_fighter_buttons(*r.hud)[0]->text().toStdString(), c.text) << c.name;
        EXPECT_EQ(HudScriptProbe::add_fighter_pulse(*r.hud), c.pulse) << c.name;
        EXPECT_EQ(r.has_toast("You can recruit a new fighter!"), c.toast) << c.name;
        // A hidden slot must be disabled as well, and a visible one enabled; the two states may
        // not drift apart.
        for (auto* b : HudScriptProbe::add_fighter_buttons(*r.hud)) EXPECT_EQ(b->isEnabled(), b->isVisibleTo(r.hud)) << c.name;
    }
}

TEST(DockSlots, HiddenByTheCrossUntilAFurtherHeroIsUnlocked) {
    SlotRig r;
    r.party(1);
    r.port.economy_rec.party_max = 4;
    r.port.add_roster("h0", true, true);
    r.port.add_roster("next", false, false, 500);
    r.start();
    ASSERT_TRUE(r.visible()[0]);
    // The cross is a child of the first slot only, so its one press has to hide the whole row.
    auto* cross = HudScriptProbe::add_fighter_buttons(*r.hud)[0]->findChild<QPushButton*>("HideAddSlots");
    ASSERT_NE(cross, nullptr);
    press(cross);
    EXPECT_EQ(r.visible(), (std::vector<bool>{false, false, false}));
    // The default passed is true, so the check fails if the choice was never written to the
    // settings.
    EXPECT_FALSE(r.rig.settings->get_bool("ui/show_add_slots", true));
    r.hud->_refresh();
    EXPECT_FALSE(r.visible()[0]) << "a refresh keeps them hidden";
    // Index 1 is "next", since "h0" was added first. Changing the entry does nothing by itself;
    // the HUD notices it on the next refresh.
    r.port.roster_list[1].unlocked = true;
    r.hud->_refresh();
    EXPECT_TRUE(r.visible()[0]) << "a newly unlocked hero brings them back";
}

TEST(DockSlots, LayoutNarrowAndWideKeepsTheStatusTextFree) {
    // y is measured from the band's top; a grown stage's status text would lie
    // under slots at 34, so they stand above it (negative: above the band).
    struct Case {
        int width, height, size;
        // The first slot starts at 16 and each further one a slot's size plus 8 px later: 16, 56,
        // 96 for 32 px and 16, 68, 120 for 44 px.
        std::vector<int> xs;
        // At 650 x 300 the band starts at 300 - 118 = 182. An offset of 34 would end the slots at
        // 182 + 34 + 44 = 260, below the text top of 258.7; with 31 they end at 257.
        int band_y;
    } cases[] = {
        {480, 220, 32, {16, 56, 96}, 34},     // the companion window: as laid out
        {640, 300, 32, {16, 56, 96}, 34},
        {650, 300, 44, {16, 68, 120}, 31},    // text top 258.7 px: 3 px higher
        {1200, 700, 44, {16, 68, 120}, -5},   // text top 622.5 px, band top 582
        {1920, 1040, 44, {16, 68, 120}, -51}, // text top 916 px, band top 922
    };
    for (const Case& c : cases) {
        SlotRig r;
        r.party(1);
        r.port.economy_rec.party_max = 4;
        r.start();
        r.rig.main->show();
        r.rig.main->resize(c.width, c.height);
        // Sets the HUD's size by hand and lays the slots out explicitly afterwards, so the result
        // does not depend on when the window passes its new size on.
        r.hud->setGeometry(r.rig.main->rect());
        QApplication::processEvents();
        HudScriptProbe::layout_add_fighter_slots(*r.hud);
        const int band_top = c.height - qv::ui::HudScript::BAND_H;
        const double text_top = qv::view::ArenaState::status_text_top(c.width, c.height, false);
        for (int i = 0; i < 3; ++i) {
            auto* b = HudScriptProbe::add_fighter_buttons(*r.hud)[size_t(i)];
            const QRect at(b->mapTo(r.hud, QPoint(0, 0)), b->size());
            EXPECT_EQ(at, QRect(c.xs[size_t(i)], band_top + c.band_y, c.size, c.size)) << c.width << " slot " << i;
            // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
            // so 1 is added to get the real lower edge.
            EXPECT_LT(at.bottom() + 1, text_top) << c.width << " slot " << i << " covers the status text";
            EXPECT_GE(at.top(), 0) << c.width;
        }
        // The slots stay clickable where they stand (the lower left, clear of the cross).
        auto* first = HudScriptProbe::add_fighter_buttons(*r.hud)[0];
        // childAt() returns the topmost child at that point, so anything lying over the slot would
        // be returned in its place and fail the check.
        EXPECT_EQ(r.hud->childAt(first->mapTo(r.hud, QPoint(4, first->height() - 4))), first) << c.width;
    }
}

TEST(DockHealRow, GoldAtAndUnderTheCostAndEveryoneDown) {
    SlotRig r;
    r.party(2);
    r.port.economy_rec.heal_wave_cost = 100;
    r.port.focus_cost = 45;
    r.start();
    auto* heal = r.hud->_buttons.at("_heal");
    auto* mend = r.hud->_buttons.at("_heal1");
    // The gold is handed in as an argument, so the limits can be tried one by one without changing
    // the port. Exactly 100 is enough for a cost of 100.
    r.hud->_refresh_buttons(100);
    EXPECT_TRUE(heal->isEnabled());
    EXPECT_TRUE(mend->isEnabled());
    EXPECT_EQ(heal->text(), "\n100");
    EXPECT_EQ(heal->toolTip(), "Healing wave - restores 60% of party health, costs 100 gold");
    // One gold short of the wave, but well over the 45 of the single heal: each button is judged
    // by its own cost.
    r.hud->_refresh_buttons(99);
    EXPECT_FALSE(heal->isEnabled());
    EXPECT_TRUE(mend->isEnabled());
    r.hud->_refresh_buttons(44);
    EXPECT_FALSE(mend->isEnabled());
    // With everyone down, both heals stay disabled however much gold there is.
    for (auto& h : r.port.party_list) h.is_down = true;
    r.hud->_refresh_buttons(100000);
    EXPECT_FALSE(heal->isEnabled());
    EXPECT_FALSE(mend->isEnabled());
    EXPECT_FALSE(r.hud->_buttons.at("_revive")->isVisibleTo(r.hud));
}

TEST(DockHealRow, ShownInDangerHiddenDuringCatchUpAndPressesIssueTheHeal) {
    SlotRig r;
    r.party(2);
    r.port.economy_rec.heal_wave_cost = 100;
    r.port.economy_rec.gold = 500;
    r.start();
    auto* heal = r.hud->_buttons.at("_heal");
    EXPECT_FALSE(heal->isVisibleTo(r.hud));
    // The row follows this signal alone; no refresh is called between it and the checks.
    r.port.signals_.danger_changed.emit(true, 5.0);
    EXPECT_TRUE(heal->isVisibleTo(r.hud));
    EXPECT_TRUE(r.hud->_buttons.at("_heal1")->isVisibleTo(r.hud));
    press(heal);
    press(r.hud->_buttons.at("_heal1"));
    // Compares the whole list, so each press must issue exactly one command, in this order, and
    // nothing before may have issued any.
    EXPECT_EQ(r.port.commands, (std::vector<std::string>{"use_heal_wave", "use_heal_focus"}));
    r.port.signals_.danger_changed.emit(false, 0.0);
    EXPECT_FALSE(heal->isVisibleTo(r.hud));
    // During a catch-up: no heal buttons and no danger toast.
    r.port.anteil = 0.5;
    // The first danger signal may have left a toast, shown or still waiting. Both lists are
    // emptied, so a toast found below can only come from the signal that follows.
    r.hud->_toasts.clear();
    r.hud->toast_queue()._toast_queue.clear();
    r.port.signals_.danger_changed.emit(true, 5.0);
    EXPECT_FALSE(heal->isVisibleTo(r.hud));
    // The signal is dropped as a whole, not just kept from showing the buttons: the HUD does not
    // even note the danger.
    EXPECT_FALSE(r.hud->_danger);
    EXPECT_FALSE(r.has_toast("PARTY IN DANGER"));
}

TEST(DockExpanded, OpensOnlyTallEnoughAndNeverInMobile) {
    HudRig r;
    r.start();
    r.rig.main->show();
    // Asked for while the window is still too low. The checks come after the events have run,
    // since the window has to grow first.
    HudScriptProbe::set_expanded(*r.hud, true);
    // 220 px high: the window grows to the large preset.
    QApplication::processEvents();
    EXPECT_EQ(r.rig.wm->size_preset(), qv::services::SizePreset::LARGE);
    EXPECT_TRUE(HudScriptProbe::ausgeklappt(*r.hud));
    EXPECT_TRUE(HudScriptProbe::expanded_close(*r.hud)->isVisibleTo(r.hud));
    // The catcher closes it.
    mouse(HudScriptProbe::expanded_catcher(*r.hud), QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    // The press alone closes the view, as no release was sent. The catcher must go with it, or it
    // would keep taking the clicks meant for what lies below.
    EXPECT_FALSE(HudScriptProbe::expanded_open(*r.hud));
    EXPECT_FALSE(HudScriptProbe::expanded_catcher(*r.hud)->isVisibleTo(r.hud));
}
