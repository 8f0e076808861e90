// The hero details overlay of the clan window over the scripted game: the
// layout table, browsing, keys and the focus trap, the piece shown first,
// card actions over the recorded commands, the values (titles, crit, status
// line in German), the animation preview stepped by hand, and the hero
// panel's grids, emblems and materials.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include "../../view/strip_fixture.h"
#include "clan_support.h"
#include "roster_probe.h"
#include "details_probe.h"
#include "hero_panel_probe.h"
#include "ui/heroes/details_rules.h"
#include "ui/heroes/hero_panel.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/window_context.h"
#include "ui/items/equipment_sets_window.h"
#include "ui/items/item_card.h"
#include "ui/items/workshop_window.h"
#include "ui/frame/texts.h"
#include "../ui_support.h"

namespace {

using clan_test::Clan;
using clan_test::OpenRoster;
using qv::ui::HeroPanel;
using qv::ui::HeroPanelProbe;
using qv::ui::RosterWindow;
using qv::ui::RosterWindowProbe;
using DetailsProbe = qv::ui::HeroDetailsProbe;
namespace details = qv::ui::details;

// isVisibleTo follows the hide flags between the widget and the window, so the answer does not
// depend on the window itself being on screen. A null widget counts as not shown.
bool shown(QWidget* w, QWidget* window) { return w && w->isVisibleTo(window); }

// ---- Pure rules

TEST(DetailsRules, BrowseIndex) {
    // A current of -1 means nothing has been opened yet, and an expected -1 means there is no hero
    // to show.
    struct Case {
        int current, step, size, expected;
    };
    const Case cases[] = {
        {-1, 1, 6, 0},  // before any opening: the first
        {0, 1, 6, 1},  {1, -1, 6, 0}, {0, -1, 6, 5},  // back from the first: the last
        {5, 1, 6, 0},  {2, 6, 6, 2},  {0, -13, 6, 5}, {3, 1, 0, -1},  // empty roster
    };
    // Steps wrap both ways and may be longer than the roster. From 0 a step of -13 gives -13, and
    // adding 18 gives 5; the plain C++ remainder -13 % 6 would be -1, which is not a valid index.
    // A step of 6 among 6 heroes comes back to 2.
    for (const Case& c : cases) EXPECT_EQ(details::browse_index(c.current, c.step, c.size), c.expected);
}

// The sizes sit on the limits where the layout changes, so a shifted limit or a >= turned into >
// shows up here. LayoutAppliedBySize checks some of the same numbers on the real widgets.
TEST(DetailsRules, LayoutTable) {
    // Exactly 1000 x 720: full, scroll 300, portrait 160, separation 8, margin 10.
    const details::Layout a = details::layout(1000, 720, 1.5);
    EXPECT_TRUE(a.full);
    EXPECT_FALSE(a.wide);
    EXPECT_EQ(a.scroll_min_width, 300);
    EXPECT_EQ(a.portrait_min, QSize(160, 160));
    EXPECT_EQ(a.body_spacing, 8);
    EXPECT_EQ(a.margin, 10);
    EXPECT_EQ(a.stats_columns, 2);
    EXPECT_EQ(a.party_width, 92);
    // 1200 x 780: tab width 204 in Overview, 187 in Detailed Stats.
    EXPECT_EQ(details::layout(1200, 780, 1.5).tab_width, 204);
    // The size is the same as one line up and just the last argument differs: going from 1.5 to
    // 1.25 narrows a tab by 17 px. A change of view therefore needs a new layout even when the
    // window keeps its size.
    EXPECT_EQ(details::layout(1200, 780, 1.25).tab_width, 187);
    const details::Layout b = details::layout(1200, 780, 1.5);
    // The panel is 32 px smaller than the window both ways: 1200 - 32 = 1168 and 780 - 32 = 748.
    // The same subtraction gives 728 x 468 and 1368 x 808 further down.
    EXPECT_EQ(b.panel_min, QSize(1168, 748));
    EXPECT_EQ(b.scroll_min_width, 340);
    EXPECT_EQ(b.portrait_min, QSize(190, 190));
    EXPECT_EQ(b.margin, 18);
    // 760 x 500 (the add-fighter window): compact.
    const details::Layout c = details::layout(760, 500, 1.5);
    EXPECT_FALSE(c.full);
    EXPECT_EQ(c.panel_min, QSize(728, 468));
    EXPECT_EQ(c.portrait_min, QSize(330, 0));
    EXPECT_EQ(c.tab_width, 96);
    EXPECT_EQ(c.stats_columns, 1);
    EXPECT_EQ(c.scroll_min_width, 0);
    // Compact is not one fixed set of numbers: the portrait is 330 wide with no minimum height at
    // 760 x 500, but 150 x 90 at this smaller size.
    EXPECT_EQ(details::layout(610, 400, 1.5).portrait_min, QSize(150, 90));
    EXPECT_EQ(details::layout(650, 500, 1.5).margin, 6);
    // 1400 x 840: wide.
    const details::Layout d = details::layout(1400, 840, 1.5);
    EXPECT_TRUE(d.wide && d.full);
    EXPECT_EQ(d.panel_min, QSize(1368, 808));
    // Subtracting 32 would give 1568 x 868 here, so at this size the panel is held to a smaller
    // measure than the window allows.
    EXPECT_EQ(details::layout(1600, 900, 1.5).panel_min, QSize(1540, 836));
    // Both limits must be met for the full layout, and both include their own value: 1000 x 720 is
    // full, while one pixel less in either direction is not.
    EXPECT_EQ(details::layout(999, 720, 1.5).full, false);
    EXPECT_EQ(details::layout(1000, 719, 1.5).full, false);
}

// The kind is looked at before the position. Piece 0 is a worn ki, yet the worn guard at index 1
// wins, and it also wins over the guard at index 3 because it comes first in the list.
TEST(DetailsRules, PreselectAndKeys) {
    std::vector<qv::sim::LootView> loot(4);
    const char* arts[] = {"ki", "guard", "blade", "guard"};
    const char* held[] = {"a", "a", "", "a"};
    for (int i = 0; i < 4; ++i) {
        loot[size_t(i)].index = i;
        loot[size_t(i)].art = arts[i];
        loot[size_t(i)].held = held[i];
        // Piece 1 gets no uid on purpose, so its key has to fall back to the index form "#1".
        loot[size_t(i)].uid = i == 1 ? "" : "u" + std::to_string(i);
    }
    // Guard and ki worn, no blade: the first guard in inventory order.
    EXPECT_EQ(details::preselect(loot, "a", true, true), "#1");
    // With either flag off the result is an empty key, and the same holds for hero "b", who wears
    // nothing. An empty key stands for no piece.
    EXPECT_EQ(details::preselect(loot, "a", false, true), "");
    EXPECT_EQ(details::preselect(loot, "a", true, false), "");
    EXPECT_EQ(details::preselect(loot, "b", true, true), "");
    EXPECT_EQ(details::loot_by_key(loot, "#1")->index, 1);
    // An empty key must not match a piece whose uid is empty too, or piece 1 would turn up
    // although nothing was picked. An index past the end finds nothing.
    EXPECT_FALSE(details::loot_by_key(loot, "").has_value());
    EXPECT_FALSE(details::loot_by_key(loot, "#9").has_value());
    // The card's key and the lookup must share one format, because the key is what gets passed
    // around and is later turned back into a piece.
    EXPECT_EQ(qv::ui::ItemCard::key(loot[1]), "#1");
}

// The fighter title is the highest step at or below the level, and the next one is the first step
// above it: level 5 has passed 1 but not 10.
TEST(DetailsRules, TitleText) {
    const std::vector<details::TitleStep> steps{{1, "Novice"}, {10, "Adept"}, {20, "Master"}};
    // Level 5 of 1, 10, 20: the level-1 title, the level-10 one next.
    const QString t = details::title_text("Ronin", true, 5, steps);
    EXPECT_TRUE(t.startsWith("Honor title: Ronin\n")) << t.toStdString();
    EXPECT_TRUE(t.contains("Fighter title: Novice (level 5)"));
    EXPECT_TRUE(t.endsWith("Next: Adept at level 10")) << t.toStdString();
    // No titles: "Novice" and the highest title.
    const QString none = details::title_text("", true, 7, {});
    // An empty honor title reads as Unavailable. With no steps at all there is also none above
    // level 7, so the text ends as if the top had been reached.
    EXPECT_TRUE(none.startsWith("Honor title: Unavailable"));
    EXPECT_TRUE(none.contains("Fighter title: Novice (level 7)"));
    EXPECT_TRUE(none.endsWith("Highest title reached."));
    // Level 25 lies beyond the last step at 20, and the last title simply stays.
    EXPECT_TRUE(details::title_text("Ronin", true, 25, steps).contains("Fighter title: Master (level 25)"));
    // The false flag marks a fighter who is not unlocked; the level is then 0 and the unlock text
    // takes the place of title and level.
    EXPECT_TRUE(details::title_text("Ronin", false, 0, steps).endsWith("\n\nFighter title · Unlock this fighter first."));
}

TEST(DetailsRules, CritAndFrames) {
    EXPECT_EQ(details::crit_line(1.3), "Critical hit chance: 100.00 %");
    EXPECT_EQ(details::crit_line(0.125), "Critical hit chance: 12.50 %");
    // The label prints the number as given, so a caller that counts frames from 0 has to add 1
    // first.
    EXPECT_EQ(details::frame_label("Idle", 2, 4), "Idle · frame 2/4");
    EXPECT_EQ(details::preview_action_index("die"), 4);
    // An unknown action gives -1 instead of a usable index, so callers must check before indexing
    // with it.
    EXPECT_EQ(details::preview_action_index("dance"), -1);
}

// ---- The overlay

struct Details {
    // The port's owner comes before the window. Members are built in this order and destroyed in
    // reverse, so c.port exists when r is built from it and is still there when r goes.
    Clan c;
    OpenRoster r;
    // The default size is large enough for the full layout; tests of the compact one pass their
    // own size.
    explicit Details(QSize size = {1200, 780}) : r(c.port, size) {}
    QPushButton* button(const char* name) const { return r.find<QPushButton>(name); }
    // Gives the ids in the port's order and keeps repeats, so a comparison can reveal a hero that
    // was skipped or shown twice.
    std::vector<std::string> roster_ids() const {
        std::vector<std::string> out;
        for (const auto& e : c.port.roster_list) out.push_back(e.hero_id);
        return out;
    }
};

// The shown hero and the overlay's visibility are two separate states. Browsing changes the first
// and leaves the second alone, while opening by id sets both.
TEST(RosterDetails, OpenCloseAndBrowse) {
    Details d;
    auto& r = d.r;
    ASSERT_TRUE(r->details_overlay());
    EXPECT_FALSE(r->details_overlay()->isVisible());
    // This -1 is the starting value for browse_index, where a step of +1 leads to index 0.
    EXPECT_EQ(DetailsProbe::index(r.w), -1);
    // +1 before any opening shows the first (the overlay stays hidden).
    r->_details_blaettern(1);
    EXPECT_EQ(DetailsProbe::id(r.w), "crimson_ronin");
    EXPECT_FALSE(r->details_overlay()->isVisible());
    // The preview button opens the overlay on the hero.
    RosterWindowProbe::vorschau_zeigen(r, "blossom_ghost");
    r.find<QPushButton>("HeroPreviewDetails")->click();
    EXPECT_TRUE(r->details_overlay()->isVisible());
    EXPECT_EQ(DetailsProbe::id(r.w), "blossom_ghost");
    r->_details_oeffnen("crimson_ronin");
    r->_details_blaettern(1);
    EXPECT_EQ(DetailsProbe::id(r.w), "blossom_ghost");
    r->_details_blaettern(-1);
    EXPECT_EQ(DetailsProbe::id(r.w), "crimson_ronin");
    // -1 from the first: the last.
    r->_details_blaettern(-1);
    EXPECT_EQ(DetailsProbe::id(r.w), "orvellin");
    // Roster-size steps show each hero once and end on the first.
    r->_details_oeffnen("crimson_ronin");
    std::vector<std::string> seen;
    for (size_t i = 0; i < d.roster_ids().size(); ++i) {
        r->_details_blaettern(1);
        seen.push_back(DetailsProbe::id(r.w));
    }
    EXPECT_EQ(seen.back(), "crimson_ronin");
    // The round begins with the second hero and ends with the first, so both lists hold the same
    // ids in a different order and are sorted before they are compared.
    std::vector<std::string> sorted = seen, ids = d.roster_ids();
    std::sort(sorted.begin(), sorted.end());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(sorted, ids);
    // An unknown id leaves the overlay on its hero; the next step shows the first.
    r->_details_oeffnen("azure_knight");
    // The knight stays on screen, but the place in the roster is lost. That is why the next step
    // goes to the first hero and not to the one after the knight.
    r->_details_oeffnen("nobody");
    EXPECT_TRUE(r->details_overlay()->isVisible());
    EXPECT_EQ(DetailsProbe::id(r.w), "azure_knight");
    r->_details_blaettern(1);
    EXPECT_EQ(DetailsProbe::id(r.w), "crimson_ronin");
    // Close hides it; browsing still works hidden.
    d.button("RosterDetailsClose")->click();
    EXPECT_FALSE(r->details_overlay()->isVisible());
    // Locked heroes open too; the choose button mirrors the card action.
    d.c.port.economy_rec.gold = 2000;
    // The gold was set directly on the port, so the window has to be refreshed before its button
    // can be checked.
    r->_auffrischen();
    r->_details_oeffnen("dust_scout");
    EXPECT_TRUE(DetailsProbe::waehlen(r.w)->isVisible());
    EXPECT_TRUE(DetailsProbe::waehlen(r.w)->isEnabled());
    EXPECT_EQ(DetailsProbe::waehlen(r.w)->text(), "Recruit new fighter — 1.5k gold");
    d.c.port.economy_rec.gold = 0;
    r->_auffrischen();
    // Without the gold the button stays in view and is merely disabled, so the offer and its price
    // can still be read.
    EXPECT_TRUE(DetailsProbe::waehlen(r.w)->isVisible());
    EXPECT_FALSE(DetailsProbe::waehlen(r.w)->isEnabled());
}

// The limit lies between 1099 and 1100 px. Below it a click on a card opens the overlay; from 1100
// on the same click just moves the preview to that hero.
TEST(RosterDetails, CardClickOpensBelow1100) {
    Details d({1099, 780});
    auto& r = d.r;
    r.find<QPushButton>("HeroInspect_azure_knight")->click();
    EXPECT_TRUE(r->details_overlay()->isVisible());
    EXPECT_EQ(DetailsProbe::id(r.w), "azure_knight");
    // Closed first, since an overlay left open by the first click would fail the visibility check
    // at 1100 px for the wrong reason.
    DetailsProbe::of(r.w)->_details_schliessen();
    r->resize(1100, 780);
    // Runs the events the resize left in the queue, so that the click meets the settled layout.
    QApplication::processEvents();
    r.find<QPushButton>("HeroInspect_blossom_ghost")->click();
    EXPECT_FALSE(r->details_overlay()->isVisible());
    EXPECT_EQ(RosterWindowProbe::vorschau_id(r), "blossom_ghost");
}

// The search field is given the focus first because the overlay has to hand it back there when it
// closes; the rest of the test depends on that starting point.
TEST(RosterDetails, KeysAndFocusTrap) {
    Details d;
    auto& r = d.r;
    // QApplication::focusWidget() returns a widget only while its window is active, so without
    // this the focus checks would see null.
    r->activateWindow();
    RosterWindowProbe::suche(r)->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), RosterWindowProbe::suche(r).data());
    r->_details_oeffnen("crimson_ronin");
    QApplication::processEvents();
    QWidget* first = QApplication::focusWidget();
    // This must stop the test on failure, as the following keys are sent to this widget.
    ASSERT_TRUE(first && r->details_overlay()->isAncestorOf(first));
    // Right and Left browse.
    QTest::keyClick(first, Qt::Key_Right);
    EXPECT_EQ(DetailsProbe::id(r.w), "blossom_ghost");
    // The focus widget is asked for again instead of reusing first, because browsing may have
    // moved the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(DetailsProbe::id(r.w), "crimson_ronin");
    // F in Overview and Ctrl+F pass; F in Detailed Stats toggles the descriptions.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F);
    EXPECT_FALSE(DetailsProbe::show_descriptions(r.w));
    r->_details_view("Detailed Stats");
    // Ctrl+F is tried in Detailed Stats because a plain F has an effect there. In Overview the
    // check would pass even if the modifier were ignored.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(DetailsProbe::show_descriptions(r.w));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F);
    EXPECT_TRUE(DetailsProbe::show_descriptions(r.w));
    EXPECT_TRUE(DetailsProbe::descriptions(r.w)->isVisible());
    EXPECT_EQ(DetailsProbe::desc_toggle(r.w)->text(), "Hide descriptions");
    // Tab from the last focusable control wraps to the first.
    QWidget* last = DetailsProbe::first_focus(r.w, true);
    QWidget* head = DetailsProbe::first_focus(r.w, false);
    // With a single focusable control, wrapping around could not be told from staying put.
    ASSERT_TRUE(last && head && last != head);
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), head);
    // Qt reports Shift+Tab as the key Backtab, so the backward direction needs its own key code
    // here.
    QTest::keyClick(head, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), last);
    // A focus change outside is undone at the end of the frame.
    RosterWindowProbe::suche(r)->setFocus();
    // The focus returns only once the event queue has run, so checking directly after setFocus
    // would still find the search field.
    QApplication::processEvents();
    // The focus goes back to the control that held it last, not to the first one in the overlay.
    EXPECT_EQ(QApplication::focusWidget(), last);
    // Esc closes only the overlay and restores the focus; a second Esc the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(r->details_overlay()->isVisible());
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), RosterWindowProbe::suche(r).data());
    QTest::keyClick(RosterWindowProbe::suche(r), Qt::Key_Escape);
    EXPECT_FALSE(r->isVisible());
}

