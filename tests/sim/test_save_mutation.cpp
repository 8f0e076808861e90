// Mutated save images: truncated texts, keys removed, values retyped,
// numbers out of range and huge lists, made by a seeded generator. A load
// never crashes and never half-loads: it refuses (the target keeps its exact
// state) or it repairs (the loaded game is sound and saves and loads again
// to the same state).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "save_support.h"
#include "sim/balance_paths.h"
#include "sim/rng.h"

namespace {

using save_test::Game;
using save_test::StateJson;

// A path plus whether the value there is an object or array. The path is no reference into the
// JSON, so it can be collected on one copy of the image and used on another, and it outlives
// changes to the tree.
struct Node {
    StateJson::json_pointer at;
    bool container = false;
};

// Walks the tree parent first, so the first entry is always the root with an empty path; mutate
// relies on that to leave the root out. For {"a": [5]} it yields "", "/a" and "/a/0".
void collect(const StateJson& v, const StateJson::json_pointer& at, std::vector<Node>& out) {
    out.push_back({at, v.is_structured()});
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) collect(it.value(), at / it.key(), out);
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i) collect(v[i], at / i, out);
    }
}

StateJson odd_value(qv::sim::Rng& rng) {
    const double inf = std::numeric_limits<double>::infinity();
    // The list mixes wrong types with edge numbers. 4e15 is a double while 4000000000000001 is an
    // integer, and 18446744073709551615 fits only an unsigned 64-bit value, so a loader that
    // checks just one number type is caught. Adding or removing an entry changes the draws of the
    // seeded run.
    static const std::vector<StateJson> values = {
        "x", "", 7, -1, 0, 0.5, -0.0, 1e300, -1e300, 9e15, 4e15, 4000000000000001, 9223372036854775807,
        18446744073709551615ULL, std::numeric_limits<double>::quiet_NaN(), inf, -inf, true, false, nullptr,
        StateJson::array(), StateJson::object(), StateJson::array({1, "a"}), StateJson{{"hero_id", 3}}, "12",
        "007", std::string(300, 'z')};
    return values[rng.pick(static_cast<uint32_t>(values.size()))];
}

// One mutation of the image; the text form only for the truncation.
StateJson mutate(const StateJson& image, qv::sim::Rng& rng, bool& as_text, std::string& text) {
    StateJson m = image;
    std::vector<Node> nodes;
    collect(m, StateJson::json_pointer(), nodes);
    // The root is skipped because it has no parent to be removed from and no last path token. With
    // 10 nodes, pick(9) gives 0 to 8 and the added 1 makes it 1 to 9. The node is drawn before the
    // kind of mutation, so a truncation uses up this draw too.
    const Node& n = nodes[1 + rng.pick(static_cast<uint32_t>(nodes.size() - 1))];
    as_text = false;
    switch (rng.pick(5)) {
        case 0: {  // truncated file
            const std::string full = qv::sim::write_json_full_precision(image);
            // The drawn length is below the full size, so at least the last character is lost; a
            // draw of 0 leaves an empty text. The caller must parse this text and ignore the
            // returned tree, which is still unchanged.
            text = full.substr(0, rng.pick(static_cast<uint32_t>(full.size())));
            as_text = true;
            break;
        }
        case 1: {  // a key or element removed
            StateJson& parent = m[n.at.parent_pointer()];
            if (parent.is_object()) {
                parent.erase(n.at.back());
            } else if (parent.is_array() && !parent.empty()) {
                // In a list the victim is drawn anew among all elements, so it need not be the
                // node picked above. The empty check keeps pick from being called with 0.
                parent.erase(parent.begin() + static_cast<std::ptrdiff_t>(rng.pick(static_cast<uint32_t>(parent.size()))));
            }
            break;
        }
        case 2:  // retyped
        case 3:  // out of range (numbers mostly)
            // If the node is a container, its whole subtree gives way to the odd value. Two of the
            // five draws end here.
            m[n.at] = odd_value(rng);
            break;
        default: {  // a huge list where a list or record stood
            // A scalar is never turned into the list itself: its parent is. For a scalar at the
            // top level that parent is the root, so the whole image becomes a list.
            StateJson& target = n.container ? m[n.at] : m[n.at.parent_pointer()];
            // This must be a copy, since the target it comes from is overwritten below. For an
            // object, begin() gives the first value, so a map of heroes turns into a list of 20000
            // equal heroes. An empty container supplies the number 1.
            const StateJson item = target.empty() ? StateJson(1) : *target.begin();
            StateJson big = StateJson::array();
            for (int i = 0; i < 20000; ++i) big.push_back(item);
            target = std::move(big);
            break;
        }
    }
    return m;
}

