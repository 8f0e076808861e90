// Every method of the port through LiveSimPort over the real mid-game: each
// view equals the facade call it forwards to (the typed records by their
// JSON mapping, so a field the record lacks shows), and each command, issued
// through the port on one game and straight on its twin, answers the same and
// leaves the same state hash.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/midgame_game.h"
#include "sim/sim_hash.h"

namespace qv::view {
namespace {

// Both games are built from the same argument, so they start alike and stay comparable only while
// every step taken on one is also taken on the other. Code that changes just one twin breaks every
// later hash comparison.
struct Twins {
    fixtures::MidgameGame a{20'000'000};  // through the port
    fixtures::MidgameGame b{20'000'000};  // straight
    // Heroes recruited on both until one waits on the bench.
    Twins() {
        // Each round recruits on both games before looking at either answer: inside one ||
        // expression, a refusal by the first would skip the second and the twins would drift
        // apart. The bench is read on the first twin only. After six rounds or a refusal the loop
        // gives up silently, which is why the tests assert afterwards that a benched hero was
        // found.
        for (int i = 0; i < 6 && !has_bench(*a.sim); ++i) {
            const bool ra = a.sim->recruit_next_hero(), rb = b.sim->recruit_next_hero();
            if (!ra || !rb) break;
        }
    }
    static bool has_bench(sim::Sim& s) {
        // A negative slot marks a recipient outside the party, the same test that Ids uses to pick
        // its benched hero.
        for (const auto& h : s.equipment_recipients())
            if (h.slot < 0) return true;
        return false;
    }
    // Port and facade here belong to the same game, the first twin. The view test therefore
    // compares two ways into one state, and the second twin matters only to the command test.
    SimPort& port() { return *a.port; }
    sim::Sim& sim() { return *a.sim; }
};

// Gives typed records and the facade's JSON a common form. Where only the port's side is wrapped,
// the facade already answers in JSON, and the record's mapping has to reproduce it key for key.
sim::StateJson as_json(const auto& record) { return sim::StateJson(record); }

// The ids a walk needs, read from the game itself.
struct Ids {
    // An empty bench or loose_uid, like a loose of -1, means that the game had no such hero or
    // piece.
    std::string hero, cls, bench, loose_uid, node, branch, gem, dojo, slot_id, preset_hero;
    int64_t loose = -1;
    // Expects a game well under way: the first party member and the first entry of each catalogue
    // are taken without asking whether there is one. The bench and the loose piece may be missing,
    // and the tests check those two themselves.
    explicit Ids(sim::Sim& s) {
        const auto party = s.party();
        hero = party.front().hero_id;
        cls = party.front().class_id;
        // There is no break, so with several benched heroes the last one listed is kept.
        for (const auto& h : s.equipment_recipients())
            if (h.slot < 0) bench = h.hero_id;
        // The opposite choice to the bench: the check for a negative loose keeps the first piece
        // that is neither held nor locked. Index and uid are set in one statement so that they
        // describe the same piece, as store_refusal and store_loot take both.
        for (const auto& l : s.loot())
            if (l.held.empty() && !l.locked && loose < 0) loose = l.index, loose_uid = l.uid;
        // The key is copied into the string before the statement ends, so the id does not depend
        // on how long the returned tree lives.
        node = s.mastery()["nodes"].begin().key();
        branch = s.elements(hero)["branches"].begin().key();
        gem = s.gem_catalog().begin().key();
        dojo = s.dojo().begin()->first;
        slot_id = s.equipment().begin()->first;
    }
};

// No command is issued between the two sides of a comparison, so a difference comes from the
// forwarding and not from a game that has moved on.
TEST(PortWalk, EveryViewEqualsTheFacadeCall) {
    Twins t;
    SimPort& p = t.port();
    sim::Sim& s = t.sim();
    const Ids id(s);
    // Without these two finds, the checks below would run with an empty hero id and index -1 and
    // prove little, so the test stops here.
    ASSERT_FALSE(id.bench.empty());
    ASSERT_GE(id.loose, 0);

    // battle view
    EXPECT_EQ(p.party(), s.party());
    EXPECT_EQ(p.foes(), s.foes());
    EXPECT_EQ(p.world(), s.world());
    EXPECT_EQ(p.economy(), s.economy());
    EXPECT_EQ(p.equipment(), s.equipment());
    EXPECT_EQ(p.focus_slot(), s.focus_slot());
    EXPECT_EQ(p.is_paused(), s.is_paused());
    EXPECT_EQ(p.marching(), s.marching());
    EXPECT_EQ(p.offline_anteil(), s.offline_anteil());
    EXPECT_EQ(p.sprint_multiplier(), s.sprint_multiplier());
    EXPECT_EQ(p.clan_seed(), s.clan_seed());
    // A class without the "ranged" key counts as not ranged. The next two lines pin one true and
    // one false answer, so a port that returned a constant would fail.
    EXPECT_EQ(p.class_ranged(id.cls), s.hero_class(id.cls).value("ranged", false));
    EXPECT_TRUE(p.class_ranged("bogen"));
    EXPECT_FALSE(p.class_ranged("no_such_class"));
    // Compares addresses, not contents: the port must hand out the game's own signal object, not a
    // copy. The cast turns the game pointer into a pointer to its signal base, so both sides have
    // the same type.
    EXPECT_EQ(&p.sim_signals(), static_cast<sim::SimSignals*>(&s));
    EXPECT_EQ(p.unseen_loot(), s.unseen_loot());

    // HUD and windows
    EXPECT_EQ(p.last_offline_report(), s.last_offline_report());
    EXPECT_EQ(p.starter_selection_pending(), s.starter_selection_pending());
    EXPECT_EQ(p.loot_grade_names(), s.loot_grade_names());
    // With no goal left the id is empty, and the two lookups below are still compared with each
    // other.
    const std::string achievement = s.next_goals(1).empty() ? "" : s.next_goals(1).front().id;
    EXPECT_EQ(p.achievement(achievement), s.achievement(achievement));
    // Both sides get the achievement from the facade, so a fault in the port's achievement()
    // cannot show up here as one in reward_of().
    EXPECT_EQ(p.reward_of(s.achievement(achievement)), s.reward_of(s.achievement(achievement)));
    EXPECT_EQ(p.equipment_recipients(), s.equipment_recipients());
    EXPECT_EQ(p.next_recruit(), s.next_recruit());
    EXPECT_EQ(p.next_goals(3), s.next_goals(3));
    EXPECT_EQ(p.chronicle(), s.chronicle());
    EXPECT_EQ(p.card_bonus("blade"), s.card_bonus("blade"));
    EXPECT_EQ(p.heal_focus_cost(), s.heal_focus_cost());
    EXPECT_EQ(p.in_danger(), s.in_danger());

    // hero windows
    EXPECT_EQ(p.roster(), s.roster());
    EXPECT_EQ(p.dojo(), s.dojo());
    EXPECT_EQ(as_json(p.loot()), as_json(s.loot()));
    EXPECT_EQ(p.hero_details(id.hero), s.hero_details(id.hero));
    EXPECT_EQ(p.hero_details("nobody"), std::nullopt);
    EXPECT_EQ(p.hero_class(id.cls), s.hero_class(id.cls));
    EXPECT_EQ(as_json(p.power_attack_info(id.hero, id.cls)), s.power_attack_info(id.hero, id.cls));
    EXPECT_EQ(p.formation_presets(), s.formation_presets());
    EXPECT_EQ(p.can_apply_formation(0), s.can_apply_formation(0));
    EXPECT_EQ(p.synergy_classes(), s.synergy_classes());
    EXPECT_EQ(p.synergy_mult(), s.synergy_mult());
    EXPECT_EQ(p.synergy_damage(), s.synergy_damage());

    // hero details, hero panel and element tree
    EXPECT_EQ(p.hero_crit_chance(id.hero), s.hero_crit_chance(id.hero));
    // An empty table would let the loop below pass without comparing anything. The size check
    // after it also keeps the index within both lists.
    ASSERT_FALSE(s.hero_titles().empty());
    ASSERT_EQ(p.hero_titles().size(), s.hero_titles().size());
    for (size_t i = 0; i < s.hero_titles().size(); ++i) {
        // The port gives each title as a pair, the minimum level first and the title second, so
        // the fields are matched by hand.
        EXPECT_EQ(p.hero_titles()[i].first, s.hero_titles()[i].min_level);
        EXPECT_EQ(p.hero_titles()[i].second, s.hero_titles()[i].title);
    }
    EXPECT_EQ(as_json(p.hero_engraving_bonuses(id.hero)), as_json(s.hero_engraving_bonuses(id.hero)));
    // Three cases: a hero in the party, one on the bench and an id that belongs to nobody.
    for (const std::string& h : {id.hero, id.bench, std::string("nobody")})
        EXPECT_EQ(as_json(p.elements(h)), s.elements(h)) << h;
    EXPECT_EQ(p.element_reset_cost(id.hero), s.element_reset_cost(id.hero));
    ASSERT_FALSE(s.element_synergies().empty());
    EXPECT_EQ(as_json(p.element_synergies()), s.element_synergies());
    EXPECT_EQ(p.training_fighters(), s.training_fighters());
    ASSERT_FALSE(s.gem_catalog().empty());
    EXPECT_EQ(as_json(p.gem_catalog()), s.gem_catalog());
    EXPECT_EQ(p.gem_stock(), s.gem_stock());
    EXPECT_EQ(p.store_refusal(id.loose, id.loose_uid), s.store_refusal(id.loose, id.loose_uid));
    // The same index with a uid that does not belong to the piece: the port has to pass the uid on
    // as well, not just the index.
    EXPECT_EQ(p.store_refusal(id.loose, "other"), s.store_refusal(id.loose, "other"));

    // starter heroes: the definitions the facade lists, with their class's name
    const auto starters = p.starter_heroes();
    ASSERT_EQ(starters.size(), s.starter_heroes().size());
    for (size_t i = 0; i < starters.size(); ++i) {
        // The facade lists pointers to JSON definitions. A key missing there reads as an empty
        // string, and the port's record must then be empty in that field too.
        const sim::Json& def = *s.starter_heroes()[i];
        EXPECT_EQ(starters[i].id, def.value("id", std::string()));
        EXPECT_EQ(starters[i].name, def.value("name", std::string()));
        EXPECT_EQ(starters[i].class_id, def.value("class", std::string()));
        // The definition holds only the class id, so the expected name comes from a second lookup
        // by that id.
        EXPECT_EQ(starters[i].class_name, s.hero_class(starters[i].class_id).value("name", std::string()));
        EXPECT_EQ(starters[i].flavour, def.value("flavour", std::string()));
    }

    // skills and training, mastery
    for (const char* path : {"attack", "health", "speed", "ability", "nowhere"})
        EXPECT_EQ(p.fighter_upgrade_offer(id.hero, path), s.fighter_upgrade_offer(id.hero, path)) << path;
    for (const char* kind : {"blade", "guard", "ki", "nothing"}) {
        EXPECT_EQ(p.training_gate(id.hero, kind), s.training_gate(id.hero, kind)) << kind;
        EXPECT_EQ(p.hero_training_preview(id.hero, kind), s.hero_training_preview(id.hero, kind)) << kind;
    }
    const auto tiers = p.skill_tiers();
    ASSERT_FALSE(tiers.empty());
    EXPECT_EQ(as_json(tiers), s.skill_tiers());
    for (int64_t level : {0, 1, 10, 25, 999}) {
        const auto tier = p.skill_tier_for_level(level);
        // The two sides say "no tier" differently: the port with an empty optional, the facade
        // with an empty object. For level 0 the left side becomes {}, and the facade must return
        // {} as well.
        EXPECT_EQ(tier ? as_json(*tier) : sim::StateJson::object(), s.skill_tier_for_level(level)) << level;
    }
    EXPECT_FALSE(p.skill_tier_for_level(0).has_value());
    // Stops the test before the next line dereferences an optional that holds nothing.
    ASSERT_TRUE(p.skill_slots_info(id.hero).has_value());
    EXPECT_EQ(as_json(*p.skill_slots_info(id.hero)), s.skill_slots_info(id.hero));
    EXPECT_FALSE(p.skill_slots_info("nobody").has_value());
    EXPECT_EQ(p.skill_kind_name("iai"), s.skill_kind_name("iai"));
    EXPECT_EQ(as_json(p.mastery()), s.mastery());
}

// One command through the port on the first twin and straight on the second.
struct Command {
    // Both functions return JSON so that commands with different result types fit one list.
    // Commands without a result return an empty value on both sides, which leaves the state hash
    // as their only real check. The name just labels failures and may repeat.
    const char* name;
    std::function<sim::StateJson(SimPort&)> through_port;
    std::function<sim::StateJson(sim::Sim&)> straight;
};

// The rows run one after another on the same two games, each starting from the state the last one
// left. Once a row makes the twins differ, later rows can fail as well, so read the first failure
// first.
TEST(PortWalk, EveryCommandReachesTheGameAsTheFacadeCallDoes) {
    Twins t;
    // Read once from the first twin, before any command, and used for both. The unlock_hero row is
    // the exception: it asks each game for its next recruit at the moment it runs.
    const Ids id(*t.a.sim);
    ASSERT_FALSE(id.bench.empty());
    ASSERT_GE(id.loose, 0);
    const std::string h = id.hero, b = id.bench, uid = id.loose_uid;
    const int64_t loose = id.loose;
    // With no foe on the field the focus row uses slot 0 on both games.
    const int64_t foe = t.a.sim->foes().empty() ? 0 : t.a.sim->foes().front().slot;
    // The order matters. Pausing and locking are undone by the row after them, so the loose piece
    // is unlocked again before it is equipped, unequipped and stored. Formation 1 is saved before
    // the swap, applied after it and cleared last. Rows placed after a sale or a store must not
    // count on the old loot index. The functions capture the locals above by reference, so the
    // list must not outlive this test.
    const std::vector<Command> commands = {
        {"set_paused", [](SimPort& p) { p.set_paused(true); return sim::StateJson(); },
         [](sim::Sim& s) { s.set_paused(true); return sim::StateJson(); }},
        {"set_paused", [](SimPort& p) { p.set_paused(false); return sim::StateJson(); },
         [](sim::Sim& s) { s.set_paused(false); return sim::StateJson(); }},
        {"set_focus", [&](SimPort& p) { return sim::StateJson(p.set_focus(foe)); },
         [&](sim::Sim& s) { return sim::StateJson(s.set_focus(foe)); }},
        {"buy_equipment", [&](SimPort& p) { return sim::StateJson(p.buy_equipment(id.slot_id)); },
         [&](sim::Sim& s) { return sim::StateJson(s.buy_equipment(id.slot_id)); }},
        {"upgrade_dojo", [&](SimPort& p) { return sim::StateJson(p.upgrade_dojo(id.dojo)); },
         [&](sim::Sim& s) { return sim::StateJson(s.upgrade_dojo(id.dojo)); }},
        {"buy_fighter_upgrade", [&](SimPort& p) { return sim::StateJson(p.buy_fighter_upgrade(h, "attack")); },
         [&](sim::Sim& s) { return sim::StateJson(s.buy_fighter_upgrade(h, "attack")); }},
        {"take_card", [](SimPort& p) { return sim::StateJson(p.take_card(0, "blade")); },
         [](sim::Sim& s) { return sim::StateJson(s.take_card(0, "blade")); }},
        {"train_hero", [&](SimPort& p) { return sim::StateJson(p.train_hero(h, "guard")); },
         [&](sim::Sim& s) { return sim::StateJson(s.train_hero(h, "guard")); }},
        {"raise_mastery", [&](SimPort& p) { return sim::StateJson(p.raise_mastery(id.node)); },
         [&](sim::Sim& s) { return sim::StateJson(s.raise_mastery(id.node)); }},
        {"raise_element", [&](SimPort& p) { return sim::StateJson(p.raise_element(h, id.branch)); },
         [&](sim::Sim& s) { return sim::StateJson(s.raise_element(h, id.branch)); }},
        {"reset_elements", [&](SimPort& p) { return sim::StateJson(p.reset_elements(h)); },
         [&](sim::Sim& s) { return sim::StateJson(s.reset_elements(h)); }},
        {"set_skill_slot", [&](SimPort& p) { return as_json(p.set_skill_slot(h, 2, "")); },
         [&](sim::Sim& s) { return s.set_skill_slot(h, 2, ""); }},
        {"set_skill_slot", [&](SimPort& p) { return as_json(p.set_skill_slot(h, 0, "")); },
         [&](sim::Sim& s) { return s.set_skill_slot(h, 0, ""); }},
        {"set_loot_locked", [&](SimPort& p) { return sim::StateJson(p.set_loot_locked(loose, true)); },
         [&](sim::Sim& s) { return sim::StateJson(s.set_loot_locked(loose, true)); }},
        {"set_loot_locked", [&](SimPort& p) { return sim::StateJson(p.set_loot_locked(loose, false)); },
         [&](sim::Sim& s) { return sim::StateJson(s.set_loot_locked(loose, false)); }},
        {"equip_loot", [&](SimPort& p) { return sim::StateJson(p.equip_loot(loose, h)); },
         [&](sim::Sim& s) { return sim::StateJson(s.equip_loot(loose, h)); }},
        {"unequip_loot", [&](SimPort& p) { return sim::StateJson(p.unequip_loot(loose)); },
         [&](sim::Sim& s) { return sim::StateJson(s.unequip_loot(loose)); }},
        {"store_loot", [&](SimPort& p) { return sim::StateJson(p.store_loot(loose, uid)); },
         [&](sim::Sim& s) { return sim::StateJson(s.store_loot(loose, uid)); }},
        {"sell_loot", [](SimPort& p) { return sim::StateJson(p.sell_loot(0)); },
         [](sim::Sim& s) { return sim::StateJson(s.sell_loot(0)); }},
        {"sell_loot_many", [](SimPort& p) { return sim::StateJson(p.sell_loot_many({0, 1})); },
         [](sim::Sim& s) { return sim::StateJson(s.sell_loot_many({0, 1})); }},
        {"mark_loot_seen", [](SimPort& p) { p.mark_loot_seen(); return sim::StateJson(); },
         [](sim::Sim& s) { s.mark_loot_seen(); return sim::StateJson(); }},
        {"save_formation", [](SimPort& p) { return sim::StateJson(p.save_formation(1)); },
         [](sim::Sim& s) { return sim::StateJson(s.save_formation(1)); }},
        {"swap_party_member", [&](SimPort& p) { return sim::StateJson(p.swap_party_member(0, b)); },
         [&](sim::Sim& s) { return sim::StateJson(s.swap_party_member(0, b)); }},
        {"apply_formation", [](SimPort& p) { return sim::StateJson(p.apply_formation(1)); },
         [](sim::Sim& s) { return sim::StateJson(s.apply_formation(1)); }},
        {"clear_formation", [](SimPort& p) { return sim::StateJson(p.clear_formation(1)); },
         [](sim::Sim& s) { return sim::StateJson(s.clear_formation(1)); }},
        {"unlock_hero", [&](SimPort& p) { return sim::StateJson(p.unlock_hero(t.a.sim->next_recruit())); },
         [&](sim::Sim& s) { return sim::StateJson(s.unlock_hero(s.next_recruit())); }},
        {"recruit_next_hero", [](SimPort& p) { return sim::StateJson(p.recruit_next_hero()); },
         [](sim::Sim& s) { return sim::StateJson(s.recruit_next_hero()); }},
        {"buy_auto_revives", [](SimPort& p) { return sim::StateJson(p.buy_auto_revives(1)); },
         [](sim::Sim& s) { return sim::StateJson(s.buy_auto_revives(1)); }},
        {"use_heal_wave", [](SimPort& p) { return sim::StateJson(p.use_heal_wave()); },
         [](sim::Sim& s) { return sim::StateJson(s.use_heal_wave()); }},
        {"use_heal_focus", [](SimPort& p) { return sim::StateJson(p.use_heal_focus()); },
         [](sim::Sim& s) { return sim::StateJson(s.use_heal_focus()); }},
        {"release_power", [](SimPort& p) { return sim::StateJson(p.release_power(0)); },
         [](sim::Sim& s) { return sim::StateJson(s.release_power(0)); }},
        {"release_all_power", [](SimPort& p) { return sim::StateJson(p.release_all_power()); },
         [](sim::Sim& s) { return sim::StateJson(s.release_all_power()); }},
        {"revive_hero", [](SimPort& p) { return sim::StateJson(p.revive_hero(0)); },
         [](sim::Sim& s) { return sim::StateJson(s.revive_hero(0)); }},
        {"choose_starter", [&](SimPort& p) { return sim::StateJson(p.choose_starter(h)); },
         [&](sim::Sim& s) { return sim::StateJson(s.choose_starter(h)); }},
    };
    int moved = 0;
    for (const Command& c : commands) {
        // Taken from the second twin only, since the first has the same hash as long as the rows
        // before agreed.
        const std::string before = sim::state_hash(t.b.sim->core());
        const sim::StateJson via_port = c.through_port(t.port());
        const sim::StateJson straight = c.straight(*t.b.sim);
        EXPECT_EQ(via_port, straight) << c.name;
        const std::string after = sim::state_hash(t.b.sim->core());
        // Catches what equal answers hide, such as a command that reports success but reached the
        // game with another argument.
        EXPECT_EQ(sim::state_hash(t.a.sim->core()), after) << c.name;
        // Adds 1 if the command changed the state and 0 if it left the hash as it was, as a
        // refusal would.
        moved += after != before;
    }
    // Most of the walk changes the game, so equal hashes say more than "both refused".
    EXPECT_GE(moved, 15);
}

// A game waiting for its first fighter takes the choice through the port.
TEST(PortWalk, StarterChoiceOfANewGame) {
    fixtures::MidgameGame fresh(std::nullopt, std::nullopt);
    SimPort& p = *fresh.port;
    ASSERT_TRUE(p.starter_selection_pending());
    const auto starters = p.starter_heroes();
    // Two are needed: the second is chosen, and the first is then offered as a choice that comes
    // too late.
    ASSERT_GE(starters.size(), 2u);
    for (const auto& s : starters) {
        EXPECT_FALSE(s.id.empty());
        EXPECT_FALSE(s.class_name.empty()) << s.id;
    }
    // A refused id must leave the selection open, otherwise the valid choice on the next line
    // would fail.
    EXPECT_FALSE(p.choose_starter("nobody_at_all"));
    // Taking the second entry shows that the id is passed on: a port that just took the first
    // starter would be caught by the last check.
    EXPECT_TRUE(p.choose_starter(starters[1].id));
    // The id is valid and listed, so only the choice already made can be the reason for this
    // refusal.
    EXPECT_FALSE(p.choose_starter(starters[0].id));
    EXPECT_FALSE(p.starter_selection_pending());
    // Must hold before front() is read, and shows that the late choice added no second fighter.
    ASSERT_EQ(p.party().size(), 1u);
    EXPECT_EQ(p.party().front().hero_id, starters[1].id);
}

}  // namespace
}  // namespace qv::view
