// The workshop over a scripted game: its list with the selection kept or
// dropped, the rebuild rule, the stale-view guard, the Upgrade, Synthesis
// and Reforge modes, the reforge reference panel; then the real game from
// the mid-game save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include "../../view/fake_sim_port.h"
#include "../ui_support.h"
#include "midgame_game.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/texts.h"
#include "ui/items/engraving_codex_window.h"
#include "ui/items/item_tip.h"
#include "ui/items/reforge_reference_view.h"
#include "ui/items/salvage_reference_view.h"
#include "ui/items/workshop_window.h"

using namespace qv;
using namespace qv::ui;

namespace {

// The uid is built from the index at creation and then stands still, so piece(2, ...) stays "u2"
// after it moves to another position. The name follows the grade argument only: a test that later
// sets grad alone keeps the old name. Every piece starts with bonus 0.06, shown as +6%, and a
// value of 10.
sim::LootView piece(int64_t index, std::string art, int64_t grade = 0) {
    sim::LootView l;
    l.index = index;
    l.uid = "u" + std::to_string(index);
    l.art = std::move(art);
    l.grad = grade;
    l.bonus = 0.06;
    l.name = grade == 0 ? "Common" : grade == 1 ? "Rare" : "Epic";
    l.wert = 10;
    return l;
}

// The window is opened by each test, not by SetUp, so a test can first shape the loot, gold and
// offers the window will read. Tests change the fake game directly; the window learns of it
// through refresh(), a signal, or its own check when the action button is pressed.
class WorkshopTest : public ::testing::Test {
protected:
    // The window works on this object by reference, so it has to outlive the window; TearDown
    // deletes the window while the fixture's members still exist.
    view::testing::FakeSimPort sim;
    Workshop* w = nullptr;
    // Blades stand at 0, 2 and 4, the guard at 1 and the ki at 3. The row lists and the "#n"
    // labels expected below rest on this order.
    void SetUp() override {
        sim.add_hero(0, "aki", "klinge", 10);
        const char* kinds[] = {"blade", "guard", "blade", "ki", "blade"};
        for (int64_t i = 0; i < 5; ++i) sim.loot_list.push_back(piece(i, kinds[i]));
    }
    // A test that never opened a window leaves w null, which delete accepts. Events still posted
    // are run here so they do not reach into the next test.
    void TearDown() override {
        delete w;
        QApplication::processEvents();
    }
    // The default size lies below the width at which the Salvage mode turns its rows into tiles.
    // The window is shown so that mouse clicks reach its buttons and resizes take effect at once.
    Workshop* open(QSize size = {1100, 740}) {
        w = Workshop::oeffnen(nullptr, sim);
        w->resize(size);
        w->show();
        return w;
    }
    // Restores the rule that a piece's index equals its position, which an erase breaks. The uids
    // are left alone, so they are what still tells the pieces apart afterwards.
    void reindex() {
        for (size_t i = 0; i < sim.loot_list.size(); ++i) sim.loot_list[i].index = int64_t(i);
    }
    // Finds the row by the piece index stored under Qt::UserRole, not by row number, since a
    // filter or search makes the two differ. The old selection is cleared first because in the
    // multi-selection mode setSelected only adds.
    void click_row(int64_t index) {
        for (int r = 0; r < w->_list->count(); ++r)
            if (w->_list->item(r)->data(Qt::UserRole).toLongLong() == index) {
                w->_list->clearSelection();
                w->_list->item(r)->setSelected(true);
                return;
            }
        // FAIL returns from this helper only; the calling test goes on, with the failure recorded.
        FAIL() << "no row " << index;
    }
    // A disabled button ignores the click. Tests that expect no command therefore mostly assert
    // that the button is enabled first, or check the refusal text afterwards.
    void press() { QTest::mouseClick(w->action_button(), Qt::LeftButton); }
};

// These helpers are static, so neither a window nor a game is needed.
TEST(WorkshopTexts, SignedPercentCaptionAndTile) {
    // The argument is a fraction: 0.05 becomes "+5" without a decimal, while -0.025 keeps its half
    // as 2.5. Zero counts as positive and gets a plus.
    EXPECT_EQ(Workshop::_signed_percent(0.05), "+5");
    // The expected sign is U+2212, the true minus, not the ASCII hyphen; a plain "-2.5" would not
    // compare equal.
    EXPECT_EQ(Workshop::_signed_percent(-0.025), QString::fromUtf8("\u22122.5"));
    EXPECT_EQ(Workshop::_signed_percent(0.0), "+0");
    sim::LootView p = piece(2, "blade", 1);
    // Captions count from one: index 2 is shown as #3.
    EXPECT_EQ(Workshop::_equipment_caption(p), "#3 · Rare Blade");
    p.locked = true;
    // With traeger still empty the caption falls back to the held id; once traeger is set, it
    // takes that place.
    p.held = "aki";
    EXPECT_EQ(Workshop::_equipment_caption(p), "#3 · Protected · aki · Rare Blade");
    p.traeger = "Aki";
    EXPECT_EQ(Workshop::_equipment_caption(p), "#3 · Protected · Aki · Rare Blade");
    // The tile label leaves out grade, protection and wearer, although this piece has all three.
    EXPECT_EQ(Workshop::_equipment_tile_label(p), "Blade #3");
    // Underscores become spaces and each word gets a capital.
    EXPECT_EQ(Workshop::display_name("crit_add"), "Crit Add");
}

TEST_F(WorkshopTest, OneWindowEmptyAndNoMatchTexts) {
    // Emptied before the window opens, so that its first reading finds no loot at all, a state
    // with a text of its own.
    sim.loot_list.clear();
    open();
    EXPECT_EQ(w->objectName(), "workshop_window");
    EXPECT_EQ(w->windowTitle(), "Quorvanth — Workshop");
    EXPECT_EQ(w->minimumSize(), QSize(610, 460));
    EXPECT_EQ(w->current_mode(), "Upgrade");
    EXPECT_TRUE(w->tab("Upgrade")->isChecked());
    // The first number counts the rows shown, the second all pieces owned, so a search changes
    // only the first.
    EXPECT_EQ(w->count_line(), "Equipment (0 / 0)");
    EXPECT_EQ(w->selection_text(), "No equipment yet. Defeat bosses to find gear.");
    EXPECT_FALSE(w->action_button()->isEnabled());
    // Asking again hands back the window already open instead of making a second one.
    EXPECT_EQ(Workshop::oeffnen(nullptr, sim), w);
    // A search without a match.
    sim.loot_list.push_back(piece(0, "blade"));
    // The piece was added without a signal, so the window has to be told to read the loot again.
    w->refresh();
    w->_search->setText("nothing like this");
    EXPECT_EQ(w->count_line(), "Equipment (0 / 1)");
    EXPECT_EQ(w->selection_text(), "No matching equipment. Clear or change your search.");
    // The search ignores case: "BLADE" finds the piece whose kind is "blade".
    w->_search->setText("BLADE");
    EXPECT_EQ(w->count_line(), "Equipment (1 / 1)");
    EXPECT_EQ(w->selection_text(), "Select equipment to inspect it.");
}

TEST_F(WorkshopTest, SelectionFollowsDropsAndRebuildsOnlyOnChange) {
    open();
    click_row(2);
    EXPECT_EQ(w->selected_index(), 2);
    EXPECT_EQ(w->selection_text(), "Common Blade\nBonus: +6%\nUnassigned");
    // An unchanged view rebuilds nothing, on any refresh or gold change.
    const int rebuilds = w->rebuilds();
    w->refresh();
    sim.signals_.gold_changed.emit(5, 5);
    EXPECT_EQ(w->rebuilds(), rebuilds);
    // An earlier piece removed: the selection follows to the new index.
    sim.loot_list.erase(sim.loot_list.begin());
    reindex();
    sim.signals_.loot_changed.emit();
    // One signal may cause one rebuild only; a second would mean the same change was handled
    // twice.
    EXPECT_EQ(w->rebuilds(), rebuilds + 1);
    EXPECT_EQ(w->selected_index(), 1);
    ASSERT_FALSE(w->_list->selectedItems().isEmpty());
    // The rows were made anew, so the highlighted row has to be set again and must carry the new
    // index, not just agree with selected_index().
    EXPECT_EQ(w->_list->selectedItems().front()->data(Qt::UserRole).toLongLong(), 1);
    // A change of sell value alone keeps it too.
    sim.loot_list[0].wert = 99;
    w->refresh();
    EXPECT_EQ(w->selected_index(), 1);
    // Put on a hero: dropped.
    sim.loot_list[1].held = "aki";
    w->refresh();
    EXPECT_EQ(w->selected_index(), -1);
    EXPECT_TRUE(w->_list->selectedItems().isEmpty());
    // Typing drops it.
    click_row(3);
    ASSERT_EQ(w->selected_index(), 3);
    // After the erase, index 3 is u4, a blade, so the letter b still fits it. The selection is
    // dropped by the typing itself, not because the row was filtered away.
    QTest::keyClick(w->_search, Qt::Key_B);
    EXPECT_EQ(w->selected_index(), -1);
    // A language switch rebuilds at the next refresh.
    w->_search->clear();
    // Taken after the search is cleared, since clearing it can rebuild the list and would spoil
    // the count.
    const int before = w->rebuilds();
    const std::string lang = Texts::language();
    // Switches to whichever of the two languages is not active, so the switch is a real change
    // whatever the test started with.
    Texts::switch_language(lang == "de" ? "en" : "de");
    w->refresh();
    EXPECT_EQ(w->rebuilds(), before + 1);
    // The language is shared by the whole process. Left switched, it would break the later tests
    // that compare English texts.
    Texts::switch_language(lang);
}

TEST_F(WorkshopTest, ModesFiltersAndSelectingAHiddenPiece) {
    open();
    // An unknown mode name is ignored and the current mode stays.
    w->_mode("Polish");
    EXPECT_EQ(w->current_mode(), "Upgrade");
    w->_mode("Engraving");
    EXPECT_TRUE(w->tab("Engraving")->isChecked());
    EXPECT_FALSE(w->tab("Upgrade")->isChecked());
    // Engraving shows one kind at a time and starts with blades, hence the three even indices of
    // the fixture.
    EXPECT_EQ(w->row_indices(), (std::vector<int64_t>{0, 2, 4}));  // blades only
    EXPECT_EQ(w->count_line(), "Equipment (3 / 5)");
    // A guard piece the filter hides becomes the panels' piece, no row shown.
    w->_select(1);
    EXPECT_EQ(w->selected_index(), 1);
    EXPECT_TRUE(w->_list->selectedItems().isEmpty());
    EXPECT_TRUE(w->selection_text().startsWith("Common Guard"));
    // An index that no piece has is ignored and leaves the earlier selection in place.
    w->_select(42);
    EXPECT_EQ(w->selected_index(), 1);
    // Inscription lists the Ancient grade and up only.
    sim.loot_list[3].grad = 3;
    w->_mode("Inscription");
    EXPECT_EQ(w->row_indices(), (std::vector<int64_t>{3}));
}

TEST_F(WorkshopTest, SalvageTilesKeepTheSelection) {
    open({1100, 740});
    w->_mode("Salvage");
    // Salvage works on batches, so its list lets rows be added one by one; the other modes checked
    // here take a single row.
    EXPECT_EQ(w->_list->selectionMode(), QAbstractItemView::MultiSelection);
    w->_list->item(1)->setSelected(true);
    EXPECT_FALSE(w->salvage_grid());
    // On a window already shown, resize() delivers the resize event at once, so the switch to
    // tiles can be checked on the next line.
    w->resize(1400, 800);
    EXPECT_TRUE(w->salvage_grid());
    EXPECT_TRUE(w->_list->item(1)->isSelected());
    // A tile has room for the short label only, and the full caption moves into the tooltip. Going
    // back to rows must swap the text again without dropping the selection.
    EXPECT_EQ(w->_list->item(1)->text(), "Guard #2");
    EXPECT_EQ(w->_list->item(1)->toolTip(), "#2 · Common Guard");
    w->resize(1100, 740);
    EXPECT_FALSE(w->salvage_grid());
    EXPECT_EQ(w->_list->item(1)->text(), "#2 · Common Guard");
    EXPECT_TRUE(w->_list->item(1)->isSelected());
    // Only the salvage preview shows tiles.
    w->resize(1400, 800);
    w->_mode("Upgrade");
    EXPECT_FALSE(w->salvage_grid());
    EXPECT_EQ(w->_list->selectionMode(), QAbstractItemView::SingleSelection);
}

// Prices and stocks are grouped by the language, in the preview as in the
// action's caption.
TEST_F(WorkshopTest, LargeFiguresAreGroupedByTheLanguage) {
    sim.economy_rec.gold = 2631023;
    // The fourth value is the league counted from zero: 2 is shown as "Reach league 3". The fifth
    // says whether the offer is unlocked, the last is the price.
    sim.forge_offers[2] = {1, "Rare", 0.12, 2, false, 1250000};
    open();
    w->_select(2);
    EXPECT_EQ(w->preview_text(),
              "Result: Rare · +12% bonus\nCost: 1,250,000 gold · Available: 2,631,023\nReach league 3 to unlock.");
    // The format's placeholders for prices are strings, since the figures are grouped before they
    // are put in: 1250000 becomes 1,250,000 in English and 1.250.000 in German.
    ui_test::GermanCatalogue de({{"Result: %s · +%.0f%% bonus\nCost: %s gold · Available: %s\n%s",
                                  "Ergebnis: %s · +%.0f%% Bonus\nKosten: %s Gold · Verfügbar: %s\n%s"},
                                 {"Rare", "Selten"}});
    w->refresh();
    // Only the start is compared, because this small catalogue has no entry for the league line
    // that follows.
    EXPECT_TRUE(w->preview_text().startsWith("Ergebnis: Selten · +12% Bonus\nKosten: 1.250.000 Gold · Verfügbar: 2.631.023"))
        << w->preview_text().toStdString();
}

TEST_F(WorkshopTest, UpgradePreviewStatesAndGuards) {
    sim.economy_rec.gold = 500;
    // Only pieces 0 and 2 get an offer. Piece 1 has none, which is what makes it one that cannot
    // be upgraded.
    sim.forge_offers[0] = {1, "Rare", 0.12, 0, true, 300};
    sim.forge_offers[2] = {1, "Rare", 0.12, 2, false, 300};
    // The two numbers are the wearer's value before and after the upgrade. Damage is shown with
    // one decimal, and 13.25, exact in binary, rounds to the even digit: 13.2, not 13.3.
    sim.forge_previews[0] = {"Aki", "damage", 12.0, 13.25};
    sim.loot_list[0].held = "aki";
    open();
    w->_select(1);
    EXPECT_EQ(w->preview_text(), "This grade cannot be upgraded at the forge.");
    EXPECT_FALSE(w->action_button()->isEnabled());
    // Locked by the league although 500 gold would cover the price of 300, so the missing league
    // is the only block here.
    w->_select(2);  // not worn: no wearer line; league locked
    EXPECT_EQ(w->preview_text(), "Result: Rare · +12% bonus\nCost: 300 gold · Available: 500\nReach league 3 to unlock.");
    EXPECT_FALSE(w->action_button()->isEnabled());
    w->_select(0);
    EXPECT_EQ(w->preview_text(),
              "Result: Rare · +12% bonus\nCost: 300 gold · Available: 500\nReady to upgrade.\nAki · Damage: 12.0 → 13.2");
    EXPECT_TRUE(w->action_button()->isEnabled());
    EXPECT_EQ(w->action_button()->text(), "Upgrade");
    // Ki per hit in percent with two decimals.
    sim.forge_previews[0] = {"Aki", "ki_rate", 0.05, 0.0625};
    w->refresh();
    EXPECT_TRUE(w->preview_text().endsWith("Aki · Ki / hit: 5.00% → 6.25%"));
    // A price change since the view was read: nothing sent.
    sim.forge_offers[0].preis = 350;
    sim.commands.clear();
    press();
    EXPECT_TRUE(sim.commands.empty());
    EXPECT_EQ(w->preview_text(), "Equipment or price changed. Review the upgrade again.");
    // A loot change not yet seen by the window: nothing sent either.
    w->refresh();
    ASSERT_TRUE(w->action_button()->isEnabled());
    // The changed piece is not the selected one. Any difference between the loot shown and the
    // loot in the game stops the command, since indices might have moved.
    sim.loot_list[4].seen = false;
    press();
    EXPECT_TRUE(sim.commands.empty());
    EXPECT_EQ(w->preview_text(), "Equipment or price changed. Review the upgrade again.");
    // Forged, the wearer kept.
    ASSERT_TRUE(w->action_button()->isEnabled());
    press();
    EXPECT_EQ(sim.commands, (std::vector<std::string>{"forge_loot 0 0"}));
    EXPECT_EQ(w->preview_text(), "Equipment upgraded. Character assignment preserved.");
    // 500 - 350 = 150: the price paid is the new one, not the 300 shown at the start.
    EXPECT_EQ(sim.economy_rec.gold, 150);
    EXPECT_EQ(w->selected_index(), 0);
    // Gold short.
    sim.forge_offers[0] = {2, "Epic", 0.2, 0, true, 300};
    w->refresh();
    EXPECT_TRUE(w->preview_text().contains("Not enough gold."));
    EXPECT_FALSE(w->action_button()->isEnabled());
}

TEST_F(WorkshopTest, SynthesisCountsRingAndTheNewPiece) {
    // Pieces 5 and 6 bring the blades to five: 0, 2, 4, 5 and 6. That allows an offer with more
    // matches than a recipe uses.
    sim.loot_list.push_back(piece(5, "blade"));
    sim.loot_list.push_back(piece(6, "blade"));
    open();
    w->_mode("Synthesis");
    // Piece 0 has no offer in the fake game, which is how a piece that cannot be combined appears.
    w->_select(0);
    EXPECT_EQ(w->preview_text(),
              "This piece cannot be combined. Choose unlocked, unassigned equipment below the highest grade.");
    // count is the number of all matching pieces, indices the ones that would be used, at most
    // three.
    struct Case {
        int64_t count;
        std::vector<int64_t> indices;
        const char* need;
        bool enabled;
    };
    for (const Case& c : {Case{1, {4}, "Find 2 more matching pieces.", false},
                          Case{2, {2, 4}, "Find 1 more matching pieces.", false},
                          Case{5, {0, 2, 4}, "Consumes three pieces.", true}}) {
        sim.synthesis_offers[4] = {"blade", 0, c.count, c.indices, 1, "Rare", 0.12, false};
        w->_select(4);
        SCOPED_TRACE(c.count);
        // The counter stops at three, so five matches still read "3 / 3". Below that the hint
        // names the difference: one match needs two more, two need one.
        EXPECT_TRUE(w->preview_text().startsWith(QString::number(std::min<int64_t>(c.count, 3)) + " / 3 matching"));
        EXPECT_TRUE(w->preview_text().contains("Result: Rare Blade · +12%"));
        EXPECT_TRUE(w->preview_text().contains(c.need));
        EXPECT_EQ(w->action_button()->isEnabled(), c.enabled);
    }
    // The asked piece stands third when it is not among the first matches.
    sim.synthesis_offers[6] = {"blade", 0, 5, {0, 2, 6}, 1, "Rare", 0.12, false};
    w->_select(6);
    EXPECT_TRUE(w->preview_text().endsWith("Ingredients: #1, #3, #7"));
    // The ring has four slots, three ingredients and the result, in this order.
    EXPECT_EQ(w->ring_tooltips(), (QStringList{"Ingredient #1: Common", "Ingredient #3: Common",
                                               "Ingredient #7: Common", "Result: Rare · +12%"}));
    // Full gem stock blocks it.
    sim.synthesis_offers[6].gems_full = true;
    // Selecting the same piece again reads its offer anew, so the changed flag is seen without a
    // change of selection.
    w->_select(6);
    EXPECT_FALSE(w->action_button()->isEnabled());
    EXPECT_EQ(w->action_button()->toolTip(), "Gem stock full (999): the socketed gems would be lost.");
    EXPECT_TRUE(w->preview_text().endsWith("Gem stock full (999): the socketed gems would be lost."));
    // Another mode empties the ring.
    w->_mode("Upgrade");
    EXPECT_EQ(w->ring_tooltips(), QStringList(4, "Empty recipe slot"));
    // Fused: the search emptied and the new piece selected.
    w->_mode("Synthesis");
    sim.synthesis_offers[6].gems_full = false;
    // The index 0 given here does not last. Of seven pieces three are used and one is added, so
    // the new one ends up at index 4, recognised by its uid.
    sim::LootView made = piece(0, "blade", 1);
    made.uid = "fresh";
    sim.synthesis_result = made;
    w->_search->setText("blade");
    // Selected after the search text is set, because typing drops the selection.
    w->_select(6);
    ASSERT_TRUE(w->action_button()->isEnabled());
    press();
    EXPECT_EQ(sim.commands.back(), "synthesize_loot 0,2,6 blade 0");
    // The search is emptied on success, so that no filter can keep the new piece out of the list.
    EXPECT_TRUE(w->_search->text().isEmpty());
    EXPECT_EQ(w->selected_index(), 4);
    EXPECT_EQ(sim.loot_list[4].uid, "fresh");
    EXPECT_EQ(w->preview_text(), "Combined three pieces into one higher-grade item.");
    // A stale view refuses.
    sim.synthesis_offers[4] = {"blade", 1, 3, {4, 4, 4}, 2, "Epic", 0.2, false};
    w->_select(4);
    ASSERT_TRUE(w->action_button()->isEnabled());
    // Piece 0 is not among the recipe's ingredients, yet its changed lock is enough to make the
    // view stale.
    sim.loot_list[0].locked = true;
    sim.commands.clear();
    press();
    EXPECT_TRUE(sim.commands.empty());
    EXPECT_EQ(w->preview_text(), "Equipment changed. Select a piece to review the recipe again.");
}

TEST_F(WorkshopTest, ReforgeStatesAndTheNewEffects) {
    sim.economy_rec.gold = 100;
    // "mystery" is an effect the window has no wording for; the expected text further down leaves
    // it out instead of showing a bare id.
    sim.loot_list[0].affixes = {{"keen", 0.05}, {"mystery", 0.5}, {"swift", -0.025}};
    sim.loot_list[2].affixes = {{"sturdy", 0.1}};
    sim.loot_list[2].locked = true;
    sim.loot_list[4].affixes = {{"sturdy", 0.1}};
    // Costs are keyed by piece index. Piece 2 could be paid for, so only its lock stops it; piece
    // 4 is free but costs 400 against 100 gold; piece 1 has neither effects nor a cost.
    sim.reforge_costs = {{0, 40}, {2, 40}, {4, 400}};
    open();
    w->_mode("Reforge");
    ReforgeReferenceView* ref = w->reference();
    EXPECT_EQ(ref->effects_text(), "Select equipment to see its effects.");
    EXPECT_EQ(ref->cost_text(), "Select equipment to see the cost.");
    struct Case {
        int64_t index;
        const char* reason;
    };
    for (const Case& c : {Case{1, "This grade has no effects to reforge."},
                          Case{2, "Protected equipment cannot be reforged. Unlock it in Inventory."},
                          Case{4, "Not enough gold."}}) {
        w->_select(c.index);
        EXPECT_FALSE(w->action_button()->isEnabled()) << c.index;
        EXPECT_EQ(w->action_button()->toolTip(), c.reason) << c.index;
        // The reason must stand in two places, the button's tooltip and the end of the cost panel,
        // with the same wording.
        EXPECT_TRUE(ref->cost_text().endsWith(c.reason)) << c.index;
    }
    w->_select(0);
    EXPECT_EQ(ref->effects_text(), QString::fromUtf8("Current effects\nKeen +5% damage\nSwift \u22122.5% attack interval"));
    EXPECT_EQ(ref->cost_text(), "Cost: 40 gold · Available: 100\nReady to reforge.");
    EXPECT_EQ(ref->options_text(), "All effects are rerolled at once. Grade, bonus and owner stay.\n"
                                   "Possible: damage, max HP, attack interval, Ki gain");
    EXPECT_EQ(w->action_button()->text(), "Reforge · 40 gold");
    ASSERT_TRUE(w->action_button()->isEnabled());
    press();
    EXPECT_EQ(sim.commands.back(), "reforge_loot 0 u0");
    EXPECT_EQ(w->description(), "Reforged. The new effects are shown.");
    // The old effects are replaced as a whole: Keen is back with a new value and Swift is gone.
    EXPECT_EQ(ref->effects_text(), "New effects\nKeen +12.5% damage");
    // The mark stays across another selection, and goes with the mode.
    w->_select(1);
    // Leaving the piece and coming back must not lose the "New effects" heading, since the mark
    // belongs to the piece and not to the current selection.
    w->_select(0);
    EXPECT_TRUE(ref->effects_text().startsWith("New effects"));
    w->_mode("Upgrade");
    w->_mode("Reforge");
    // Selected again after the mode change; the heading is now the ordinary one because the mark
    // was dropped on leaving Reforge.
    w->_select(0);
    EXPECT_TRUE(ref->effects_text().startsWith("Current effects"));
    // The game refuses (the piece went elsewhere): its failure line.
    sim.refuse_commands = true;
    press();
    EXPECT_EQ(w->description(), "Reforge unavailable. Equipment or gold changed.");
}

TEST_F(WorkshopTest, EngravingAndInscription) {
    sim.economy_rec.tamahagane = 10;
    // The price is shards times grade plus one. "mystery" again has no wording, so the label ends
    // after the bare percentage.
    sim.engravings = {{"gold_luck", {{"stat", "gold_mult"}, {"value", 0.05}, {"shards", 2}}},
                      {"odd_mark", {{"stat", "mystery"}, {"value", 0.1}, {"shards", 1}}}};
    sim.inscriptions = {{"crit_edge", {{"stat", "crit_add"}, {"value", 0.02}, {"cap", 0.1}, {"shards", 3}}}};
    // Grade and name are set side by side because piece() derives the name only when it makes the
    // piece.
    sim.loot_list[2].grad = 1;
    sim.loot_list[2].name = "Rare";
    sim.loot_list[2].engraving = "odd_mark";
    sim.loot_list[3].grad = 3;
    open();
    w->_mode("Engraving");
    EXPECT_EQ(w->materials_text(), "Tamahagane: 10\nSalvage equipment to gain more.");
    // Without a piece: the formula price; the pick text.
    ASSERT_EQ(w->choice_buttons().size(), 2u);
    EXPECT_EQ(w->choice_buttons()[0]->accessibleName(), "Gold Luck · +5% gold for the party\n2 × (grade + 1)");
    EXPECT_EQ(w->choice_buttons()[1]->accessibleName(), "Odd Mark · +10%\n1 × (grade + 1)");
    EXPECT_EQ(w->after_text(), "AFTER ENGRAVING\nSelect equipment and an engraving.");
    EXPECT_EQ(w->current_marking(), "CURRENT ENGRAVING\nSelect equipment.");
    // With a piece: the exact price; no choice yet.
    w->_select(2);
    // Piece 2 has grade 1, so the formula gives 2 × (1 + 1) = 4.
    EXPECT_EQ(w->choice_buttons()[0]->accessibleName(), "Gold Luck · +5% gold for the party\n4 Tamahagane");
    EXPECT_EQ(w->current_marking(), "CURRENT ENGRAVING\nOdd Mark");
    EXPECT_EQ(w->action_button()->text(), "Choose an engraving");
    EXPECT_FALSE(w->action_button()->isEnabled());
    // Another engraving replaces the piece's one.
    QPointer<QPushButton> gold = w->choice_buttons()[0];
    gold->setFocus();
    gold->click();
    EXPECT_EQ(w->after_text(),
              "AFTER ENGRAVING\nGold Luck · +5% gold for the party\nReplaces Odd Mark. The old engraving is lost.");
    EXPECT_EQ(w->cost_text(), "ENGRAVING COST\n4 Tamahagane · Available: 10\nWorks while a fighter wears the piece.");
    EXPECT_EQ(w->action_button()->text(), "Engrave · 4 Tamahagane");
    ASSERT_TRUE(w->action_button()->isEnabled());
    // The same engraving: no replaces line, disabled.
    w->choice_buttons()[1]->click();
    EXPECT_EQ(w->after_text(), "AFTER ENGRAVING\nOdd Mark · +10%");
    EXPECT_FALSE(w->action_button()->isEnabled());
    EXPECT_EQ(w->action_button()->toolTip(), "This engraving is already on the piece.");
    // Engraved: Tamahagane spent, the choice now the piece's own.
    w->choice_buttons()[0]->click();
    press();
    EXPECT_EQ(sim.commands.back(), "engrave_loot 2 u2 gold_luck");
    EXPECT_EQ(w->description(), "Engraved. It works while the piece is worn.");
    // 10 - 4 = 6, the exact price announced on the button.
    EXPECT_EQ(sim.economy_rec.tamahagane, 6);
    EXPECT_EQ(w->selected_index(), 2);
    EXPECT_EQ(w->action_button()->toolTip(), "This engraving is already on the piece.");
    // A stale view refuses, sending nothing.
    w->choice_buttons()[1]->click();
    // Again a piece other than the selected one changes, and the engraving is still held back.
    sim.loot_list[0].seen = false;
    sim.commands.clear();
    press();
    EXPECT_TRUE(sim.commands.empty());
    EXPECT_EQ(w->description(), "Equipment changed. Review the engraving again.");
    // The kind buttons filter the list and drop a piece of another kind.
    w->kind_button("guard")->click();
    EXPECT_EQ(w->engraving_kind(), "guard");
    EXPECT_EQ(w->row_indices(), (std::vector<int64_t>{1}));
    // The selected piece 2 is a blade. It is dropped with the change of kind, so the panels do not
    // describe a piece outside the new filter.
    EXPECT_EQ(w->selected_index(), -1);
    // Inscription: the engraving id is no inscription, so it asks for one.
    w->_mode("Inscription");
    w->_select(3);
    EXPECT_EQ(w->action_button()->text(), "Choose an inscription");
    EXPECT_EQ(w->effects_heading(), "INSCRIPTIONS");
    ASSERT_EQ(w->choice_buttons().size(), 1u);
    // An inscription has a flat price: 3, although the piece has grade 3, where the engraving
    // formula would ask for 3 × (3 + 1) = 12.
    EXPECT_EQ(w->choice_buttons()[0]->accessibleName(), "Crit Edge · +2% crit chance for the wearer\n3 Tamahagane");
    w->choice_buttons()[0]->click();
    EXPECT_TRUE(w->action_button()->isEnabled());
    // A low piece selected from outside the list.
    w->_select(0);
    EXPECT_FALSE(w->action_button()->isEnabled());
    EXPECT_EQ(w->action_button()->toolTip(), "Only Ancient pieces can be inscribed.");
    w->_select(3);
    sim.economy_rec.tamahagane = 1;
    w->refresh();
    EXPECT_EQ(w->action_button()->toolTip(), "Not enough Tamahagane. Salvage equipment to gain more.");
}

TEST_F(WorkshopTest, DecorationSocketsGemsAndTheHeroPanel) {
    sim.economy_rec.gold = 30;
    // The values are the stat, the bonus as a fraction and the price in gold. One Jade is in stock
    // and no Ruby, so only Ruby has to be bought.
    sim.gems["jade"] = {"hp_mult", 0.04, 50};
    sim.gems["ruby"] = {"damage_mult", 0.05, 20};
    sim.gem_counts["jade"] = 1;
    sim.loot_list[2].sockets = 2;
    sim.loot_list[2].gems = {"jade"};
    sim.loot_list[4].sockets = 1;
    sim.loot_list[4].gems = {"ruby"};
    sim.loot_list[0].held = "aki";
    sim.loot_list[0].name = "Common";
    open();
    w->_mode("Decoration");
    // Reads the accessible name of each button, which carries the whole line of socket or gem, in
    // button order.
    const auto texts = [](const std::vector<QPushButton*>& list) {
        QStringList out;
        for (QPushButton* b : list) out << b->accessibleName();
        return out;
    };
    // No sockets.
    w->_select(1);
    EXPECT_TRUE(w->socket_buttons().empty());
    EXPECT_EQ(w->action_button()->text(), "Insert gem");
    EXPECT_FALSE(w->action_button()->isEnabled());
    // The next free socket is chosen, sockets fill in order.
    w->_select(2);
    // Sockets are counted from zero inside and from one on screen. One gem in two sockets makes
    // index 1 the next free one, labelled "Socket 2".
    EXPECT_EQ(w->socket_choice(), 1);
    EXPECT_EQ(texts(w->socket_buttons()), (QStringList{"Socket 1 · Jade", "Socket 2 · Empty"}));
    EXPECT_EQ(w->socket_buttons()[0]->toolTip(), "Replacing destroys the current gem.");
    EXPECT_EQ(w->socket_buttons()[1]->toolTip(), "Free socket.");
    EXPECT_EQ(texts(w->gem_buttons()), (QStringList{"Jade · +4% max HP · owned 1 · buy 50 gold",
                                                    "Ruby · +5% damage · owned 0 · buy 20 gold"}));
    EXPECT_EQ(w->action_button()->text(), "Choose a gem");
    // The same gem in its socket; none owned and gold short; a buy.
    w->socket_buttons()[0]->click();
    w->gem_buttons()[0]->click();
    // The caption still describes the replacement, while the tooltip tells why it is off: the same
    // gem would be destroyed and set again for nothing.
    EXPECT_EQ(w->action_button()->text(), "Replace with Jade · destroys old gem");
    EXPECT_EQ(w->action_button()->toolTip(), "This gem is already set in this socket.");
    EXPECT_FALSE(w->action_button()->isEnabled());
    // 40 is more than the 30 gold at hand, and no Ruby is in stock to use instead.
    sim.gems["ruby"].cost = 40;
    w->refresh();
    w->socket_buttons()[1]->click();
    w->gem_buttons()[1]->click();
    EXPECT_EQ(w->action_button()->text(), "Buy & insert · 40 gold");
    EXPECT_EQ(w->action_button()->toolTip(), "Not enough gold.");
    sim.gems["ruby"].cost = 20;
    // The refresh must take up the lower price and keep the chosen socket and gem, since neither
    // is clicked again before the action.
    w->refresh();
    ASSERT_TRUE(w->action_button()->isEnabled());
    EXPECT_EQ(w->action_button()->toolTip(), "Sets the gem into the free socket.");
    press();
    // The command names the piece by index and uid, then the socket counted from zero, so "Socket
    // 2" goes out as 1.
    EXPECT_EQ(sim.commands.back(), "insert_gem 2 u2 1 ruby");
    EXPECT_EQ(w->description(), "Gem set.");
    EXPECT_EQ(sim.economy_rec.gold, 10);
    // All sockets full now: no socket chosen, no gem.
    EXPECT_EQ(w->socket_choice(), -1);
    EXPECT_TRUE(w->gem_choice().empty());
    EXPECT_EQ(w->action_button()->text(), "Choose a socket");
    // A stale view refuses.
    sim.economy_rec.gold = 100;
    w->socket_buttons()[0]->click();
    w->gem_buttons()[1]->click();
    ASSERT_TRUE(w->action_button()->isEnabled());
    sim.loot_list[3].seen = false;
    sim.commands.clear();
    press();
    EXPECT_TRUE(sim.commands.empty());
    EXPECT_EQ(w->description(), "Equipment changed. Review the sockets again.");

    // The hero panel: the first recipient, its worn pieces; health polled
    // without a rebuild and without losing the focus.
    w->poll_decoration_hero();
    EXPECT_EQ(w->decoration_hero(), "aki");
    EXPECT_EQ(w->hero_status(), "aki · Level 1\nHealth 100 / 100");
    // The gear buttons are found by an object name ending in the kind. The QPointer serves the
    // check below, turning null if a rebuild deletes this button.
    QPointer<QPushButton> blade = w->hero_panel()->findChild<QPushButton*>("WorkshopHeroGear_blade");
    ASSERT_NE(blade, nullptr);
    EXPECT_EQ(blade->text(), "Blade · Common · +6%");
    EXPECT_EQ(w->hero_panel()->findChild<QPushButton*>("WorkshopHeroGear_guard")->text(), "Guard · Empty");
    const int builds = w->hero_panel_builds();
    blade->setFocus();
    // Only the health changes. The status line has to be updated in place; building the panel
    // again would take the focus from the button just focused.
    sim.party_list[0].hp = 42;
    w->poll_decoration_hero();
    EXPECT_EQ(w->hero_status(), "aki · Level 1\nHealth 42 / 100");
    EXPECT_EQ(w->hero_panel_builds(), builds);
    QApplication::processEvents();
    EXPECT_TRUE(blade);  // the same button: nothing was rebuilt
    // No fighter at all.
    sim.party_list.clear();
    w->poll_decoration_hero();
    QApplication::processEvents();
    bool none_text = false;
    for (QLabel* l : w->hero_panel()->findChildren<QLabel*>())
        none_text = none_text || (l->isVisibleTo(w->hero_panel()) && l->text() == "No fighters available.");
    EXPECT_TRUE(none_text);
    EXPECT_TRUE(w->decoration_hero().empty());
}

TEST_F(WorkshopTest, SalvageBatchTrayAndBlocks) {
    for (int64_t i = 5; i < 8; ++i) sim.loot_list.push_back(piece(i, "ki"));
    // Only the grade, gem and engraving of piece 6 change, not its value, so it still sells for 10
    // like the others.
    sim.loot_list[6].grad = 2;
    sim.loot_list[6].gems = {"ruby"};
    sim.loot_list[6].engraving = "gold_luck";
    open();
    w->_mode("Salvage");
    EXPECT_EQ(w->shrine_state(), "No equipment selected");
    EXPECT_EQ(w->salvage_line(), "No equipment selected for preview.");
    EXPECT_FALSE(w->clear_button()->isEnabled());
    EXPECT_EQ(w->action_button()->text(), "Salvage");
    // Seven rows: five in the tray, the note on the line.
    for (int r = 0; r < 7; ++r) w->_list->item(r)->setSelected(true);
    QStringList tray = w->tray_tooltips();
    EXPECT_EQ(tray.front(), "Common Blade · +6% · Preview only");
    EXPECT_EQ(tray.size(), 5);
    EXPECT_FALSE(tray.contains("Empty preview slot"));
    // The yield by grade is 1, 2, 4 or 8. Six pieces of grade 0 give 6 and the one of grade 2
    // gives 4, together 10.
    EXPECT_EQ(w->salvage_line(), "7 items selected · +10 Tamahagane First five shown in the shrine.");
    EXPECT_EQ(w->salvage_view()->yields_text(),
              "+10 Tamahagane · You have 0\nGems returned: 1\nEngravings lost: 1");
    EXPECT_EQ(w->salvage_view()->value_text(), "Selling instead: 70 gold");
    EXPECT_EQ(w->action_button()->text(), "Salvage (7) · +10 Tamahagane");
    ASSERT_TRUE(w->action_button()->isEnabled());
    // The detail column keeps the first piece while it stays among the rows.
    EXPECT_EQ(w->selected_index(), 0);
    // Worn against protected: the higher row decides.
    sim.loot_list[3].held = "aki";
    sim.loot_list[5].locked = true;
    w->refresh();  // the rows are made anew: only the shown piece stays selected
    EXPECT_EQ(w->_list->selectedItems().size(), 1);
    for (int r = 0; r < 7; ++r) w->_list->item(r)->setSelected(true);
    EXPECT_FALSE(w->action_button()->isEnabled());
    EXPECT_EQ(w->action_button()->toolTip(), "Unequip this item before salvaging.");
    // A combined overflow blocks what each piece alone would pass.
    sim.loot_list[3].held.clear();
    sim.loot_list[5].locked = false;
    // Set for the batch as a whole: no single piece is blocked here, but their yields together
    // would exceed the storage.
    sim.selection_full = true;
    w->refresh();
    for (int r = 0; r < 3; ++r) w->_list->item(r)->setSelected(true);
    EXPECT_EQ(w->action_button()->toolTip(), "Material storage is full. Spend Tamahagane or gems first.");
    EXPECT_FALSE(w->action_button()->isEnabled());
    sim.selection_full = false;
    // Three in one batch: the pieces go, each found anew by uid.
    QTest::mouseClick(w->clear_button(), Qt::LeftButton);
    // With no search active, row and index agree. The batch takes a guard, a blade and the piece
    // of grade 2, so 1 + 1 + 4 = 6 Tamahagane.
    for (const int64_t i : {1, 4, 6}) w->_list->item(int(i))->setSelected(true);
    ASSERT_TRUE(w->action_button()->isEnabled());
    press();
    EXPECT_EQ(w->description(), "Salvaged 3 · +6 Tamahagane");
    EXPECT_EQ(sim.economy_rec.tamahagane, 6);
    // Each removal moves the later pieces down. Sent with their first indices, the second and
    // third command would hit the wrong pieces, so the uid decides.
    EXPECT_EQ(sim.loot_list.size(), 5u);
    EXPECT_EQ(sim.gem_counts["ruby"], 1);
    EXPECT_TRUE(w->_list->selectedItems().isEmpty());
    // The batch goes out as one command per piece. rfind with position 0 matches only at the start
    // of the string, so it serves as a prefix test.
    EXPECT_EQ(std::count_if(sim.commands.begin(), sim.commands.end(),
                            [](const std::string& c) { return c.rfind("salvage_loot", 0) == 0; }),
              3);
    // A stale view refuses.
    w->_list->item(0)->setSelected(true);
    sim.loot_list[4].seen = false;
    sim.commands.clear();
    press();
    EXPECT_TRUE(sim.commands.empty());
    EXPECT_EQ(w->description(), "Equipment changed. Review the selection again.");
}

TEST_F(WorkshopTest, QuickSelectClearAndConvert) {
    // Piece 0 is worn and piece 1 has a grade too high, so quick select has to pass over both and
    // take 2, 3 and 4.
    sim.loot_list[0].held = "aki";
    sim.loot_list[1].grad = 2;
    open();
    w->_mode("Salvage");
    QPushButton* quick = w->salvage_view()->quick_select();
    EXPECT_EQ(quick->text(), "Select Common/Rare");
    ASSERT_TRUE(quick->isEnabled());
    // Quick select clears the search and takes the free pieces of the two lowest grades.
    w->_search->setText("guard");
    quick->click();
    EXPECT_TRUE(w->_search->text().isEmpty());
    std::vector<int64_t> picked;
    for (QListWidgetItem* row : w->_list->selectedItems()) picked.push_back(row->data(Qt::UserRole).toLongLong());
    // selectedItems() promises no order, so the indices are sorted before they are compared.
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(picked, (std::vector<int64_t>{2, 3, 4}));
    // "Clear" empties the preview.
    QTest::mouseClick(w->clear_button(), Qt::LeftButton);
    EXPECT_TRUE(w->_list->selectedItems().isEmpty());
    EXPECT_EQ(w->selected_index(), -1);
    // Salvage to Convert keeps the lowest of three selected rows.
    for (const int r : {2, 3, 4}) w->_list->item(r)->setSelected(true);
    w->salvage_view()->tab("Convert")->click();
    EXPECT_EQ(w->_list->selectionMode(), QAbstractItemView::SingleSelection);
    ASSERT_EQ(w->_list->selectedItems().size(), 1);
    EXPECT_EQ(w->_list->selectedItems().front()->data(Qt::UserRole).toLongLong(), 4);
    EXPECT_EQ(w->description(), Workshop::CONVERT_TEXT);
    // The Salvage tab again keeps Convert.
    w->_mode("Salvage");
    EXPECT_EQ(w->salvage_view()->current_mode(), "Convert");
    EXPECT_EQ(w->description(), Workshop::CONVERT_TEXT);
    // A worn piece before a target: the reason shows at once.
    w->_select(0);
    EXPECT_EQ(w->action_button()->text(), "Choose a new type");
    // The reason is given even before a type is chosen, so the player does not pick a target in
    // vain.
    EXPECT_EQ(w->action_button()->toolTip(), "Unequip this item before converting.");
    EXPECT_FALSE(w->salvage_view()->target("blade")->isEnabled());
    // A free blade to a charm: Tamahagane short, then converted.
    w->_select(2);
    w->salvage_view()->target("ki")->click();
    EXPECT_EQ(w->convert_target(), "ki");
    EXPECT_EQ(w->action_button()->text(), "Convert to Ki · 5 Tamahagane");
    EXPECT_EQ(w->action_button()->toolTip(), "Not enough Tamahagane. Salvage equipment to gain more.");
    sim.economy_rec.tamahagane = 9;
    // The chosen target has to outlast the refresh; only the Tamahagane changed, from 0 to 9
    // against a price of 5.
    w->refresh();
    ASSERT_TRUE(w->action_button()->isEnabled());
    EXPECT_EQ(w->salvage_view()->convert_note(),
              "Common Blade → Ki\n5 Tamahagane · Available: 9\nGrade, effects, gems and engraving stay.");
    press();
    EXPECT_EQ(sim.commands.back(), "convert_loot 2 u2 ki");
    EXPECT_EQ(sim.loot_list[2].art, "ki");
    EXPECT_EQ(w->description(), "Converted. Grade, effects, gems and engraving stayed.");
    // The target is cleared after a success, so another conversion needs a new choice.
    EXPECT_TRUE(w->convert_target().empty());
}

// The view is tested alone, without workshop or game: it takes finished values through its setters
// and reports choices through signals.
TEST(SalvageReference, ModesQuickSelectAndTargets) {
    SalvageReferenceView v;
    QSignalSpy modes(&v, &SalvageReferenceView::mode_changed);
    QSignalSpy chosen(&v, &SalvageReferenceView::convert_target_chosen);
    EXPECT_EQ(v.current_mode(), "Salvage");
    v.show_mode("Salvage");
    // Showing the current mode again still emits the signal, so listeners must cope with a repeat.
    // An unknown mode neither emits nor changes anything.
    EXPECT_EQ(modes.count(), 1);  // again, on the same mode
    v.show_mode("Reforge");
    EXPECT_EQ(modes.count(), 1);
    EXPECT_EQ(v.current_mode(), "Salvage");
    // A single grade name leaves the button unlabelled.
    v.set_quick_select({"Common"}, true);
    EXPECT_TRUE(v.quick_select()->text().isEmpty());
    v.set_quick_select({"Common", "Rare", "Epic"}, false);
    EXPECT_EQ(v.quick_select()->text(), "Select Common/Rare");
    EXPECT_FALSE(v.quick_select()->isEnabled());
    EXPECT_EQ(v.quick_select()->toolTip(), "No free Common or Rare equipment.");
    // Targets: none without a piece; the own kind off, the target pressed.
    v.set_convert({}, {}, "n");
    for (const char* k : {"blade", "guard", "ki"}) {
        EXPECT_FALSE(v.target(k)->isEnabled()) << k;
        EXPECT_FALSE(v.target(k)->isChecked()) << k;
    }
    v.set_convert("blade", "ki", "note");
    EXPECT_FALSE(v.target("blade")->isEnabled());
    EXPECT_TRUE(v.target("ki")->isChecked());
    EXPECT_TRUE(v.target("guard")->isEnabled());
    EXPECT_EQ(v.target("guard")->toolTip(), "Convert to Guard.");
    EXPECT_EQ(v.target("blade")->toolTip(), "This piece already has this type.");
    EXPECT_EQ(v.convert_note(), "note");
    v.set_convert("blade", {}, "note");
    EXPECT_FALSE(v.target("ki")->isChecked());
    // Several calls of set_convert have gone by without a signal. Only a click reports a choice,
    // so a window that updates this view does not get its own update back as a player's choice.
    EXPECT_EQ(chosen.count(), 0);
    v.target("guard")->click();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toString(), "guard");
    v.show_mode("Convert");
    // The view itself is never shown, so isVisible() would be false for both parts. isVisibleTo
    // compares them relative to the view.
    EXPECT_FALSE(v.salvage_content()->isVisibleTo(&v));
    EXPECT_TRUE(v.convert_panel()->isVisibleTo(&v));
}