// One window goes from full to compact and back, because the figure row and the lower part change
// parents on the way. Starting a new window for each size would not show whether they return to
// the hero panel.
TEST(RosterDetails, LayoutAppliedBySize) {
    Details d({1000, 720});
    auto& r = d.r;
    r->_details_oeffnen("crimson_ronin");
    // new_layout holds the choice between full and compact, and flips to false after the resize to
    // 760 x 500.
    EXPECT_TRUE(DetailsProbe::new_layout(r.w));
    EXPECT_EQ(DetailsProbe::scroll(r.w)->minimumWidth(), 300);
    EXPECT_EQ(DetailsProbe::portrait(r.w)->minimumSize(), QSize(160, 160));
    EXPECT_EQ(DetailsProbe::body_row(r.w)->spacing(), 8);
    EXPECT_EQ(DetailsProbe::panel_column(r.w)->contentsMargins().left(), 10);
    // Ancestry is checked here rather than visibility, since a row under the wrong parent could
    // still be visible.
    EXPECT_TRUE(DetailsProbe::hero_panel(r.w)->isAncestorOf(HeroPanelProbe::figure_row(DetailsProbe::hero_panel(r.w))));
    EXPECT_FALSE(shown(DetailsProbe::slots_host(r.w), r.w));
    EXPECT_FALSE(shown(DetailsProbe::bottom_row(r.w), r.w));
    // Compact: the figure row joins the body row, the frame tops the data column.
    r->resize(760, 500);
    QApplication::processEvents();
    EXPECT_FALSE(DetailsProbe::new_layout(r.w));
    EXPECT_FALSE(DetailsProbe::hero_panel(r.w)->isAncestorOf(HeroPanelProbe::figure_row(DetailsProbe::hero_panel(r.w))));
    EXPECT_EQ(DetailsProbe::column(r.w)->indexOf(DetailsProbe::hero_frame(r.w)), 0);
    // indexOf returns -1 for a widget the layout does not hold, so 0 or more proves that the lower
    // part has moved into the data column.
    EXPECT_GE(DetailsProbe::column(r.w)->indexOf(HeroPanelProbe::lower(DetailsProbe::hero_panel(r.w))), 0);
    EXPECT_TRUE(shown(DetailsProbe::slots_host(r.w), r.w));
    EXPECT_TRUE(shown(DetailsProbe::bottom_row(r.w), r.w));
    EXPECT_TRUE(shown(DetailsProbe::portrait_equipment(r.w), r.w));
    EXPECT_FALSE(shown(HeroPanelProbe::header(DetailsProbe::hero_panel(r.w)), r.w));
    EXPECT_TRUE(shown(HeroPanelProbe::party_row(DetailsProbe::hero_panel(r.w)), r.w));
    // Back to full: everything returns.
    r->resize(1200, 780);
    QApplication::processEvents();
    EXPECT_TRUE(DetailsProbe::hero_panel(r.w)->isAncestorOf(HeroPanelProbe::figure_row(DetailsProbe::hero_panel(r.w))));
    EXPECT_TRUE(DetailsProbe::hero_panel(r.w)->isAncestorOf(HeroPanelProbe::lower(DetailsProbe::hero_panel(r.w))));
    EXPECT_TRUE(DetailsProbe::body(r.w)->isAncestorOf(DetailsProbe::hero_frame(r.w)));
    EXPECT_EQ(HeroPanelProbe::tab_buttons(DetailsProbe::hero_panel(r.w))["inventory"]->minimumWidth(), 204);
    r->_details_view("Detailed Stats");
    // No resize happens before this check; the change of view alone must have applied the new tab
    // width.
    EXPECT_EQ(HeroPanelProbe::tab_buttons(DetailsProbe::hero_panel(r.w))["inventory"]->minimumWidth(), 187);
}

