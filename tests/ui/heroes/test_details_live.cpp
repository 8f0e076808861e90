// The hero details overlay and the element tree on the real game loaded
// from the mid-game save: open a hero, equip a loose piece through the card,
// lock and store it; raise an element rank and reset it. No command may
// arrive during a tick.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "ui/items/item_card.h"
#include "ui/heroes/progression_window.h"
#include "ui/heroes/roster_window.h"
#include "view/assets.h"
#include "midgame_game.h"
#include "view/live_sim_port.h"
#include "details_probe.h"
#include "progression_probe.h"
#include "roster_probe.h"

namespace {

using namespace qv;
using ui::ProgressionWindowProbe;
using ui::RosterWindowProbe;

struct LiveGame : fixtures::MidgameGame {
    explicit LiveGame(int64_t gold) : MidgameGame(gold) { view::Assets::set_root(QV_PACKAGE_DIR); }
    ~LiveGame() { view::Assets::set_root({}); }
    std::optional<sim::LootView> piece(const std::string& uid) const {
        for (const auto& l : sim->loot())
            if (l.uid == uid) return l;
        return std::nullopt;
    }
};

TEST(DetailsLive, EquipLockStoreAndElements) {
    LiveGame g(100000);
    const std::string hero = g.sim->party().front().hero_id;
    // A loose piece of a kind the hero may wear.
    std::string uid;
    for (const auto& l : g.sim->loot())
        if (l.held.empty() && !l.uid.empty() && !l.locked) {
            uid = l.uid;
            break;
        }
    ASSERT_FALSE(uid.empty());

    auto* clan = new ui::RosterWindow(*g.port);
    clan->setAttribute(Qt::WA_DeleteOnClose, false);
    clan->resize(1200, 780);
    clan->show();
    QApplication::processEvents();
    clan->_details_oeffnen(hero);
    ASSERT_TRUE(clan->details_overlay()->isVisible());
    ASSERT_EQ(qv::ui::HeroDetailsProbe::id(clan), hero);
    // Pick the loose piece in the panel's grid and equip it through the card.
    QPushButton* cell = clan->findChild<QPushButton*>(QString::fromStdString("HeroLoot_" + uid));
    ASSERT_NE(cell, nullptr);
    cell->click();
    ASSERT_EQ(qv::ui::HeroDetailsProbe::card_uid(clan), uid);
    qv::ui::HeroDetailsProbe::card(clan)->_equip->click();
    ASSERT_EQ(g.piece(uid)->held, hero);
    // Take it off again, lock it (the stash then refuses it), unlock and store it.
    qv::ui::HeroDetailsProbe::item_waehlen(clan, uid, "");
    qv::ui::HeroDetailsProbe::card(clan)->_equip->click();
    ASSERT_TRUE(g.piece(uid)->held.empty());
    qv::ui::HeroDetailsProbe::item_waehlen(clan, uid, "");
    qv::ui::HeroDetailsProbe::card(clan)->_lock->click();
    EXPECT_TRUE(g.piece(uid)->locked);
    EXPECT_FALSE(qv::ui::HeroDetailsProbe::card(clan)->_stash->isEnabled());
    qv::ui::HeroDetailsProbe::card(clan)->_lock->click();
    EXPECT_FALSE(g.piece(uid)->locked);
    // A full stash refuses it with its reason; one taken out makes room.
    if (g.sim->store_refusal(g.piece(uid)->index, uid) == "stash full") {
        qv::ui::HeroDetailsProbe::of(clan)->_details_gear_auffrischen();
        EXPECT_FALSE(qv::ui::HeroDetailsProbe::card(clan)->_stash->isEnabled());
        EXPECT_EQ(qv::ui::HeroDetailsProbe::card(clan)->_stash->toolTip(), "The stash is full.");
        const auto stash = g.sim->stash();
        ASSERT_FALSE(stash.empty());
        ASSERT_TRUE(g.sim->sell_from_stash(stash.front().index, stash.front().uid));
        qv::ui::HeroDetailsProbe::of(clan)->_details_gear_auffrischen();
    }
    ASSERT_TRUE(qv::ui::HeroDetailsProbe::card(clan)->_stash->isEnabled());
    const size_t before = g.sim->loot().size();
    qv::ui::HeroDetailsProbe::card(clan)->_stash->click();
    EXPECT_FALSE(g.piece(uid).has_value());
    EXPECT_EQ(g.sim->loot().size(), before - 1);
    EXPECT_TRUE(qv::ui::HeroDetailsProbe::card_uid(clan).empty());

    // The element tree: raise a rank where a point is free, then reset it.
    auto* runes = new ui::ProgressionWindow(*g.port);
    runes->setAttribute(Qt::WA_DeleteOnClose, false);
    runes->show();
    ProgressionWindowProbe::element_hero_id(runes) = hero;
    ProgressionWindowProbe::element_choices(runes).clear();
    runes->_select("Runes");
    const sim::StateJson e = g.sim->elements(hero);
    ASSERT_GT(e["points_free"].get<int64_t>(), 0);
    const int64_t rank_before = e["branches"]["fire"]["rank"].get<int64_t>();
    ProgressionWindowProbe::raise(runes)["fire"]->click();
    EXPECT_EQ(g.sim->elements(hero)["branches"]["fire"]["rank"].get<int64_t>(), rank_before + 1);
    EXPECT_EQ(ProgressionWindowProbe::tree(runes)->ranks[0], int(rank_before + 1));
    ASSERT_TRUE(ProgressionWindowProbe::reset(runes)->isEnabled());
    const int64_t gold = g.sim->economy().gold;
    ProgressionWindowProbe::reset(runes)->click();
    EXPECT_EQ(g.sim->elements(hero)["branches"]["fire"]["rank"].get<int64_t>(), 0);
    EXPECT_LT(g.sim->economy().gold, gold);

    for (int i = 0; i < 40; ++i) g.sim->frame_step(0.05);
    QApplication::processEvents();
    EXPECT_EQ(g.sim->core().eingaben_im_takt, 0);
    delete runes;
    delete clan;
}

}  // namespace