// What every loaded game holds, however the image was mutated: a sound party,
// unique uids, and every capped counter inside its cap.
void expect_sound(const qv::sim::SimCore& core, const std::string& what) {
    namespace bal = qv::sim::bal;
    using qv::sim::SimCore;
    // A fatal assertion leaves only this helper; the calling test goes on with its next statement.
    ASSERT_FALSE(core.party.empty()) << what;
    // The floor of 1 matches the check above: a party of one passes whatever size the data gives.
    const auto party_max = static_cast<std::size_t>(std::max<int64_t>(1, core.d.bi(bal::PARTY_MAX_SIZE)));
    EXPECT_LE(core.party.size(), party_max) << what;
    std::set<std::string> ids;
    for (const auto& h : core.party) EXPECT_TRUE(ids.insert(h.hero_id).second) << what;
    std::set<std::string> uids;
    for (const auto& p : core.loot) EXPECT_TRUE(uids.insert(p.uid).second) << what;
    EXPECT_TRUE(std::isfinite(core.playtime)) << what;

    // Both ends are inclusive. It uses a non-fatal check, so one bad image reports every counter
    // that is off.
    auto within = [&](const char* name, int64_t v, int64_t lo, int64_t hi) {
        EXPECT_TRUE(v >= lo && v <= hi) << what << ": " << name << " = " << v << " outside " << lo << " ... " << hi;
    };
    within("gold", core.gold, 0, SimCore::SAFE_MAX);
    within("tamahagane", core.tamahagane, 0, SimCore::TAMAHAGANE_MAX);
    for (const auto& [gem, n] : core.gems) within(gem.c_str(), n, 0, SimCore::GEM_MAX);
    within("auto_revives", core.auto_revives, 0, core.auto_revive_cap());
    within("encounter_in_wave", core.encounter_in_wave, 1,
           std::max<int64_t>(1, core.d.bi(bal::PROGRESSION_ENCOUNTERS_PER_WAVE)));
    // The streak stays below the limit: with a limit of 3 it may be 0, 1 or 2, and a limit of 1 or
    // less leaves only 0.
    within("wipe_streak", core._wipe_streak, 0, std::max<int64_t>(1, core.d.bi(bal::COMBAT_WIPE_STUCK_RETREAT)) - 1);
    // Each league counts its waves plus one more. With 3 leagues of 10 waves the bound is 3 * 11 +
    // 1 = 34, one place past the last wave of the last league.
    within("best_stage", core.best_stage, 0, core.d.league_count() * (core.waves_per_league() + 1) + 1);
    for (const auto& [slot, tier] : core.equipment) {
        // Equipment tiers end one below their cap, while the dojo levels below may reach theirs: a
        // cap of 5 allows tiers 0 to 4 but levels 0 to 5.
        within(("equipment " + slot).c_str(), tier, 0, std::max<int64_t>(0, core.equipment_cap(slot) - 1));
    }
    for (const auto& [building, level] : core.dojo_levels) {
        within(("dojo " + building).c_str(), level, 0, std::max<int64_t>(0, core.dojo_cap(building)));
    }
    const auto& nodes = core.d.balance()["mastery"]["nodes"];
    for (const auto& [node, rank] : core.mastery_ranks) {
        // Fatal, because nodes is const and indexing a const JSON object with a missing key is
        // undefined.
        ASSERT_TRUE(nodes.contains(node)) << what << ": mastery " << node;
        within(("mastery " + node).c_str(), rank, 0, nodes[node].value("max", int64_t{0}));
    }
    // What an attempt earned is part of the stock, so it can't exceed it. For gems, a kind absent
    // from the stock allows only 0.
    within("attempt_gold", core.attempt_gold, 0, core.gold);
    within("attempt_tamahagane", core.attempt_tamahagane, 0, core.tamahagane);
    for (const auto& [gem, n] : core.attempt_gems) {
        const auto stock = core.gems.find(gem);
        within(("attempt gem " + gem).c_str(), n, 0, stock == core.gems.end() ? 0 : stock->second);
    }
    within("chronicle", static_cast<int64_t>(core.chronicle.size()), 0, SimCore::CHRONICLE_MAX);
    within("sold_loot", static_cast<int64_t>(core.sold_loot.size()), 0, SimCore::SOLD_LOOT_MAX);
    const double down_max = std::max(core.d.b(bal::COMBAT_HERO_REVIVE_SECONDS), core.d.b(bal::COMBAT_EARLY_HERO_REVIVE_SECONDS));
    const int64_t rank_max = core.d.bi(bal::FIGHTER_UPGRADES_MAX_RANK);
    auto hero_sound = [&](const qv::sim::HeroRecord& h) {
        // A NaN fails both comparisons, so this check catches it as well as a value out of range.
        EXPECT_TRUE(h.down >= 0.0 && h.down <= down_max) << what << ": " << h.hero_id << " down " << h.down;
        EXPECT_GE(h.level, 1) << what << ": " << h.hero_id;
        EXPECT_GE(h.xp, 0) << what << ": " << h.hero_id;
        EXPECT_GE(h.lives, 0) << what << ": " << h.hero_id;
        for (const auto& [path, rank] : h.upgrades) within(("upgrade " + path).c_str(), rank, 0, rank_max);
    };
    // Heroes on the bench and heroes set aside are held to the same rules as the party.
    for (const auto& h : core.party) hero_sound(h);
    for (const auto& [id, h] : core.bench) hero_sound(h);
    for (const auto& [id, aside] : core.unavailable_heroes) hero_sound(aside.hero);
    // The total is kept beside the counts per stage, and a repair must leave the two in agreement.
    int64_t deaths = 0;
    for (const auto& [stage, n] : core.deaths_by_stage) deaths += n;
    EXPECT_EQ(core.deaths, deaths) << what;
}