// The pieces get the indices 0 to 3 in the order they are added. Commands address a piece by its
// index, while the card remembers it by its key, so the test follows both.
TEST(RosterDetails, PreselectionAndCardActions) {
    Details d;
    auto& c = d.c;
    c.piece("g1", "guard", "crimson_ronin");
    c.piece("k1", "ki", "crimson_ronin");
    c.piece("b9", "blade", "");
    c.piece("", "guard", "");  // no uid: key "#3"
    auto& r = d.r;
    r->_details_oeffnen("crimson_ronin");
    // Guard and ki worn: the guard on the card.
    EXPECT_EQ(DetailsProbe::card_uid(r.w), "g1");
    EXPECT_TRUE(DetailsProbe::card(r.w)->isVisible());
    EXPECT_TRUE(DetailsProbe::card(r.w)->showing_piece());
    // Pick the loose blade through the panel's grid; equip it through the card.
    r.find<QPushButton>("HeroLoot_b9")->click();
    EXPECT_EQ(DetailsProbe::card_uid(r.w), "b9");
    DetailsProbe::card(r.w)->_equip->click();
    // b9 was picked by its uid, yet the command carries its index, 2.
    EXPECT_EQ(c.port.commands.back(), "equip_loot 2 crimson_ronin");
    EXPECT_EQ(c.port.loot_list[2].held, "crimson_ronin");
    // Lock and unlock it, then the worn piece cannot be stored: unequip first.
    DetailsProbe::card(r.w)->_lock->click();
    EXPECT_EQ(c.port.commands.back(), "set_loot_locked 2 1");
    DetailsProbe::card(r.w)->_lock->click();
    EXPECT_EQ(c.port.commands.back(), "set_loot_locked 2 0");
    // The same button now takes the piece off, because b9 is worn since the earlier press. It has
    // to be loose again before it can be stored.
    DetailsProbe::card(r.w)->_equip->click();
    EXPECT_EQ(c.port.commands.back(), "unequip_loot 2");
    // Storing a picked loose piece leaves the general hint.
    DetailsProbe::card(r.w)->_stash->click();
    EXPECT_EQ(c.port.commands.back(), "store_loot 2 b9");
    // The stored piece is no longer in the list, so its key must be cleared as well; a kept key
    // would point at nothing.
    EXPECT_TRUE(DetailsProbe::card_uid(r.w).empty());
    EXPECT_FALSE(DetailsProbe::card(r.w)->showing_piece());
    EXPECT_TRUE(DetailsProbe::card(r.w)->text().contains("Select an equipment slot or an inventory piece"));
    // "#3" -> HeroLoot_i2 after the store moved it to index 2.
    EXPECT_TRUE(r.find<QPushButton>("HeroLoot_i2"));
    // Inspect hands the piece to the inventory, compared with the wearer.
    DetailsProbe::item_waehlen(r.w, "k1", "");
    DetailsProbe::card(r.w)->_inspect->click();
    const auto& inv = qv::ui::HeroWindows::stand_ins().inventory;
    EXPECT_EQ(inv._vergleich_held, "crimson_ronin");
    // k1 still has index 1, because the piece that was stored stood behind it.
    EXPECT_EQ(inv._auswahl, 1);
    EXPECT_EQ(inv._filter, "all");
    // An empty ring slot offers "Choose equipment".
    r.find<QPushButton>("HeroRingSlot_blade")->click();
    // No blade is worn at this point, so the card keeps the kind without a piece, and that kind is
    // what its choose button goes by.
    EXPECT_EQ(DetailsProbe::card_kind(r.w), "blade");
    EXPECT_TRUE(DetailsProbe::card(r.w)->_choose->isVisibleTo(DetailsProbe::card(r.w)));
    EXPECT_TRUE(HeroPanelProbe::ring_slots(DetailsProbe::hero_panel(r.w))["blade"]->selected());
    // Picking one slot must release the others, or two slots would claim the same card.
    EXPECT_FALSE(HeroPanelProbe::ring_slots(DetailsProbe::hero_panel(r.w))["guard"]->selected());
    // A refused command changes nothing.
    c.port.refuse_commands = true;
    r.find<QPushButton>("HeroRingSlot_guard")->click();
    // g1 is worn, so this press asks to take it off. The port refuses, and both the wearer and the
    // card stay as they were.
    DetailsProbe::card(r.w)->_equip->click();
    EXPECT_EQ(c.port.loot_list[0].held, "crimson_ronin");
    EXPECT_EQ(DetailsProbe::card_uid(r.w), "g1");
}