TEST_F(WorkshopTest, EngravingCodexSectionsTextsAndLayout) {
    sim.economy_rec.tamahagane = 12;
    open();
    // The codex button belongs to the Engraving mode and stays hidden in Upgrade.
    EXPECT_FALSE(w->codex_button()->isVisibleTo(w));
    w->_mode("Engraving");
    ASSERT_TRUE(w->codex_button()->isVisibleTo(w));
    w->codex_button()->click();
    auto* codex = AuxWindowLayout::find_open<EngravingCodexWindow>();
    ASSERT_NE(codex, nullptr);
    EXPECT_EQ(codex->windowTitle(), "Quorvanth — Engraving Codex");
    EXPECT_EQ(codex->objectName(), "engraving_codex_window");
    // An empty catalogue: the Tamahagane line, the heading and the closing line.
    EXPECT_EQ(codex->notice_text(), "ENGRAVINGS · Tamahagane: 12");
    EXPECT_EQ(codex->effects_text(),
              "POSSIBLE ENGRAVING EFFECTS\nWeapon, armor and accessory alike. Works only while worn.");
    EXPECT_EQ(codex->material_text(),
              "MATERIAL DETAILS\nTamahagane\nFrom salvaged equipment: 1 / 2 / 4 / 8 by grade.\nYou have 12.");
    // oeffnen returns a codex that is still open, so the old one has to go before a new one can be
    // built from the changed catalogue.
    delete codex;
    // A missing shard list leaves two blanks; +5 and +12.5.
    sim.shards_per_grade.clear();
    sim.engravings = {{"fortune", {{"stat", "gold_mult"}, {"value", 0.125}, {"shards", 3}}},
                      {"wisdom", {{"stat", "xp_mult"}, {"value", 0.05}, {"shards", 1}}}};
    codex = EngravingCodexWindow::oeffnen(nullptr, sim);
    // Larger than the 1100 x 650 limit in both directions, so the codex starts in its wide layout.
    codex->resize(1200, 780);
    codex->show();
    EXPECT_EQ(codex->notice_text(), "ENGRAVINGS · Tamahagane: 12\n"
                                    "Fortune · +12.5% gold for the party · 3 × (grade + 1) Tamahagane\n"
                                    "Wisdom · +5% XP for the wearer · 1 × (grade + 1) Tamahagane");
    EXPECT_TRUE(codex->material_text().contains("From salvaged equipment:  by grade."));
    EXPECT_TRUE(codex->effects_text().contains("Fortune: +12.5% gold for the party\nWisdom: +5% XP for the wearer"));
    EXPECT_EQ(EngravingCodexWindow::oeffnen(nullptr, sim), codex);
    // Recipes hides the detail frame; Materials brings it back with fresh numbers.
    codex->select_section("Recipes");
    EXPECT_FALSE(codex->detail_frame()->isVisibleTo(codex));
    EXPECT_EQ(codex->notice_text(), QString("Recipes\n") + EngravingCodexWindow::RECIPES_TEXT);
    // An unknown section is ignored, as with the modes of the workshop.
    codex->select_section("Polish");
    EXPECT_EQ(codex->section(), "Recipes");
    // Changed without a signal; choosing the section has to read the stock again by itself.
    sim.economy_rec.tamahagane = 20;
    codex->select_section("Materials");
    EXPECT_TRUE(codex->detail_frame()->isVisibleTo(codex));
    EXPECT_TRUE(codex->material_text().endsWith("You have 20."));
    // A loot change while Materials shows renews the amounts.
    sim.economy_rec.tamahagane = 25;
    sim.signals_.loot_changed.emit();
    EXPECT_TRUE(codex->notice_text().startsWith("ENGRAVINGS · Tamahagane: 25"));
    // Across 1100 x 650 the detail frame moves into the content area and back.
    EXPECT_TRUE(codex->wide());
    EXPECT_TRUE(codex->picture()->isVisibleTo(codex));
    const QString texts = codex->material_text();
    codex->resize(1000, 640);
    EXPECT_FALSE(codex->wide());
    EXPECT_FALSE(codex->picture()->isVisibleTo(codex));
    // The same detail frame is moved into the scroll area's content, not a copy of it. That is why
    // its text must be unchanged after the move.
    EXPECT_TRUE(codex->findChild<QScrollArea*>("CodexContent")->widget()->isAncestorOf(codex->detail_frame()));
    EXPECT_EQ(codex->material_text(), texts);
    codex->resize(1200, 780);
    EXPECT_TRUE(codex->wide());
    EXPECT_FALSE(codex->findChild<QScrollArea*>("CodexContent")->widget()->isAncestorOf(codex->detail_frame()));
    // The codex was opened without a parent and the fixture deletes only the workshop, so the test
    // has to delete it.
    delete codex;
}