TEST(SaveMutation, EveryMutatedImageIsRefusedWholeOrRepaired) {
#ifdef NDEBUG
    const int runs = 600;
#else
    const int runs = 120;
#endif
    Game src;
    save_test::play(*src.core, 9001, 900.0);
    const StateJson base = src.core->to_save();
    StateJson plain = base;
    plain.erase("replay_checkpoint");

    Game target;
    save_test::play(*target.core, 17, 120.0);
    const std::string target_hash = save_test::hash(*target.core);
    const StateJson target_checkpoint = target.core->checkpoint();
    qv::sim::Rng rng;
    // The fixed seed makes mutation i the same in each run, so the number in a failure message is
    // enough to reproduce it as long as the draws in mutate keep their order.
    rng.seed(20260101);
    int refused = 0;
    int loaded = 0;
    for (int i = 0; i < runs; ++i) {
        bool as_text = false;
        std::string text;
        // Even runs mutate the image with its checkpoint, odd runs the one without, so both forms
        // of save meet the mutations.
        StateJson m = mutate(i % 2 == 0 ? base : plain, rng, as_text, text);
        if (as_text) {
            // A text that doesn't parse never reaches from_save and counts as refused. One that
            // still parses goes on as an ordinary image.
            auto parsed = qv::sim::sim_json::parse(text);
            if (!parsed) {
                ++refused;
                continue;
            }
            m = *parsed;
        }
        const std::string what = "mutation " + std::to_string(i);
        if (!target.core->from_save(m)) {
            ++refused;
            // One target serves all runs, so this hash proves that a refusal left nothing behind.
            // It is fatal because a changed target would spoil the later comparisons.
            ASSERT_EQ(save_test::hash(*target.core), target_hash) << what << " half-loaded";
            continue;
        }
        ++loaded;
        expect_sound(*target.core, what);
        // What a repair produced saves and loads again to the same state.
        Game again;
        ASSERT_TRUE(again.core->from_save(save_test::through_text(target.core->to_save()))) << what;
        EXPECT_EQ(save_test::hash(*again.core), save_test::hash(*target.core))
            << what << "\n" << save_test::state_diff(*target.core, *again.core);
        // Runs the reloaded game on for a moment to show that it can be played. It comes after the
        // hash comparison so that it can't disturb it.
        again.core->fast_forward(2.0);
        // Back to the known state for the next mutation.
        ASSERT_TRUE(target.core->restore_checkpoint(target_checkpoint));
        ASSERT_EQ(save_test::hash(*target.core), target_hash);
    }
    // Both outcomes need more than a tenth of the runs, at least 61 of 600. A loader that refused
    // or accepted nearly everything would leave one branch above almost untested.
    EXPECT_GT(refused, runs / 10);
    EXPECT_GT(loaded, runs / 10);
}