// In the full layout the worn g1 would be on the card at once. Here nothing is preselected, and
// the card stays out of the small window until a slot is picked.
TEST(RosterDetails, CompactHidesCardUntilPick) {
    Details d({760, 500});
    d.c.piece("g1", "guard", "crimson_ronin");
    auto& r = d.r;
    r->_details_oeffnen("crimson_ronin");
    EXPECT_TRUE(DetailsProbe::card_uid(r.w).empty());
    EXPECT_FALSE(shown(DetailsProbe::card(r.w), r.w));
    DetailsProbe::slot_buttons(r.w)["guard"]->isVisible();
    DetailsProbe::slot_gewaehlt(r.w, "guard");
    EXPECT_TRUE(shown(DetailsProbe::card(r.w), r.w));
    // The view counts too: with the guard still picked, the card is not shown in Title.
    r->_details_view("Title");
    EXPECT_FALSE(shown(DetailsProbe::card(r.w), r.w));
}

TEST(RosterDetails, PartySlotsViewsAndValues) {
    Details d;
    auto& c = d.c;
    // A chance above 1 checks that the cap of crit_line also reaches the stat text on screen.
    c.port.crit["crimson_ronin"] = 1.3;
    c.port.titles = {{1, "Novice"}, {10, "Adept"}, {20, "Master"}};
    c.port.party_list[0].level = 5;
    c.port.economy_rec.honor_title = "Ronin";
    auto& r = d.r;
    r->_details_oeffnen("crimson_ronin");
    // Party slots: pressed for the shown hero, empty slots disabled.
    EXPECT_TRUE(DetailsProbe::party_slots(r.w)[0]->isChecked());
    // The slot number counts from 1 and the name follows on a second line, so index 1 starts with
    // 2.
    EXPECT_EQ(DetailsProbe::party_slots(r.w)[1]->text(), "2\nblossom_ghost");
    EXPECT_FALSE(DetailsProbe::party_slots(r.w)[2]->isEnabled());
    // A name too wide even at the smaller font is cut with an ellipsis; the tooltip keeps it.
    const std::string long_name = "Crimson Ronin of the Long Road";
    c.port.party_list[1].name = long_name;
    // Refreshes just the party slots, so the new name appears without opening the hero again.
    DetailsProbe::of(r.w)->_details_party_auffrischen();
    QPushButton* second = DetailsProbe::party_slots(r.w)[1];
    // Drops the slot number in front of the line break; what remains is the name as it was fitted.
    const QString shown_name = second->text().section('\n', 1);
    EXPECT_TRUE(second->text().startsWith("2\n"));
    EXPECT_TRUE(shown_name.endsWith(QChar(0x2026))) << shown_name.toStdString();
    // Measured with the button's own font, because the size may have been reduced before the name
    // was cut. The 23 px are the part of the width that the name must leave free.
    EXPECT_LE(QFontMetrics(second->font()).horizontalAdvance(shown_name), std::max(second->width(), second->minimumWidth()) - 23);
    EXPECT_TRUE(second->toolTip().contains(QString::fromStdString(long_name)));
    // A click on a slot opens that member, and the pressed state has to move along with it.
    DetailsProbe::party_slots(r.w)[1]->click();
    EXPECT_EQ(DetailsProbe::id(r.w), "blossom_ghost");
    EXPECT_TRUE(DetailsProbe::party_slots(r.w)[1]->isChecked());
    EXPECT_FALSE(DetailsProbe::party_slots(r.w)[0]->isChecked());
    r->_details_oeffnen("crimson_ronin");
    // Views survive closing and reopening.
    r->_details_view("Detailed Stats");
    EXPECT_TRUE(DetailsProbe::views(r.w)["Detailed Stats"]->isChecked());
    EXPECT_FALSE(DetailsProbe::views(r.w)["Overview"]->isChecked());
    EXPECT_TRUE(DetailsProbe::stat_groups(r.w)["Offense"]->text().contains("Critical hit chance: 100.00 %"));
    EXPECT_TRUE(shown(DetailsProbe::health(r.w), r.w));
    EXPECT_EQ(DetailsProbe::health(r.w)->maximum(), 120);
    // The bar holds plain values, 80 of 120, and not a percentage.
    EXPECT_EQ(DetailsProbe::health(r.w)->value(), 80);
    DetailsProbe::of(r.w)->_details_schliessen();
    r->_details_oeffnen("crimson_ronin");
    EXPECT_TRUE(DetailsProbe::views(r.w)["Detailed Stats"]->isChecked());
    r->_details_view("Title");
    EXPECT_TRUE(DetailsProbe::title_text(r.w)->text().contains("Fighter title: Novice (level 5)"));
    EXPECT_TRUE(DetailsProbe::title_text(r.w)->text().endsWith("Next: Adept at level 10"));
    // A locked hero: unavailable values, no bars, the title asks for a recruit.
    r->_details_oeffnen("dust_scout");
    EXPECT_TRUE(DetailsProbe::title_text(r.w)->text().endsWith("Fighter title · Unlock this fighter first."));
    // There is no party member behind a locked hero, so the bar is hidden instead of showing an
    // empty or leftover value.
    EXPECT_FALSE(shown(DetailsProbe::health(r.w), r.w));
    EXPECT_TRUE(DetailsProbe::stat_groups(r.w)["Defense"]->text().startsWith("Unavailable"));
    // With nobody to wear a piece, the slots are disabled as well.
    EXPECT_FALSE(HeroPanelProbe::ring_slots(DetailsProbe::hero_panel(r.w))["blade"]->isEnabled());
    EXPECT_EQ(HeroPanelProbe::header(DetailsProbe::hero_panel(r.w))->text(), "Spearman · Locked");
}

