// The two halves of every item operation: the facade's signal after each
// item command (and none after a refusal), and, over many seeded item
// states, that a query's "allowed" answer and its command agree, with a
// refused command leaving the state exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "sim/core_door.h"
#include "loot_support.h"
#include "sim/sim_hash.h"
#include "spine_support.h"

namespace qv::sim {
namespace {

using loottest::Game;

// The item data of a market purchase. The id inside must equal the one passed beside it: binding
// m2 with the data of m3 is refused.
StateJson market(const std::string& item_id) {
    return StateJson{{"itemId", item_id}, {"art", "guard"}, {"grade", "Fine"}};
}

// ---- Facade signals ------------------------------------------------------------------------------

// Inventory 0-2: Worn blades, 3: an Ancient guard; stash 0: a Fine ki piece;
// plenty of gold and Tamahagane.
void workshop_state(SimCore& c) {
    auto piece = [&](std::vector<LootItem>& list, const std::string& kind, int64_t grade) {
        LootItem p;
        p.uid = c._allocate_loot_uid();
        p.art = kind;
        p.grad = grade;
        p.bonus = c._grade_bonus(grade);
        list.push_back(p);
    };
    // Three of one kind and grade, the number one synthesis consumes. This also puts the guard at
    // index 3, which the case tables rely on.
    for (int i = 0; i < 3; ++i) piece(c.loot, "blade", 0);
    piece(c.loot, "guard", 3);
    piece(c.stash, "ki", 1);
    c.gold = 100'000;
    c.tamahagane = 1'000;
}

std::string uid(SimCore& c, std::size_t i) { return c.loot[i].uid; }
std::string stash_uid(SimCore& c) { return c.stash[0].uid; }

// One row per item command. good and bad run one after the other on the same core, so bad meets
// the state that good left: a second store_all_loot finds nothing more to store, and a second
// buy_back_loot finds the piece already taken back.
struct SignalCase {
    const char* name;
    std::function<void(SimCore&)> setup;  // after workshop_state
    // Both callbacks return a bool. Commands that return a count are compared with the expected
    // number in the row, such as 4 pieces stored or 80 gold for two Worn blades at 40 each.
    std::function<bool(SimAPI&, SimCore&)> good;
    std::function<bool(SimAPI&, SimCore&)> bad;  // refused
    bool loot_signal;
    bool sets_signal = false;
};

// Runs every row on a fresh simulation and checks three things around each call: the signals sent,
// the one new entry in the input log and, for the refusal, the unchanged state hash.
TEST(LootFacade, EachItemCommandSignalsAsItsTableSaysAndRefusalsSignalNothing) {
    auto none = [](SimCore&) {};
    // Puts the guard on, saves that as set 0 and takes it off again. Applying the set then has
    // something to change, and slot 1 is still unsaved for the refusal.
    auto worn_set = [](SimCore& c) {
        c.lege_loot_an(3, c.party[0].hero_id);
        c.save_equipment_set(c.party[0].hero_id, 0);
        c.lege_loot_ab(3);
    };
    const SignalCase cases[] = {
        {"equip_loot", none,
         [](SimAPI& s, SimCore& c) { return s.equip_loot(3, c.party[0].hero_id); },
         [](SimAPI& s, SimCore& c) { return s.equip_loot(9, c.party[0].hero_id); }, true},
        {"unequip_loot", [](SimCore& c) { c.lege_loot_an(3, c.party[0].hero_id); },
         [](SimAPI& s, SimCore&) { return s.unequip_loot(3); },
         [](SimAPI& s, SimCore&) { return s.unequip_loot(0); }, true},
        {"set_loot_locked", none, [](SimAPI& s, SimCore&) { return s.set_loot_locked(0, true); },
         [](SimAPI& s, SimCore&) { return s.set_loot_locked(9, true); }, true},
        {"apply_equipment_set", worn_set,
         [](SimAPI& s, SimCore& c) { return s.apply_equipment_set(c.party[0].hero_id, 0); },
         [](SimAPI& s, SimCore& c) { return s.apply_equipment_set(c.party[0].hero_id, 1); }, true},
        {"save_equipment_set", none,
         [](SimAPI& s, SimCore& c) { return s.save_equipment_set(c.party[0].hero_id, 2); },
         [](SimAPI& s, SimCore& c) { return s.save_equipment_set(c.party[0].hero_id, 3); }, false, true},
        {"clear_equipment_set", worn_set,
         [](SimAPI& s, SimCore& c) { return s.clear_equipment_set(c.party[0].hero_id, 0); },
         [](SimAPI& s, SimCore& c) { return s.clear_equipment_set(c.party[0].hero_id, 0); }, false, true},
        {"reforge_loot", none, [](SimAPI& s, SimCore& c) { return s.reforge_loot(3, uid(c, 3)); },
         [](SimAPI& s, SimCore& c) { return s.reforge_loot(3, uid(c, 0)); }, true},
        {"insert_gem", none, [](SimAPI& s, SimCore& c) { return s.insert_gem(3, uid(c, 3), 0, "ruby"); },
         [](SimAPI& s, SimCore& c) { return s.insert_gem(3, uid(c, 3), 5, "ruby"); }, true},
        {"salvage_loot", none, [](SimAPI& s, SimCore& c) { return s.salvage_loot(0, uid(c, 0)); },
         [](SimAPI& s, SimCore& c) { return s.salvage_loot(0, uid(c, 3)); }, true},
        {"bind_market_item", none, [](SimAPI& s, SimCore&) { return s.bind_market_item("m1", market("m1")); },
         [](SimAPI& s, SimCore&) { return s.bind_market_item("m2", market("m3")); }, true},
        {"store_loot", none, [](SimAPI& s, SimCore& c) { return s.store_loot(0, uid(c, 0)); },
         [](SimAPI& s, SimCore& c) { return s.store_loot(0, uid(c, 1)); }, true},
        {"store_all_loot", none, [](SimAPI& s, SimCore&) { return s.store_all_loot() == 4; },
         [](SimAPI& s, SimCore&) { return s.store_all_loot() != 0; }, true},
        {"take_from_stash", none, [](SimAPI& s, SimCore& c) { return s.take_from_stash(0, stash_uid(c)); },
         [](SimAPI& s, SimCore& c) { return s.take_from_stash(0, uid(c, 0)); }, true},
        {"take_all_from_stash", none, [](SimAPI& s, SimCore&) { return s.take_all_from_stash() == 1; },
         [](SimAPI& s, SimCore&) { return s.take_all_from_stash() != 0; }, true},
        {"sell_from_stash", none, [](SimAPI& s, SimCore& c) { return s.sell_from_stash(0, stash_uid(c)); },
         [](SimAPI& s, SimCore& c) { return s.sell_from_stash(0, uid(c, 0)); }, true},
        {"salvage_from_stash", none, [](SimAPI& s, SimCore& c) { return s.salvage_from_stash(0, stash_uid(c)); },
         [](SimAPI& s, SimCore& c) { return s.salvage_from_stash(1, stash_uid(c)); }, true},
        {"convert_loot", none, [](SimAPI& s, SimCore& c) { return s.convert_loot(0, uid(c, 0), "guard"); },
         [](SimAPI& s, SimCore& c) { return s.convert_loot(1, uid(c, 1), "blade"); }, true},
        {"engrave_loot", none, [](SimAPI& s, SimCore& c) { return s.engrave_loot(3, uid(c, 3), "fortune"); },
         [](SimAPI& s, SimCore& c) { return s.engrave_loot(3, uid(c, 3), "nothing"); }, true},
        {"inscribe_loot", none, [](SimAPI& s, SimCore& c) { return s.inscribe_loot(3, uid(c, 3), "hawk_eye"); },
         [](SimAPI& s, SimCore& c) { return s.inscribe_loot(0, uid(c, 0), "hawk_eye"); }, true},
        {"synthesize_loot", none, [](SimAPI& s, SimCore&) { return s.synthesize_loot({0, 1, 2}, "blade", 0); },
         [](SimAPI& s, SimCore&) { return s.synthesize_loot({0, 1, 1}, "blade", 0); }, true},
        {"synthesize_all_loot", none, [](SimAPI& s, SimCore&) { return s.synthesize_all_loot("blade", 0) == 1; },
         [](SimAPI& s, SimCore&) { return s.synthesize_all_loot("blade", 0) != 0; }, true},
        {"buy_back_loot", [](SimCore& c) { c.verkaufe_loot(0); },
         [](SimAPI& s, SimCore&) { return s.buy_back_loot(0); },
         [](SimAPI& s, SimCore&) { return s.buy_back_loot(0); }, true},
        // These change items without loot_changed: the windows refresh on gold_changed.
        {"forge_loot", none, [](SimAPI& s, SimCore&) { return s.forge_loot(0, 0); },
         [](SimAPI& s, SimCore&) { return s.forge_loot(1, 1); }, false},
        {"sell_loot", none, [](SimAPI& s, SimCore&) { return s.sell_loot(0); },
         [](SimAPI& s, SimCore&) { return s.sell_loot(7); }, false},
        {"sell_loot_many", none, [](SimAPI& s, SimCore&) { return s.sell_loot_many({0, 1}) == 80; },
         [](SimAPI& s, SimCore&) { return s.sell_loot_many({7, 8}) != 0; }, false},
        {"buy_gem", none, [](SimAPI& s, SimCore&) { return s.buy_gem("ruby"); },
         [](SimAPI& s, SimCore&) { return s.buy_gem("nothing"); }, false},
    };
    for (const SignalCase& k : cases) {
        SCOPED_TRACE(k.name);
        spine_test::Rig rig(spine_test::packaged_data());
        auto sim = rig.sim();
        sim->start();
        sim->debug_reset(7);
        SimCore& c = qv::sim::CoreDoor::live(*sim);
        workshop_state(c);
        // The setup calls the core directly and runs before the counters are connected, so nothing
        // it does is counted or mistaken for the command's own log entry.
        k.setup(c);
        int loot = 0;
        int sets = 0;
        sim->loot_changed.connect([&] { ++loot; });
        sim->equipment_sets_changed.connect([&] { ++sets; });

        const std::size_t log_before = c.input_log.size();
        EXPECT_TRUE(k.good(*sim, c));
        EXPECT_EQ(loot, k.loot_signal ? 1 : 0);
        EXPECT_EQ(sets, k.sets_signal ? 1 : 0);
        EXPECT_EQ(c.input_log.size(), log_before + 1);

        // Both counters start again at 0, and the hash is taken only now, so that the refusal is
        // judged apart from the success before it.
        loot = sets = 0;
        const std::string before = state_hash(c);
        EXPECT_FALSE(k.bad(*sim, c));
        EXPECT_EQ(loot, 0);
        EXPECT_EQ(sets, 0);
        // The hash is equal although the refused command is added to the log, so the input log is
        // no part of what state_hash covers.
        EXPECT_EQ(state_hash(c), before);
        EXPECT_EQ(c.input_log.size(), log_before + 2);  // refused commands are logged too
    }
}

// ---- Refusal reasons -----------------------------------------------------------------------------

struct ReasonCase {
    const char* name;
    std::function<void(SimCore&)> setup;  // after workshop_state
    std::function<std::string(const SimAPI&, SimCore&)> query;
    std::function<bool(SimAPI&, SimCore&, std::string*)> command;
};

// Each query is asked with the arguments its command gets, on the same state just before it, so
// that the two texts can be compared directly.
TEST(LootFacade, ARefusedCommandHandsBackTheReasonItsQueryGives) {
    auto none = [](SimCore&) {};
    auto locked = [](SimCore& c) { c.loot[3].locked = true; };
    auto no_money = [](SimCore& c) {
        c.gold = 0;
        c.tamahagane = 0;
    };
    const ReasonCase cases[] = {
        {"reforge protected", locked, [](const SimAPI& s, SimCore&) { return s.reforge_block_reason(3); },
         [](SimAPI& s, SimCore& c, std::string* r) { return s.reforge_loot(3, uid(c, 3), r); }},
        {"reforge without gold", no_money, [](const SimAPI& s, SimCore&) { return s.reforge_block_reason(3); },
         [](SimAPI& s, SimCore& c, std::string* r) { return s.reforge_loot(3, uid(c, 3), r); }},
        {"store protected", locked, [](const SimAPI& s, SimCore&) { return s.store_block_reason(3); },
         [](SimAPI& s, SimCore& c, std::string* r) { return s.store_loot(3, uid(c, 3), r); }},
        {"convert to the same kind", none,
         [](const SimAPI& s, SimCore&) { return s.convert_block_reason(0, "blade"); },
         [](SimAPI& s, SimCore& c, std::string* r) { return s.convert_loot(0, uid(c, 0), "blade", r); }},
        {"convert without tamahagane", no_money,
         [](const SimAPI& s, SimCore&) { return s.convert_block_reason(0, "guard"); },
         [](SimAPI& s, SimCore& c, std::string* r) { return s.convert_loot(0, uid(c, 0), "guard", r); }},
        {"engrave an unknown engraving", none,
         [](const SimAPI& s, SimCore&) { return s.engraving_block_reason(3, "nothing"); },
         [](SimAPI& s, SimCore& c, std::string* r) { return s.engrave_loot(3, uid(c, 3), "nothing", r); }},
        {"inscribe a worn piece", none,
         [](const SimAPI& s, SimCore&) { return s.inscription_block_reason(0, "hawk_eye"); },
         [](SimAPI& s, SimCore& c, std::string* r) { return s.inscribe_loot(0, uid(c, 0), "hawk_eye", r); }},
        {"gem in a missing socket", none,
         [](const SimAPI& s, SimCore& c) { return s.insert_gem_reason(3, uid(c, 3), 5, "ruby"); },
         [](SimAPI& s, SimCore& c, std::string* r) { return s.insert_gem(3, uid(c, 3), 5, "ruby", r); }},
    };
    for (const ReasonCase& k : cases) {
        SCOPED_TRACE(k.name);
        spine_test::Rig rig(spine_test::packaged_data());
        auto sim = rig.sim();
        sim->start();
        sim->debug_reset(7);
        SimCore& c = qv::sim::CoreDoor::live(*sim);
        workshop_state(c);
        k.setup(c);
        const std::string expected = k.query(*sim, c);
        // An empty text means allowed. Stopping here keeps a row whose setup no longer blocks
        // anything from comparing two empty texts.
        ASSERT_FALSE(expected.empty());
        const std::string before = state_hash(c);
        // Filled in advance so that a command which never writes the reason is noticed.
        std::string reason = "stale";
        EXPECT_FALSE(k.command(*sim, c, &reason));
        EXPECT_EQ(reason, expected);
        EXPECT_EQ(state_hash(c), before);
        EXPECT_FALSE(k.command(*sim, c, nullptr));  // the reason is optional
    }
}

TEST(LootFacade, AStalePieceIsRefusedAsAnInvalidItemAndASuccessLeavesNoReason) {
    spine_test::Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    SimCore& c = qv::sim::CoreDoor::live(*sim);
    workshop_state(c);
    std::string reason;
    // Index 3 is allowed, but the window still holds the uid of piece 0.
    ASSERT_EQ(sim->reforge_block_reason(3), "");
    EXPECT_FALSE(sim->reforge_loot(3, uid(c, 0), &reason));
    EXPECT_EQ(reason, "invalid item");
    EXPECT_FALSE(sim->store_loot(0, uid(c, 1), &reason));
    EXPECT_EQ(reason, "invalid item");
    // The reason still holds the text of the last refusal, so the empty string shows that success
    // overwrites it.
    EXPECT_TRUE(sim->reforge_loot(3, uid(c, 3), &reason));
    EXPECT_EQ(reason, "");
    // The reforge has just left the reason empty; without a new marker the next check would pass
    // even if convert_loot wrote nothing.
    reason = "stale";
    EXPECT_TRUE(sim->convert_loot(0, uid(c, 0), "guard", &reason));
    EXPECT_EQ(reason, "");
}

// A command issued while another command's signal is being handled has to wait. It returns false
// at once and empties the reason, although it has not been applied yet, so false with an empty
// reason means undecided, not refused.
TEST(LootFacade, AHeldBackCommandGivesNoReasonYet) {
    spine_test::Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    SimCore& c = qv::sim::CoreDoor::live(*sim);
    workshop_state(c);
    // Locking the guard makes the reforge one that its rules refuse, so an early check would have
    // left a text in reason.
    c.loot[3].locked = true;
    std::string reason = "stale";
    // Starts as true, so false afterwards proves that the handler ran.
    bool inner = true;
    // Issued from a handler of another command's signal: held back, applied after.
    const auto id = sim->loot_changed.connect([&] {
        // The marker limits this to one call: the first reforge_loot empties the reason, and a
        // later loot_changed finds it no longer equal to stale.
        if (reason == "stale") inner = sim->reforge_loot(3, uid(c, 3), &reason);
    });
    ASSERT_TRUE(sim->set_loot_locked(0, true));
    sim->loot_changed.disconnect(id);
    EXPECT_FALSE(inner);
    EXPECT_EQ(reason, "");
}

TEST(LootFacade, StashAndBuyBackViewsCarryTheirOwnIndexAndPrice) {
    spine_test::Rig rig(spine_test::packaged_data());
    auto sim = rig.sim();
    sim->start();
    sim->debug_reset(7);
    SimCore& c = qv::sim::CoreDoor::live(*sim);
    workshop_state(c);
    c.league = 1;
    c.stash[0].engraving = "wisdom";
    // One known gem and one the catalogue lacks, on a piece with one socket. The view must list
    // only jade.
    c.stash[0].gems = std::vector<std::string>{"jade", "nothing"};
    c.stash[0].server_item_id = "srv";

    const std::vector<StashView> stash = sim->stash();
    ASSERT_EQ(stash.size(), 1u);
    EXPECT_EQ(stash[0].index, 0);
    EXPECT_EQ(stash[0].uid, c.stash[0].uid);
    EXPECT_EQ(stash[0].name, "Fine");
    EXPECT_EQ(stash[0].wert, 160);  // 40 × 2 grades × league index 1 + 1
    EXPECT_EQ(stash[0].sockets, 1);
    EXPECT_EQ(stash[0].gems, std::vector<std::string>{"jade"});
    EXPECT_EQ(stash[0].engraving, "wisdom");
    EXPECT_EQ(stash[0].server_item_id, "srv");
    EXPECT_TRUE(stash[0].bound);
    EXPECT_FALSE(stash[0].tradable);

    // The higher index is sold first, so that index 0 still names a blade for the second sale.
    ASSERT_TRUE(sim->sell_loot(3));  // the Ancient guard: 40 × 4 × 2
    ASSERT_TRUE(sim->sell_loot(0));
    const std::vector<BuyBackView> sold = sim->sold_loot();
    ASSERT_EQ(sold.size(), 2u);
    // The view runs from the newest sale to the oldest, while index keeps the position in the
    // core's list. A window must send index, not the row: buying back row 0 here means index 1.
    EXPECT_EQ(sold[0].index, 1);
    EXPECT_EQ(sold[0].art, "blade");
    EXPECT_EQ(sold[0].price, 80);
    EXPECT_EQ(sold[1].index, 0);
    EXPECT_EQ(sold[1].name, "Ancient");
    EXPECT_EQ(sold[1].price, 320);
    EXPECT_DOUBLE_EQ(sold[1].bonus, 0.32);
}

// ---- Packaged item data ------------------------------------------------------------------------------

// The value at a slash path of the balance data, nullptr when absent.
const Json* balance_at(const SimCore& c, const std::string& path) {
    const Json* at = &c.d.balance();
    std::size_t from = 0;
    while (at != nullptr && from <= path.size()) {
        // For the last key find returns npos, which min turns into the path's length. from then
        // becomes length + 1 and ends the loop.
        const std::size_t to = std::min(path.find('/', from), path.size());
        const std::string key = path.substr(from, to - from);
        // A missing key or a value that is no object yields nullptr, and the loop condition stops
        // before it is dereferenced. A list can therefore only be the last step of a path.
        at = at->is_object() && at->contains(key) ? &(*at)[key] : nullptr;
        from = to + 1;
    }
    return at;
}

// Every item section that the rules read leniently (an absent one reads as
// empty and quietly switches a rule off) is set in the packaged data, with a
// per-grade entry for every grade.
TEST(LootData, ThePackagedBalanceSetsEveryItemSection) {
    Game g;
    const SimCore& c = g.c;
    const int64_t grades = c._grade_count();
    ASSERT_EQ(grades, 4);
    for (const char* path : {"affixes/per_grade", "sockets/per_grade", "salvage/shards_per_grade"}) {
        const Json* list = balance_at(c, std::string("inventory/") + path);
        ASSERT_NE(list, nullptr) << path;
        ASSERT_TRUE(list->is_array()) << path;
        EXPECT_EQ(static_cast<int64_t>(list->size()), grades) << path;
    }
    EXPECT_EQ(c._affix_pool().size(), 4u);
    EXPECT_EQ(c.gem_catalog().size(), 4u);
    EXPECT_EQ(c.engraving_catalog().size(), 4u);
    EXPECT_EQ(c.inscription_catalog().size(), 3u);
    const Json* gem_drop = balance_at(c, "inventory/sockets/gem_drop");
    ASSERT_NE(gem_drop, nullptr);
    for (const char* key : {"chance", "amount", "weights"}) EXPECT_TRUE(gem_drop->contains(key)) << key;
    // The top grade is the one that takes inscriptions, and it has sockets.
    LootItem top;
    // Grades count from 0, so the highest is grades - 1 = 3. No other field is set, so the two
    // answers below rest on the grade alone.
    top.grad = grades - 1;
    EXPECT_TRUE(c._ist_uralt(top));
    EXPECT_GT(c.sockel_anzahl(top), 0);
}

// ---- Query and command agree ----------------------------------------------------------------------

// A seeded item state: a few pieces in inventory and stash with random
// kinds, grades, wearers, locks, gems, engravings and inscriptions, gold and
// Tamahagane around the prices, and gem stocks near their cap.
void random_items(Game& g, Rng& r) {
    SimCore& c = g.c;
    c.loot.clear();
    c.stash.clear();
    c.sold_loot.clear();
    c.equipment_sets.clear();
    // The last entry of each list is an id the catalogue does not hold, so that the rules also
    // meet pieces whose gem or marking no longer exists.
    const char* gem_ids[] = {"ruby", "jade", "topaz", "pearl", "nothing"};
    const char* engravings[] = {"prosperity", "fortune", "wisdom", "gone"};
    const char* inscriptions[] = {"thunder_seal", "hawk_eye", "smith_mark", "gone"};
    auto fill = [&](LootItem& p, bool in_inventory) {
        if (r.pick(3) == 0) {
            std::vector<std::string> gems;
            // Zero to two gems, drawn without regard to the number of sockets. Zero still sets
            // p.gems, to an empty list.
            for (uint32_t n = r.pick(3); n > 0; --n) gems.emplace_back(gem_ids[r.pick(5)]);
            p.gems = gems;
        }
        if (r.pick(3) == 0) p.engraving = engravings[r.pick(4)];
        if (r.pick(3) == 0) p.inscription = inscriptions[r.pick(4)];
        if (!in_inventory) return;
        p.locked = r.pick(4) == 0;
        if (r.pick(3) == 0) {
            const std::string& hero = g.id(r.pick(3));
            // p is the last element of c.loot, because fill runs right after g.add, and end() - 1
            // leaves it out. The rest is searched for a piece of the same kind on this hero.
            const bool free_kind = std::none_of(c.loot.begin(), c.loot.end() - 1, [&](const LootItem& o) {
                return o.held == hero && o.art == p.art;
            });
            // Keeps the rule of one piece per kind and hero, without which save_equipment_set
            // would refuse the state.
            if (free_kind) p.held = hero;
        }
    };
    for (uint32_t n = r.pick(7); n > 0; --n) fill(g.add(std::string(SimCore::ARTEN[r.pick(3)]), r.pick(4)), true);
    for (uint32_t n = r.pick(4); n > 0; --n) fill(g.stash(std::string(SimCore::ARTEN[r.pick(3)]), r.pick(4)), false);
    const int64_t golds[] = {0, 150, 450, 800, 1'200, 5'000, 100'000};
    const int64_t tamas[] = {0, 3, 9, 12, 40, 999'999'990};
    const int64_t stocks[] = {0, 1, 998, 999};
    c.gold = golds[r.pick(7)];
    c.tamahagane = tamas[r.pick(6)];
    for (const char* gem : {"ruby", "jade", "topaz", "pearl"}) c.gems[gem] = stocks[r.pick(4)];
    c.league = r.pick(3);
    // Comes last, because the set records what hero 0 is wearing at this moment.
    if (!c.loot.empty() && r.pick(2) == 0) c.save_equipment_set(g.id(0), 0);
}

TEST(LootPairs, EveryQueryAgreesWithItsCommandAndARefusalChangesNothing) {
    Game g(31);
    Rng r;
    // A fixed seed makes the run repeatable, and the round number in the failure messages tells
    // which state to look at.
    r.seed(606);
    const char* kinds[] = {"blade", "guard", "ki", "sword"};
    const char* engravings[] = {"prosperity", "fortune", "wisdom", "gone"};
    const char* inscriptions[] = {"thunder_seal", "hawk_eye", "smith_mark", "gone"};
    const char* gem_ids[] = {"ruby", "jade", "topaz", "pearl", "nothing"};
    int allowed = 0;
    int refused = 0;

    for (int round = 0; round < 400; ++round) {
        random_items(g, r);
        SimCore& c = g.c;
        const int64_t n = static_cast<int64_t>(c.loot.size());
        // With n pieces, i lies between -1 and n. For n = 4 the draw gives 0 to 4, where 4 is just
        // past the end, and about one round in eight moves it down by one, so a draw of 0 becomes
        // -1.
        const int64_t i = static_cast<int64_t>(r.pick(static_cast<uint32_t>(n + 1))) - (r.pick(8) == 0 ? 1 : 0);
        const int64_t s = static_cast<int64_t>(r.pick(static_cast<uint32_t>(c.stash.size() + 1)));
        // The uid a window would send: the piece's own, now and then another one.
        std::string expected = c._in_range(c.loot, i) ? c.loot[static_cast<std::size_t>(i)].uid : "1";
        // This uid lies beyond those handed out so far, so it matches no piece.
        if (r.pick(10) == 0) expected = std::to_string(c.next_loot_uid + 5);
        const std::string stash_expected = c._in_range(c.stash, s) ? c.stash[static_cast<std::size_t>(s)].uid : "1";
        // Queries that take only an index cannot notice a wrong uid, so the cases below combine
        // them with uid_ok.
        const bool uid_ok = c._in_range(c.loot, i) && expected == c.loot[static_cast<std::size_t>(i)].uid;
        const std::string hero = r.pick(6) == 0 ? std::string("nobody") : g.id(r.pick(3));

        // The query's answer, then the command as a window would issue it.
        std::string op;
        bool may = false;
        StateJson args;
        // pick(13) gives 0 to 12; 12 has no case of its own and ends in default.
        switch (r.pick(13)) {
            case 0:
                op = "reforge_loot";
                may = uid_ok && c.reforge_grund(i).empty();
                args = {i, expected};
                break;
            case 1: {
                op = "insert_gem";
                const int64_t socket = static_cast<int64_t>(r.pick(4)) - 1;
                const std::string gem = gem_ids[r.pick(5)];
                // stein_grund is given the uid itself, so uid_ok is not needed here.
                may = c.stein_grund(i, expected, socket, gem).empty();
                args = {i, expected, socket, gem};
                break;
            }
            case 2: {
                op = "salvage_loot";
                const auto preview = c.zerlege_vorschau(i);
                // The preview is optional: the && stops before reason is read when there is none.
                may = uid_ok && preview && preview->reason.empty();
                args = {i, expected};
                break;
            }
            case 3:
                op = "store_loot";
                may = uid_ok && c.einlager_grund(i).empty();
                args = {i, expected};
                break;
            case 4: {
                op = "convert_loot";
                const std::string kind = kinds[r.pick(4)];
                may = uid_ok && c.wandel_grund(i, kind).empty();
                args = {i, expected, kind};
                break;
            }
            case 5: {
                op = "engrave_loot";
                const std::string id = engravings[r.pick(4)];
                may = uid_ok && c.gravur_grund(i, id).empty();
                args = {i, expected, id};
                break;
            }
            case 6: {
                op = "inscribe_loot";
                const std::string id = inscriptions[r.pick(4)];
                may = uid_ok && c.inschrift_grund(i, id).empty();
                args = {i, expected, id};
                break;
            }
            case 7:
                op = "equip_loot";
                // Equipping names the piece by index alone, so no uid enters the answer.
                may = c._equip_grund(i, hero).empty();
                args = {i, hero};
                break;
            case 8: {
                op = "forge_loot";
                const auto offer = c.schmiede_angebot(i);
                const int64_t grade = c._in_range(c.loot, i) ? c.loot[static_cast<std::size_t>(i)].grad : 0;
                may = offer && offer->unlocked && c.gold >= offer->preis;
                args = {i, grade};
                break;
            }
            case 9: {
                op = "synthesize_loot";
                const auto offer = c.synthese_angebot(i);
                std::vector<const LootItem*> pieces;
                if (offer) {
                    for (int64_t k : offer->indices) pieces.push_back(&c.loot[static_cast<std::size_t>(k)]);
                }
                // One synthesis needs three pieces, and it is also ruled out when
                // _steine_ueberlauf reports an overflow for the pieces on offer.
                may = offer && offer->count >= 3 && !c._steine_ueberlauf(pieces);
                // Without an offer the command names one index three times, which has to be
                // refused, since a piece may be used only once.
                args = offer ? StateJson{offer->indices, offer->art, offer->grad} : StateJson{{i, i, i}, "blade", 0};
                break;
            }
            case 10:
                op = "salvage_from_stash";
                // For an index in range stash_expected is the right uid, so only the range and
                // lager_zerlegen_voll decide.
                may = c._in_range(c.stash, s) && !c.lager_zerlegen_voll(s);
                args = {s, stash_expected};
                break;
            case 11:
                op = "apply_equipment_set";
                // Hero 0 and slot 0 are the pair that random_items may have saved; in the other
                // rounds the slot is empty and the command must be refused.
                may = c.equipment_set_offer(g.id(0), 0).ok;
                args = {g.id(0), 0};
                break;
            default:
                op = "bind_market_item";
                may = c.can_bind_market_item();
                // The round number makes the id new each time, so a piece bound in an earlier
                // round cannot cause the refusal.
                args = {"srv-" + std::to_string(round), market("srv-" + std::to_string(round))};
                break;
        }
        const std::string before = state_hash(c);
        const bool did = g.cmd(op, args);
        EXPECT_EQ(did, may) << op << " " << args.dump() << " round " << round;
        if (!did) {
            EXPECT_EQ(state_hash(c), before) << op << " " << args.dump() << " round " << round;
        }
        (did ? allowed : refused) += 1;
    }
    // The seeded states reach both answers often.
    EXPECT_GT(allowed, 60);
    // Of the 400 rounds more than 60 must fall on each side; otherwise the agreement could hold
    // merely because almost everything was refused or allowed.
    EXPECT_GT(refused, 60);
}

}  // namespace
}  // namespace qv::sim