// Every capped counter of the image, each set to values far outside its
// range: the load refuses (and changes nothing) or clamps the counter into
// its cap, and the repaired game saves and loads again to the same state.
TEST(SaveMutation, CappedCountersOutOfRangeAreRefusedOrClamped) {
    Game src;
    save_test::play(*src.core, 9001, 900.0);
    StateJson plain = src.core->to_save();
    plain.erase("replay_checkpoint");
    // A known gem stock makes sure the loop over the maps below finds a gem counter.
    plain["gems"] = {{"ruby", 3}};

    std::vector<StateJson::json_pointer> counters;
    for (const char* key : {"auto_revives", "revive_uses", "tamahagane", "encounter_in_wave", "wipe_streak", "best_stage",
                            "attempt_gold", "attempt_tamahagane", "gold"}) {
        counters.push_back(StateJson::json_pointer() / key);
    }
    for (const char* map : {"equipment", "dojo", "mastery", "gems"}) {
        if (!plain.contains(map)) continue;
        for (auto it = plain[map].begin(); it != plain[map].end(); ++it) {
            counters.push_back(StateJson::json_pointer() / map / it.key());
        }
    }
    counters.push_back(StateJson::json_pointer() / "party" / 0 / "down");
    // Nine fixed keys, one gem and the hero's down time make 11, so the equipment, dojo and
    // mastery maps must add at least ten more. A played game with bare maps would otherwise pass
    // while testing little.
    ASSERT_GT(counters.size(), 20u);
    const StateJson values[] = {1e300, 9e15, 4000000000000001, 999999, 1000, -1, 0.5, "x"};

    Game target;
    save_test::play(*target.core, 17, 120.0);
    const std::string target_hash = save_test::hash(*target.core);
    const StateJson target_checkpoint = target.core->checkpoint();
    for (const auto& at : counters) {
        for (const StateJson& v : values) {
            const std::string what = at.to_string() + " = " + v.dump();
            // Each pair starts from a fresh copy, so exactly one counter is off and the outcome
            // belongs to it alone.
            StateJson m = plain;
            m[at] = v;
            if (!target.core->from_save(m)) {
                ASSERT_EQ(save_test::hash(*target.core), target_hash) << what << " half-loaded";
                continue;
            }
            expect_sound(*target.core, what);
            Game again;
            ASSERT_TRUE(again.core->from_save(save_test::through_text(target.core->to_save()))) << what;
            EXPECT_EQ(save_test::hash(*again.core), save_test::hash(*target.core)) << what;
            // Needed only after a load: a refused image has left the target as it was, which the
            // hash above confirms.
            ASSERT_TRUE(target.core->restore_checkpoint(target_checkpoint));
        }
    }
}

}  // namespace