// The overlay is already open when the language changes, so its texts must be built again in
// place, without losing the shown hero.
TEST(RosterDetails, LanguageChangeShowsTheHeroAgain) {
    Details d;
    auto& r = d.r;
    r->_details_oeffnen("crimson_ronin");
    // Makes sure the text was English before the switch; otherwise the German check could pass
    // without any change having happened.
    ASSERT_TRUE(DetailsProbe::info(r.w)->text().startsWith("Class: Swordsman"));
    {
        ui_test::GermanCatalogue german({{"Class: %s", "Klasse: %s"}, {"Swordsman", "Schwertkämpfer"}});
        // The language change reaches the overlay through the event queue, so it is processed
        // before the text is read.
        QApplication::processEvents();
        EXPECT_TRUE(DetailsProbe::info(r.w)->text().startsWith("Klasse: Schwertkämpfer")) << DetailsProbe::info(r.w)->text().toStdString();
        EXPECT_EQ(DetailsProbe::id(r.w), "crimson_ronin");
    }
}

// The catalogue exists before the window, so the label on screen is "Stand: " from the start. Code
// that looked for the English "Status: " in order to replace the line would not find it.
TEST(RosterDetails, StatusLineAfterRecruitInGerman) {
    ui_test::GermanCatalogue german({{"Status: %s", "Stand: %s"},
                                     {"In the party", "In der Gruppe"},
                                     {"Available", "Verfügbar"},
                                     {"Locked", "Gesperrt"}});
    Details d;
    auto& r = d.r;
    r->_details_oeffnen("dust_scout");
    EXPECT_TRUE(DetailsProbe::info(r.w)->text().endsWith("\nStand: Gesperrt")) << DetailsProbe::info(r.w)->text().toStdString();
    // The fighter costs 1.5k, so this gold lets the button be pressed after the refresh.
    d.c.port.economy_rec.gold = 5000;
    r->_auffrischen();
    DetailsProbe::waehlen(r.w)->click();
    EXPECT_EQ(d.c.port.commands.back(), "unlock_hero dust_scout");
    DetailsProbe::of(r.w)->_details_gear_auffrischen();
    const QString info = DetailsProbe::info(r.w)->text();
    EXPECT_TRUE(info.endsWith("\nStand: In der Gruppe")) << info.toStdString();
    // The old status line has to be replaced: if the new one were added below it, the label would
    // appear twice and the text would grow by a line.
    EXPECT_EQ(info.count("Stand: "), 1);
    // Eight line breaks make nine lines.
    EXPECT_EQ(info.count('\n'), 8);
}

