// The inventory window over the real game loaded from the mid-game save
// (full inventory, full stash): sell from the card, buy back, lock, unequip,
// take from the stash after a sale; the views and the gold agree.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include "midgame_game.h"
#include "sim/sim_core.h"
#include "ui/items/inventory_window.h"
#include "ui/items/sprite_strip.h"
#include "view/assets.h"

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

// The vault over the real game: the entries count the slots the game's
// tiers put at or above each material, the status line names the game's
// harmony material, and buying a tier refreshes it; the shown hero's
// portrait steps through his idle strip while it is visible.
TEST(InventoryLive, TheVaultReadsTheGamesTiers) {
    // The packaged idle strips, for this test only.
    view::Assets::set_root(QV_PACKAGE_DIR);
    struct Reset {
        ~Reset() {
            view::Assets::set_root({});
            ui::SpriteStrip::forget();
        }
    } reset;
    fixtures::MidgameGame g;
    ui::InventoryWindow w(*g.port);
    w.resize(1200, 780);
    w.show();
    QTest::qWait(1);
    w._filter_setzen("materials");
    const sim::MaterialVaultView vault = g.sim->material_vault();
    ASSERT_FALSE(vault.materials.empty());
    ASSERT_FALSE(vault.slots.empty());
    for (size_t m = 0; m < vault.materials.size(); ++m) {
        int64_t reached = 0;
        for (const sim::MaterialVaultSlot& s : vault.slots) reached += s.material_index >= int64_t(m);
        QPushButton* entry = named(&w, ("MaterialEntry_" + vault.materials[m]).c_str());
        ASSERT_NE(entry, nullptr) << vault.materials[m];
        EXPECT_TRUE(entry->text().contains(reached > 0 ? QString("Reached by %1/%2 slots").arg(reached).arg(vault.slots.size())
                                                       : QString("Not reached")))
            << entry->text().toStdString();
        EXPECT_EQ(entry->property("harmony").toBool(), int64_t(m) == g.sim->economy().harmony_band);
    }
    auto* status = w.findChild<QLabel*>("InventoryStatus");
    EXPECT_TRUE(status->text().contains(QString::fromStdString("Harmony: " + g.sim->economy().harmony_material)));
    QTest::qWait(1);  // the rebuilt portrait shows
    QTimer* timer = nullptr;
    for (QTimer* t : w.findChildren<QTimer*>("MaterialHeroTimer"))
        if (!t->parent()->property("gone").toBool()) timer = t;
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    // The game's gold buys a tier of the weakest slot: the view follows.
    std::string weakest;
    for (const sim::MaterialVaultSlot& s : vault.slots)
        if (s.material_index == vault.harmony_band) weakest = s.id;
    if (g.sim->buy_equipment(weakest)) {
        QTest::qWait(1);
        EXPECT_NE(g.sim->material_vault(), vault);
        EXPECT_TRUE(w.findChild<QLabel*>("InventoryStatus")->text().contains("Harmony:"));
    }
    // Hidden, the portrait's timer stops.
    w._filter_setzen("all");
    QTest::qWait(1);
    for (QTimer* t : w.findChildren<QTimer*>("MaterialHeroTimer")) EXPECT_FALSE(t->isActive());
}