TEST(ReforgeReference, ModesSettersAndWholePercents) {
    ReforgeReferenceView v;
    sim::LootView p = piece(0, "blade", 1);
    p.bonus = 0.125;
    // Before the build the setters do nothing.
    v.set_equipment(p);
    v.set_reforge("a", "b", "c");
    v.build();
    EXPECT_EQ(v.current_line(), "Current: No equipment selected");
    EXPECT_EQ(v.current_bonus(), "No selection");
    EXPECT_EQ(v.after_bonus(), "Unavailable");
    EXPECT_EQ(v.effects_text(), "Select equipment to see its effects.");
    EXPECT_EQ(v.mode(), "Decoration");
    v.set_mode("Reforge");
    // This view knows other modes than the salvage view. "Salvage" is none of them, so Reforge
    // stays.
    v.set_mode("Salvage");
    EXPECT_EQ(v.mode(), "Reforge");
    EXPECT_FALSE(v.decoration_group()->isVisibleTo(&v));
    EXPECT_TRUE(v.reforge_group()->isVisibleTo(&v));
    v.set_equipment(p);
    // Whole percents round halves away from zero: 12.5 becomes 13 and -12.5 becomes -13. The
    // workshop's own percent texts keep the half, as in "+12.5%".
    EXPECT_EQ(v.current_line(), "Current: Rare · Blade · +13% bonus");
    EXPECT_EQ(v.current_bonus(), "+13%");
    EXPECT_EQ(v.after_bonus(), "Unchanged");
    EXPECT_EQ(ReforgeReferenceView::whole_percent(-0.125), -13);
    // The decoration region keeps its title above the workshop's content.
    auto* title = v.sockets_box()->parentWidget()->findChild<QLabel*>("ReferenceRegionTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "DECORATION SOCKETS");
    EXPECT_TRUE(title->property("region_title").toBool());
}

// The real game: forge a grade-0 piece, reforge one, set an owned gem,
// engrave one, salvage three in one batch and convert one, all through the
// window; gold, Tamahagane, gems and pieces agree with what it shows.
TEST(WorkshopLive, EveryModeActsOnTheMidgameSave) {
    // No index of the save is fixed in advance. Each step searches the loot for a piece the game
    // accepts, and an assertion ends the test if there is none, since -1 would then be used as a
    // position.
    fixtures::MidgameGame g(int64_t{5'000'000});
    Workshop* w = Workshop::oeffnen(nullptr, *g.port);
    ASSERT_NE(w, nullptr);
    int64_t forge = -1;
    for (const sim::LootView& l : g.sim->loot())
        if (l.grad == 0 && g.sim->forge_offer(l.index) && g.sim->forge_offer(l.index)->unlocked) {
            forge = l.index;
            break;
        }
    ASSERT_GE(forge, 0);
    // Uid, price and gold are read before the click. Afterwards the piece has the next grade, and
    // its offer would no longer be the one just paid.
    const std::string uid = g.sim->loot()[size_t(forge)].uid;
    const int64_t price = g.sim->forge_offer(forge)->preis;
    const int64_t gold = g.sim->economy().gold;
    w->_select(forge);
    ASSERT_TRUE(w->action_button()->isEnabled());
    QTest::mouseClick(w->action_button(), Qt::LeftButton);
    EXPECT_EQ(w->preview_text(), "Equipment upgraded. Character assignment preserved.");
    EXPECT_EQ(g.sim->economy().gold, gold - price);
    EXPECT_EQ(g.sim->loot()[size_t(forge)].uid, uid);
    EXPECT_EQ(g.sim->loot()[size_t(forge)].grad, 1);
    EXPECT_TRUE(w->preview_text().size() > 0);

    w->_mode("Reforge");
    int64_t target = -1;
    for (const sim::LootView& l : g.sim->loot())
        if (g.sim->reforge_block_reason(l.index).empty()) {
            target = l.index;
            break;
        }
    ASSERT_GE(target, 0);
    // A copy, so that the state before the reforge is still there to compare with once the game
    // has changed the piece.
    const sim::LootView before = g.sim->loot()[size_t(target)];
    const int64_t cost = g.sim->reforge_cost(target);
    const int64_t gold2 = g.sim->economy().gold;
    w->_select(target);
    ASSERT_TRUE(w->action_button()->isEnabled());
    QTest::mouseClick(w->action_button(), Qt::LeftButton);
    EXPECT_EQ(w->description(), "Reforged. The new effects are shown.");
    EXPECT_EQ(g.sim->economy().gold, gold2 - cost);
    const sim::LootView after = g.sim->loot()[size_t(target)];
    EXPECT_EQ(after.uid, before.uid);
    EXPECT_EQ(after.grad, before.grad);
    EXPECT_TRUE(w->reference()->effects_text().startsWith("New effects"));

    // An owned gem into a free socket: the stock gives one up.
    w->_mode("Decoration");
    int64_t socketed = -1;
    // Without a break the last piece with a free socket wins; any such piece will do.
    for (const sim::LootView& l : g.sim->loot())
        if (l.sockets > int64_t(l.gems.size())) socketed = l.index;
    ASSERT_GE(socketed, 0);
    std::string owned_gem;
    for (const auto& [id, n] : g.sim->gem_stock())
        if (n > 0) owned_gem = id;
    ASSERT_FALSE(owned_gem.empty());
    const int64_t stock_before = g.sim->gem_stock()[owned_gem];
    // No socket is clicked: selecting the piece already chooses its next free socket, so only the
    // gem is left to pick.
    w->_select(socketed);
    for (QPushButton* b : w->gem_buttons())
        if (b->objectName() == QString::fromStdString("WorkshopGem_" + owned_gem)) b->click();
    ASSERT_TRUE(w->action_button()->isEnabled()) << w->action_button()->toolTip().toStdString();
    QTest::mouseClick(w->action_button(), Qt::LeftButton);
    EXPECT_EQ(w->description(), "Gem set.");
    EXPECT_EQ(g.sim->gem_stock()[owned_gem], stock_before - 1);
    // Sockets fill in order, so a gem set into the next free socket is the last in the list.
    EXPECT_EQ(g.sim->loot()[size_t(socketed)].gems.back(), owned_gem);

    // An engraving for Tamahagane.
    w->_mode("Engraving");
    // Takes the first piece of the kind the filter shows. If there is none, an empty view is
    // returned, and its empty uid fails the assertion below.
    const sim::LootView blade = [&] {
        for (const sim::LootView& l : g.sim->loot())
            if (l.art == w->engraving_kind()) return l;
        return sim::LootView{};
    }();
    ASSERT_FALSE(blade.uid.empty());
    w->_select(blade.index);
    QPushButton* cheapest = nullptr;
    int64_t cheapest_cost = INT64_MAX;
    for (QPushButton* b : w->choice_buttons()) {
        const std::string id = b->property("choice_id").toString().toStdString();
        // The engraving already on the piece is left out because its action would be disabled.
        // Starting from INT64_MAX, the first other choice is accepted and later ones only if they
        // cost less.
        if (id != blade.engraving && g.sim->engraving_cost(blade.index, id) < cheapest_cost) {
            cheapest = b;
            cheapest_cost = g.sim->engraving_cost(blade.index, id);
        }
    }
    ASSERT_NE(cheapest, nullptr);
    const std::string engraving = cheapest->property("choice_id").toString().toStdString();
    cheapest->click();
    const int64_t shards_before = g.sim->economy().tamahagane;
    ASSERT_TRUE(w->action_button()->isEnabled()) << w->action_button()->toolTip().toStdString();
    QTest::mouseClick(w->action_button(), Qt::LeftButton);
    EXPECT_EQ(w->description(), "Engraved. It works while the piece is worn.");
    EXPECT_EQ(g.sim->economy().tamahagane, shards_before - cheapest_cost);
    EXPECT_EQ(g.sim->loot()[size_t(blade.index)].engraving, engraving);

    // Three free pieces salvaged in one batch.
    w->_mode("Salvage");
    std::vector<std::string> gone;
    int64_t yield = 0;
    for (int r = 0; r < w->_list->count() && gone.size() < 3; ++r) {
        const int64_t i = w->_list->item(r)->data(Qt::UserRole).toLongLong();
        const auto p = g.sim->salvage_preview(i);
        // A piece without a preview, or with a reason such as being worn, would block the whole
        // batch, so it is skipped.
        if (!p || !p->reason.empty()) continue;
        w->_list->item(r)->setSelected(true);
        // The uids are kept, not the indices, because the indices of the remaining pieces shift
        // once the batch is gone.
        gone.push_back(p->uid);
        yield += p->shards;
    }
    ASSERT_EQ(gone.size(), 3u);
    const size_t pieces_before = g.sim->loot().size();
    const int64_t shards_mid = g.sim->economy().tamahagane;
    ASSERT_TRUE(w->action_button()->isEnabled()) << w->action_button()->toolTip().toStdString();
    QTest::mouseClick(w->action_button(), Qt::LeftButton);
    // The sum of the single previews has to match both the text shown and the amount credited.
    EXPECT_EQ(w->description().toStdString(), "Salvaged 3 · +" + std::to_string(yield) + " Tamahagane");
    EXPECT_EQ(g.sim->loot().size(), pieces_before - 3);
    EXPECT_EQ(g.sim->economy().tamahagane, shards_mid + yield);
    for (const sim::LootView& l : g.sim->loot()) EXPECT_EQ(std::count(gone.begin(), gone.end(), l.uid), 0);
    EXPECT_EQ(w->count_line().toStdString(),
              "Equipment (" + std::to_string(pieces_before - 3) + " / " + std::to_string(pieces_before - 3) + ")");

    // One piece changes its kind.
    w->salvage_view()->tab("Convert")->click();
    int64_t convert = -1;
    std::string new_kind;
    // The test convert < 0 stops both loops from taking another match after the first, so the
    // piece and its new kind stay a pair the game has accepted together.
    for (const sim::LootView& l : g.sim->loot())
        for (const char* k : {"blade", "guard", "ki"})
            if (convert < 0 && g.sim->convert_block_reason(l.index, k).empty()) convert = l.index, new_kind = k;
    ASSERT_GE(convert, 0);
    const std::string convert_uid = g.sim->loot()[size_t(convert)].uid;
    w->preview_equipment(convert);
    w->salvage_view()->target(new_kind)->click();
    ASSERT_TRUE(w->action_button()->isEnabled()) << w->action_button()->toolTip().toStdString();
    QTest::mouseClick(w->action_button(), Qt::LeftButton);
    EXPECT_EQ(w->description(), "Converted. Grade, effects, gems and engraving stayed.");
    EXPECT_EQ(g.sim->loot()[size_t(convert)].uid, convert_uid);
    EXPECT_EQ(g.sim->loot()[size_t(convert)].art, new_kind);
    EXPECT_EQ(g.sim->core().eingaben_im_takt, 0);
    // Deleted before g leaves the scope, since the window works on the port that g owns.
    delete w;
}

}  // namespace