// The overlay follows ReviveRule: the button carries the price it shows, and a press is sent when
// that is still the port's price.
TEST(RosterDetails, ReviveReusesTheShownPrice) {
    Details d;
    auto& c = d.c;
    c.port.party_list[1].is_out = true;
    c.port.revive_succeeds = true;
    auto& r = d.r;
    r->_details_oeffnen("blossom_ghost");
    ASSERT_TRUE(DetailsProbe::revive(r.w)->isVisible());
    EXPECT_EQ(DetailsProbe::revive(r.w)->text(), "Revive · 300 gold");
    // A changed price pays nothing; the button shows the new one.
    c.port.economy_rec.next_revive_cost = 450;
    // The button still carries 300 while the port asks 450, so nothing is sent and the button
    // takes over the new price.
    DetailsProbe::revive(r.w)->click();
    EXPECT_TRUE(c.port.revive_calls.empty());
    EXPECT_EQ(DetailsProbe::revive(r.w)->text(), "Revive · 450 gold");
    DetailsProbe::revive(r.w)->click();
    // The single entry is the party index 1 from the second press, when the carried and the
    // current price were both 450.
    EXPECT_EQ(c.port.revive_calls, std::vector<int64_t>{1});
    // Out of gold: disabled with the need.
    c.port.party_list[1].is_out = true;
    c.port.economy_rec.gold = 100;
    r->_auffrischen();
    EXPECT_FALSE(DetailsProbe::revive(r.w)->isEnabled());
    // The tooltip names the full price, 450, and not the 350 that are missing.
    EXPECT_EQ(DetailsProbe::revive(r.w)->toolTip(), "Needs 450 gold");
}

// The strips are written to the fixture's folder, so the test decides which actions a hero has.
// Frames are square: the width divided by the height of 64 gives their number.
TEST(RosterDetails, AnimationPreviewSteppedByHand) {
    Details d;
    qv::view::testing::StripFixture strips;
    strips.strip("crimson_ronin_attack", 3, 64);
    strips.strip("crimson_ronin_hit", 2, 64);
    strips.strip("blossom_ghost_idle", 4, 64);
    {
        // 300 x 64: no whole number of frames.
        QImage odd(300, 64, QImage::Format_ARGB32);
        // 300 / 64 is about 4.7, so no clean division into frames is possible and the walk strip
        // must be turned down.
        odd.fill(QColor(200, 60, 40));
        odd.save(QString::fromStdString((strips.root() / "assets/fighters/blossom_ghost_walk.png").string()));
        // One fully transparent frame makes the strip missing.
        QImage holes(128, 64, QImage::Format_ARGB32);
        holes.fill(Qt::transparent);
        // 128 px make two frames. The red pixel at x = 10 fills the first, and the second, from x
        // = 64 on, stays empty.
        holes.setPixelColor(10, 10, Qt::red);
        holes.save(QString::fromStdString((strips.root() / "assets/fighters/blossom_ghost_hit.png").string()));
    }
    // Loaded strips are remembered, so they are dropped after the files have been written;
    // otherwise an earlier result could hide the new images.
    qv::ui::SpriteStrip::forget();
    auto& r = d.r;
    r->_details_oeffnen("crimson_ronin");
    // This hero has no idle strip, so the preview starts with the attack instead of staying empty.
    EXPECT_EQ(DetailsProbe::art(r.w), "attack");
    EXPECT_FALSE(DetailsProbe::action_buttons(r.w)["idle"]->isEnabled());
    EXPECT_EQ(DetailsProbe::action_buttons(r.w)["idle"]->toolTip(), "No Idle animation available for this fighter.");
    EXPECT_TRUE(DetailsProbe::action_buttons(r.w)["hit"]->isEnabled());
    EXPECT_EQ(DetailsProbe::frame_label(r.w)->text(), "Attack · frame 1/3");
    r->_details_blaettern(1);
    EXPECT_EQ(DetailsProbe::id(r.w), "blossom_ghost");
    EXPECT_EQ(DetailsProbe::art(r.w), "idle");
    // Both files exist, yet their buttons are off: walk has the odd width and hit the empty frame.
    EXPECT_FALSE(DetailsProbe::action_buttons(r.w)["walk"]->isEnabled());
    EXPECT_FALSE(DetailsProbe::action_buttons(r.w)["hit"]->isEnabled());
    EXPECT_TRUE(DetailsProbe::timer(r.w)->isActive());
    EXPECT_EQ(DetailsProbe::timer(r.w)->interval(), 140);
    QStringList labels{DetailsProbe::frame_label(r.w)->text()};
    // Four steps through four frames give five labels, the last one equal to the first. No event
    // loop runs in between, so the active timer cannot add a step of its own.
    for (int i = 0; i < 4; ++i) {
        DetailsProbe::naechstes_bild(r.w);
        labels << DetailsProbe::frame_label(r.w)->text();
    }
    EXPECT_EQ(labels, (QStringList{"Idle · frame 1/4", "Idle · frame 2/4", "Idle · frame 3/4", "Idle · frame 4/4",
                                   "Idle · frame 1/4"}));
    // No strip at all.
    r->_details_oeffnen("azure_knight");
    EXPECT_EQ(DetailsProbe::frame_label(r.w)->text(), "No sprite available");
    EXPECT_FALSE(DetailsProbe::timer(r.w)->isActive());
    // The picture of the previous hero must go as well, or the knight would appear under somebody
    // else's sprite.
    EXPECT_TRUE(DetailsProbe::picture(r.w)->image().isNull());
    // Closing stops the timer.
    r->_details_oeffnen("crimson_ronin");
    // The hero reopened just before has an attack strip, so it is the closing, not a lack of
    // frames, that has to stop the timer.
    DetailsProbe::of(r.w)->_details_schliessen();
    EXPECT_FALSE(DetailsProbe::timer(r.w)->isActive());
}

