// The item windows over the real game loaded from the mid-game save: the
// bulk sale after Yes, a synthesis of matching pieces, and an equipment set
// saved, the gear taken off and the set applied; the views agree after each.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include "midgame_game.h"
#include "sim/sim_core.h"
#include "ui/items/equipment_sets_window.h"
#include "ui/items/inventory_window.h"

using namespace qv;

namespace {

// A button marked "gone" can still be a child of the window under the same name, so the first
// match by name alone might be a stale one. Returns null when no current button is left; most
// callers use the result directly.
QPushButton* named(QWidget* root, const char* name) {
    for (QPushButton* b : root->findChildren<QPushButton*>(name))
        if (!b->property("gone").toBool()) return b;
    return nullptr;
}

}  // namespace

TEST(ItemsLive, SellShownAfterYesAndASynthesis) {
    fixtures::MidgameGame g;
    ui::InventoryWindow w(*g.port);
    QTest::qWait(1);
    // A synthesis first, on the first piece the game offers one for.
    const std::vector<sim::LootView> loot = g.sim->loot();
    // The offer is optional, so it is tested before its count is read. The iterator points into
    // the local copy and stays usable after the game's own list changes.
    const auto ready = std::find_if(loot.begin(), loot.end(), [&](const sim::LootView& l) {
        const auto offer = g.sim->synthesis_offer(l.index);
        return offer && offer->count >= 3;
    });
    ASSERT_NE(ready, loot.end()) << "the save holds three matching free pieces";
    // Copied before the click, because the synthesis uses up the pieces the offer was made for.
    const sim::SynthesisOffer offer = *g.sim->synthesis_offer(ready->index);
    // The selection is set first and the refresh then draws the actions for it; the synthesis
    // button is looked up only afterwards.
    w.set_auswahl(ready->index);
    w._auffrischen();
    QTest::qWait(1);
    ASSERT_NE(named(&w, "InventorySynthesisAction"), nullptr);
    named(&w, "InventorySynthesisAction")->click();
    const std::vector<sim::LootView> after = g.sim->loot();
    // Three pieces go and one comes, so the list shrinks by two. The new piece is last, and the
    // window moves its selection there.
    EXPECT_EQ(after.size(), loot.size() - 2);
    EXPECT_EQ(after.back().grad, offer.ziel_grad);
    EXPECT_EQ(after.back().art, offer.art);
    EXPECT_EQ(w.auswahl(), int64_t(after.size()) - 1);

    // Sell shown on the unassigned tab: every free, unlocked piece goes.
    w._filter_setzen("unassigned");
    int64_t free = 0, value = 0;
    // Count and value are taken before the sale, since the sold pieces can't be summed up later.
    for (const sim::LootView& l : g.sim->loot())
        if (l.held.empty() && !l.locked) ++free, value += l.wert;
    ASSERT_GT(free, 0);
    const int64_t gold = g.sim->economy().gold;
    const size_t worn = size_t(std::count_if(after.begin(), after.end(), [](const sim::LootView& l) { return !l.held.empty(); }));
    // This click only opens the confirmation. Gold and loot change with Yes.
    named(&w, "InventorySellShown")->click();
    ASSERT_TRUE(w.sell_confirmation()->isVisible());
    named(w.sell_confirmation(), "InventoryBulkSaleYes")->click();
    EXPECT_EQ(g.sim->economy().gold, gold + value);
    // What remains is every worn piece plus the free ones that are locked. Both counts come from
    // the list as it stood before the sale.
    EXPECT_EQ(g.sim->loot().size(), worn + size_t(std::count_if(after.begin(), after.end(), [](const sim::LootView& l) {
                                                      return l.held.empty() && l.locked;
                                                  })));
    EXPECT_EQ(named(&w, "InventorySellShown")->text(), "Sell shown (0)");
    EXPECT_EQ(g.sim->core().eingaben_im_takt, 0);
}

TEST(ItemsLive, SaveUnequipAndApplyAnEquipmentSet) {
    fixtures::MidgameGame g;
    const std::string hero = g.sim->party().front().hero_id;
    // Reads the loot anew on each call, so the same lambda serves before, between and after the
    // steps.
    const auto worn_by = [&] {
        std::vector<std::string> uids;
        for (const sim::LootView& l : g.sim->loot())
            if (l.held == hero) uids.push_back(l.uid);
        return uids;
    };
    const std::vector<std::string> gear = worn_by();
    // With no gear at the start, the final comparison would hold without the set doing anything.
    ASSERT_FALSE(gear.empty());
    ui::EquipmentSetsWindow sets(*g.port, hero);
    // The window lives on the stack; deleting itself on close would free memory that was never
    // allocated on the heap.
    sets.setAttribute(Qt::WA_DeleteOnClose, false);
    named(&sets, "EquipmentSetsSave")->click();
    EXPECT_TRUE(g.sim->equipment_set_offer(hero, 0).saved);
    // Take everything off from the inventory, then apply the set.
    ui::InventoryWindow w(*g.port);
    QTest::qWait(1);
    // loot() is called once for the whole loop, so the walk relies on unequipping leaving the
    // pieces at their places in the list.
    for (const sim::LootView& l : g.sim->loot())
        if (l.held == hero) {
            w.set_auswahl(l.index);
            w._auffrischen();
            named(&w, "InventoryUnequip")->click();
        }
    EXPECT_TRUE(worn_by().empty());
    // Gives the sets window a turn of the event loop before its Apply button is read.
    QTest::qWait(1);
    ASSERT_TRUE(named(&sets, "EquipmentSetsApply")->isEnabled());
    named(&sets, "EquipmentSetsApply")->click();
    std::vector<std::string> back = worn_by(), want = gear;
    // Sorted on both sides, so only the pieces count and not the order in which they are listed.
    std::sort(back.begin(), back.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(back, want);
    EXPECT_EQ(g.sim->core().eingaben_im_takt, 0);
}
