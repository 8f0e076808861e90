// The inventory window over the real game loaded from the mid-game save
// (full inventory, full stash): sell from the card, buy back, lock, unequip,
// take from the stash after a sale; the views and the gold agree.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "midgame_game.h"
#include "sim/sim_core.h"
#include "ui/items/inventory_window.h"

using namespace qv;

namespace {

QPushButton* named(QWidget* root, const char* name) {
    for (QPushButton* b : root->findChildren<QPushButton*>(name))
        if (!b->property("gone").toBool()) return b;
    return nullptr;
}

}  // namespace

TEST(InventoryLive, SellBuyBackLockUnequipAndTakeFromTheStash) {
    fixtures::MidgameGame g;
    ui::InventoryWindow w(*g.port);
    QTest::qWait(1);
    const std::vector<sim::LootView> loot = g.sim->loot();
    ASSERT_EQ(int64_t(loot.size()), g.sim->inventory_capacity());
    ASSERT_EQ(int64_t(g.sim->stash().size()), g.sim->stash_capacity());

    // Sell the first free, unlocked piece from its card.
    const auto free = std::find_if(loot.begin(), loot.end(), [](const sim::LootView& l) { return l.held.empty() && !l.locked; });
    ASSERT_NE(free, loot.end());
    w.set_auswahl(free->index);
    w._auffrischen();
    const int64_t gold = g.sim->economy().gold;
    ASSERT_TRUE(named(&w, "InventorySell")->isEnabled());
    named(&w, "InventorySell")->click();
    EXPECT_EQ(g.sim->economy().gold, gold + free->wert);
    EXPECT_EQ(g.sim->loot().size(), loot.size() - 1);
    ASSERT_FALSE(g.sim->sold_loot().empty());
    EXPECT_EQ(g.sim->sold_loot().front().uid, free->uid);

    // A slot is free: the stash's first piece can be taken.
    w._filter_setzen("stash");
    const std::string oldest = g.sim->stash().front().uid;
    ASSERT_TRUE(named(&w, "InventoryStashTake")->isEnabled());
    named(&w, "InventoryStashTake")->click();
    EXPECT_EQ(g.sim->loot().back().uid, oldest);
    EXPECT_FALSE(named(&w, "InventoryStashTake")->isEnabled());  // full again

    // Sell again from the card, then buy it back from the sold tab.
    w._filter_setzen("all");
    for (const sim::LootView& l : g.sim->loot())
        if (l.held.empty() && !l.locked) {
            w.set_auswahl(l.index);
            break;
        }
    w._auffrischen();
    named(&w, "InventorySell")->click();
    const sim::BuyBackView newest = g.sim->sold_loot().front();
    const int64_t before = g.sim->economy().gold;
    w._filter_setzen("sold");
    QPushButton* buy = named(&w, ("InventoryBuyBack_" + std::to_string(newest.index)).c_str());
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(buy->isEnabled());
    buy->click();
    EXPECT_EQ(g.sim->economy().gold, before - newest.price);
    EXPECT_EQ(g.sim->loot().back().uid, newest.uid);

    // Lock the bought-back piece, then unequip a worn one.
    w._filter_setzen("all");
    w.set_auswahl(int64_t(g.sim->loot().size()) - 1);
    w._auffrischen();
    named(&w, "InventoryLock")->click();
    EXPECT_TRUE(g.sim->loot().back().locked);
    w._auffrischen();
    EXPECT_FALSE(named(&w, "InventorySell")->isEnabled());
    for (const sim::LootView& l : g.sim->loot())
        if (!l.held.empty()) {
            w.set_auswahl(l.index);
            break;
        }
    w._auffrischen();
    const int64_t worn_index = w.auswahl();
    named(&w, "InventoryUnequip")->click();
    EXPECT_TRUE(g.sim->loot()[size_t(worn_index)].held.empty());
    EXPECT_EQ(g.sim->core().eingaben_im_takt, 0);
}