// ---- The hero panel

TEST(HeroPanelRules, ColumnsFillAndOrder) {
    // The column count is bounded. At the 75 px per column of the first case, 100 px would hold
    // one and 1200 px sixteen, but the results are 3 and 14.
    EXPECT_EQ(HeroPanel::columns_for(600), 8);
    EXPECT_EQ(HeroPanel::columns_for(100), 3);
    EXPECT_EQ(HeroPanel::columns_for(1200), 14);
    // Cells are filled up to whole rows and at least two of them: 3 pieces in 8 columns need one
    // row but get 16 cells, 17 pieces need three rows and get 24, and an empty grid of 3 columns
    // still gets 6.
    EXPECT_EQ(HeroPanel::filled_cells(3, 8), 16);
    EXPECT_EQ(HeroPanel::filled_cells(17, 8), 24);
    EXPECT_EQ(HeroPanel::filled_cells(0, 3), 6);
    std::vector<qv::sim::LootView> loot(3);
    loot[0].grad = 1, loot[0].bonus = 0.1, loot[0].uid = "a";
    loot[1].grad = 1, loot[1].bonus = 0.3, loot[1].uid = "b";
    loot[2].grad = 2, loot[2].bonus = 0.0, loot[2].uid = "c";
    const auto sorted = HeroPanel::loose_pieces(loot);
    // The grade counts before the bonus, so "c" leads with grade 2 although its bonus is 0.
    EXPECT_EQ(sorted[0].uid, "c");
    EXPECT_EQ(sorted[1].uid, "b");  // equal grade: the higher bonus first
    // Emblem: ties go to the earlier branch; all zero, the first existing one.
    EXPECT_EQ(HeroPanel::dominant_element({0, 2, 2, 0}), (std::pair<std::string, int>{"frost", 2}));
    // -1 marks a branch that does not exist, while 0 is an existing one without ranks. Frost
    // therefore comes ahead of the missing fire, and only when all four are missing does fire come
    // back, with -1.
    EXPECT_EQ(HeroPanel::dominant_element({-1, 0, 0, 0}), (std::pair<std::string, int>{"frost", 0}));
    EXPECT_EQ(HeroPanel::dominant_element({-1, -1, -1, -1}), (std::pair<std::string, int>{"fire", -1}));
}

TEST(HeroPanelRules, GridsFillUpAndMaterials) {
    Details d;
    auto& c = d.c;
    // The pieces are added with rising grades 0, 1 and 2, so the grid has to reverse them to put
    // the best one first.
    for (int i = 0; i < 3; ++i) c.piece("p" + std::to_string(i), "blade", "").grad = i;
    c.port.economy_rec.gold = 12345;
    c.port.gems["ruby"].cost = 50;
    c.port.gems["jade"].cost = 40;
    c.port.gem_counts["ruby"] = 2;
    auto& r = d.r;
    r->_details_oeffnen("crimson_ronin");
    HeroPanel* p = DetailsProbe::hero_panel(r.w);
    // The column count is taken from the real viewport, so the expected fillers hold for whatever
    // width the layout gives the tab.
    const int cols = HeroPanel::columns_for(HeroPanelProbe::tab_scroll(p)->viewport()->width());
    EXPECT_EQ(int(HeroPanelProbe::cells_of(HeroPanelProbe::loot_grid(p)).size()), 3);
    EXPECT_EQ(HeroPanelProbe::fillers_of(HeroPanelProbe::loot_grid(p)), HeroPanel::filled_cells(3, cols) - 3);
    // Toggling a lock rebuilds with the same count, still filled up.
    const std::string before = HeroPanelProbe::loot_sig(p);
    c.port.loot_list[0].locked = true;
    DetailsProbe::of(r.w)->_details_gear_auffrischen();
    EXPECT_NE(HeroPanelProbe::loot_sig(p), before);
    EXPECT_EQ(int(HeroPanelProbe::cells_of(HeroPanelProbe::loot_grid(p)).size()), 3);
    EXPECT_EQ(HeroPanelProbe::fillers_of(HeroPanelProbe::loot_grid(p)), HeroPanel::filled_cells(3, cols) - 3);
    // The highest grade first, with its Roman badge.
    EXPECT_EQ(HeroPanelProbe::cells_of(HeroPanelProbe::loot_grid(p)).front()->objectName(), "HeroLoot_p2");
    // Grades count from 0 and the badge from I, so grade 2 reads III.
    EXPECT_EQ(HeroPanelProbe::cells_of(HeroPanelProbe::loot_grid(p)).front()->badge->text(), "III");
    // Materials: tamahagane, gold (short form, disabled, never emits), gems in id order.
    const auto cells = HeroPanelProbe::cells_of(HeroPanelProbe::material_grid(p));
    // Stops the test if a cell is missing, since cells up to index 3 are used next: tamahagane,
    // gold, jade and ruby.
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[1]->objectName(), "HeroMaterial_gold");
    // 12345 is shortened to one decimal in thousands.
    EXPECT_EQ(cells[1]->count->text(), "12.3k");
    EXPECT_FALSE(cells[1]->isEnabled());
    EXPECT_EQ(cells[2]->objectName(), "HeroMaterial_jade");
    EXPECT_EQ(cells[3]->toolTip(), "Ruby · 2 owned · buy price 50 gold");
    QSignalSpy workshop(p, &HeroPanel::workshop_pressed);
    QTest::mouseClick(cells[1], Qt::LeftButton);
    EXPECT_EQ(workshop.count(), 0);
    cells[3]->click();
    ASSERT_EQ(workshop.count(), 1);
    EXPECT_EQ(workshop.takeFirst().at(0).toString(), "Decoration");
    // Unchanged rows rebuild nothing.
    const std::string msig = HeroPanelProbe::material_sig(p);
    // A QPointer turns null when its widget is deleted, so it shows that the very same cell
    // survived the refresh and not an equal one built in its place.
    QPointer<QWidget> kept = cells[0];
    DetailsProbe::of(r.w)->_details_gear_auffrischen();
    EXPECT_EQ(HeroPanelProbe::material_sig(p), msig);
    EXPECT_TRUE(kept);
}

TEST(HeroPanelRules, ElementEmblemAndRequests) {
    Details d;
    auto& c = d.c;
    qv::sim::ElementTree& tree = c.port.elements_of["crimson_ronin"];
    tree.known = true;
    tree.points_free = 1;
    tree.points_earned = 3;
    tree.levels_per_point = 2;
    // Frost and lightning tie at rank 2, and the emblem goes to frost because it comes earlier in
    // the branch order.
    tree.branches = {{"fire", {0, 5, 0.0, ""}}, {"frost", {2, 5, 0.0, ""}}, {"lightning", {2, 5, 0.0, ""}},
                     {"wind", {0, 5, 0.0, ""}}};
    auto& r = d.r;
    r->_details_oeffnen("crimson_ronin");
    EXPECT_EQ(HeroPanelProbe::element_button(DetailsProbe::hero_panel(r.w))->toolTip(), "Runes · Frost");
    EXPECT_EQ(HeroPanelProbe::class_button(DetailsProbe::hero_panel(r.w))->text(), "?");
    r->_details_oeffnen("blossom_ghost");
    EXPECT_EQ(HeroPanelProbe::element_button(DetailsProbe::hero_panel(r.w))->toolTip(), "Runes · no element ranks yet");
    // The element emblem opens the runes on the hero (the cosmetics button's
    // wardrobe is tested with the wardrobe).
    r->_details_oeffnen("crimson_ronin");
    HeroPanelProbe::element_button(DetailsProbe::hero_panel(r.w))->click();
    // A reference, not a copy, so the count for dust_scout further down also sees calls recorded
    // after this point.
    const auto& calls = qv::ui::HeroWindows::stand_ins().calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "progression.runes crimson_ronin"), calls.end());
    r->_details_oeffnen("dust_scout");
    HeroPanelProbe::element_button(DetailsProbe::hero_panel(r.w))->click();
    // The locked hero's emblem was clicked too, but must not have asked for the runes.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "progression.runes dust_scout"), 0);
    // A workshop action with a piece on the card opens the one workshop in
    // that mode with the piece selected.
    qv::ui::WindowContext context;
    context.sim = &c.port;
    // The context hands the port to the workshop. It is declared after d and so ends before the
    // port does.
    qv::ui::WindowContextScope scope(std::move(context));
    c.piece("w1", "blade", "");
    r->_details_oeffnen("crimson_ronin");
    DetailsProbe::item_waehlen(r.w, "w1", "");
    r.find<QPushButton>("HeroAction_Reforge")->click();
    auto* workshop = qv::ui::AuxWindowLayout::find_open<qv::ui::Workshop>();
    ASSERT_NE(workshop, nullptr);
    EXPECT_EQ(workshop->windowTitle(), "Quorvanth — Workshop");
    EXPECT_EQ(workshop->current_mode(), "Reforge");
    // w1 is the only piece in the inventory, so its index is 0.
    EXPECT_EQ(workshop->selected_index(), 0);
    // Each action button reaches the same window in its mode.
    for (const char* mode : {"Upgrade", "Engraving", "Decoration", "Synthesis"}) {
        r.find<QPushButton>((std::string("HeroAction_") + mode).c_str())->click();
        // The same pointer each time proves that the open workshop changes its mode and no second
        // window appears.
        EXPECT_EQ(qv::ui::AuxWindowLayout::find_open<qv::ui::Workshop>(), workshop);
        EXPECT_EQ(workshop->current_mode(), mode);
    }
    // An unknown mode leaves the mode; no piece selects nothing.
    workshop->refresh(true);
    // Synthesis was the last mode set in the loop, so it stays when "Polish" is not known. The
    // index -1 stands for no piece.
    qv::ui::HeroWindows::workshop_open(r.operator->(), "Polish", -1);
    EXPECT_EQ(workshop->current_mode(), "Synthesis");
    EXPECT_EQ(workshop->selected_index(), -1);
    // The materials' Tamahagane cell opens Engraving, a gem cell Decoration.
    c.port.gems["ruby"].cost = 50;
    c.port.gem_counts["ruby"] = 2;
    // The ruby was added after the panel had been filled, so its cell exists only after this
    // refresh.
    DetailsProbe::of(r.w)->_details_gear_auffrischen();
    for (const auto& [cell, mode] : {std::pair{"HeroMaterial_tamahagane", "Engraving"}, {"HeroMaterial_ruby", "Decoration"}}) {
        auto* b = r.find<QPushButton>(cell);
        ASSERT_NE(b, nullptr) << cell;
        b->click();
        EXPECT_EQ(workshop->current_mode(), mode) << cell;
    }
    // The workshop is a window of its own that the fixture does not delete. It has to go while the
    // port it works on still exists, and a later find_open must not meet it.
    delete workshop;
    // "Formation" closes the overlay.
    r->_details_oeffnen("crimson_ronin");
    r.find<QPushButton>("HeroOpenFormation")->click();
    EXPECT_FALSE(r->details_overlay()->isVisible());
}

TEST(RosterDetails, RingGearSetsOpensTheOneSetsWindowForTheShownHero) {
    // The parts are set up one by one instead of through Details, so that the context is already
    // in place when the roster window opens.
    Clan c;
    qv::ui::WindowContext context;
    context.sim = &c.port;
    qv::ui::WindowContextScope scope(std::move(context));
    OpenRoster r(c.port, {1200, 780});
    r->_details_oeffnen("crimson_ronin");
    QApplication::processEvents();
    auto* ring = r.find<QPushButton>("HeroRingSlot_sets");
    ASSERT_NE(ring, nullptr);
    ring->click();
    auto* sets = qv::ui::AuxWindowLayout::find_open<qv::ui::EquipmentSetsWindow>();
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(sets->hero_id, "crimson_ronin");
    // The next hero's press retargets the same window.
    r->_details_oeffnen("blossom_ghost");
    QApplication::processEvents();
    r.find<QPushButton>("HeroRingSlot_sets")->click();
    // The pointer is unchanged while hero_id is new: the open window was given the other hero.
    EXPECT_EQ(qv::ui::AuxWindowLayout::find_open<qv::ui::EquipmentSetsWindow>(), sets);
    EXPECT_EQ(sets->hero_id, "blossom_ghost");
    // Deleted by hand before the port in c is destroyed at the end of the test.
    delete sets;
}

}  // namespace
