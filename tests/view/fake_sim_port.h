// A scripted stand-in for the game: the tests fill the records the views
// return, emit the simulation's signals on `signals_`, and read back the
// commands the views issued. It answers every port method: what a test does
// not script is empty, zero or refused (the HUD's and the skills window's
// fakes derive from it and script more).
#pragma once

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "view/sim_port.h"

namespace qv::view::testing {

// Holds the whole game state in public fields: queries answer from them, and commands check a few
// rules against them and then change them. The recruiting, loot, stash, set and workshop commands
// log a line in `commands` before deciding, so a refused call can be read back too. They share
// `economy_rec` for gold and tamahagane, `party_list` and `bench_list` for heroes, and `loot_list`
// and `stash_list` for pieces. Heroes and pieces are addressed by position, so code that reorders
// a list has to renumber or reindex it before the next call. Some commands also emit on
// `signals_`; the others leave that to the test.
class FakeSimPort : public SimPort {
public:
    std::vector<sim::PartySnapshot> party_list;
    std::vector<sim::FoeRecord> foe_list;
    sim::WorldSnapshot world_rec;
    sim::EconomySnapshot economy_rec;
    sim::EquipmentSnapshot equipment_rec;
    // Slot of the focused foe; -1 means no focus, which set_focus also uses as its answer after
    // clearing.
    int64_t focus = -1;
    bool paused = false;
    double anteil = 1.0;  // offline catch-up share
    bool march = false;
    std::map<std::string, bool> ranged_classes{{"bogen", true}, {"magier", true}, {"beam", true},
                                               {"feuer", true}, {"frost", true}};
    // Arguments in call order, logged before any check, so calls that were refused or changed
    // nothing appear as well.
    std::vector<int64_t> focus_calls, release_calls, revive_calls;
    std::vector<bool> paused_calls;
    int release_all_calls = 0;
    sim::SimSignals signals_;
    sim::StateJson offline_report = sim::StateJson::object();
    bool starter_pending = false;
    std::vector<std::string> grade_names{"Common", "Rare", "Epic"};
    std::map<std::string, sim::Json> achievements;
    // Heroes owned but not in the party. Swapping a hero out or applying a formation gives the
    // benched ones slot -1, and hero_details searches this list after the party.
    std::vector<sim::PartySnapshot> bench_list;

    PartyView party() const override {
        // Each call copies the list into a new shared vector, so a PartyView a view still holds
        // keeps its old values when the test or a command edits `party_list`.
        return PartyView(std::make_shared<const std::vector<sim::PartySnapshot>>(party_list));
    }
    std::vector<sim::FoeRecord> foes() const override { return foe_list; }
    sim::WorldSnapshot world() const override { return world_rec; }
    // League names by index; past the last one the last (none: "").
    std::vector<std::string> league_names;
    std::string league_name_at(int64_t index) const override {
        // Without this guard the upper bound below would be -1, and std::clamp is undefined when
        // the upper bound is under the lower one.
        if (league_names.empty()) return {};
        // With three names, index 7 clamps to 2 and index -1 clamps to 0.
        return league_names[size_t(std::clamp<int64_t>(index, 0, int64_t(league_names.size()) - 1))];
    }
    sim::EconomySnapshot economy() const override { return economy_rec; }
    sim::EquipmentSnapshot equipment() const override { return equipment_rec; }
    int64_t focus_slot() const override { return focus; }
    bool is_paused() const override { return paused; }
    bool marching() const override { return march; }
    double offline_anteil() const override { return anteil; }
    double sprint_multiplier() const override { return 1.7; }
    int64_t clan_seed() const override { return 7; }
    // A class counts as ranged only when its entry exists and is true; an unlisted class is melee.
    bool class_ranged(const std::string& c) const override {
        const auto it = ranged_classes.find(c);
        return it != ranged_classes.end() && it->second;
    }
    sim::SimSignals& sim_signals() override { return signals_; }
    int64_t unseen = 0;
    int64_t unseen_loot() const override { return unseen; }

    sim::StateJson last_offline_report() const override { return offline_report; }
    bool starter_selection_pending() const override { return starter_pending; }
    std::vector<std::string> loot_grade_names() const override { return grade_names; }
    sim::Json achievement(const std::string& id) const override {
        const auto it = achievements.find(id);
        // An unknown id gives an empty object, which reward_of accepts and turns into a record
        // without a reward.
        return it == achievements.end() ? sim::Json::object() : it->second;
    }
    // As the game does: the record's "reward" object, gold and tamahagane.
    sim::RewardRecord reward_of(const sim::Json& entry) const override {
        sim::RewardRecord r;
        // Each test guards the next: the key is looked up only on an object, and read only when it
        // is there. An entry that fails one of them leaves `r` as constructed.
        if (entry.is_object() && entry.contains("reward") && entry["reward"].is_object()) {
            // A reward that names only one of the two amounts gets zero for the other.
            r.gold = entry["reward"].value("gold", int64_t{0});
            r.tamahagane = entry["reward"].value("tamahagane", int64_t{0});
        }
        return r;
    }
    std::vector<sim::PartySnapshot> equipment_recipients() const override {
        // Party first, then bench, as copies. The order matters to windows that list the fighters,
        // and training_fighters and equipment_set_offer both build on this list.
        auto out = party_list;
        out.insert(out.end(), bench_list.begin(), bench_list.end());
        return out;
    }
    int64_t release_all_power() override {
        // Counted before the pause is looked at, so a call during a pause raises the counter
        // although it releases nothing.
        ++release_all_calls;
        int64_t n = 0;
        for (auto& h : party_list) {
            // A hero who is down keeps the charge for later. With three charged heroes, one of
            // them down, the call returns 2 and one flag stays set.
            if (h.power_ready && !h.is_down && !paused) {
                h.power_ready = false;
                ++n;
            }
        }
        return n;
    }
    void set_paused(bool p) override {
        // Setting the same value twice is logged twice, so a test can tell a repeated call from a
        // single one.
        paused_calls.push_back(p);
        paused = p;
    }

    // As the game does: the focused slot, or one that names no foe, clears.
    int64_t set_focus(int64_t slot) override {
        focus_calls.push_back(slot);
        bool exists = false;
        // Only the slot is compared; a foe with no hit points left can still be focused while its
        // record is in `foe_list`.
        for (const auto& f : foe_list) exists = exists || f.slot == slot;
        // With foe 1 in the list and no focus, set_focus(1) returns 1, a second set_focus(1)
        // returns -1, and set_focus(9) returns -1 whatever was focused before.
        focus = (slot == focus || !exists) ? -1 : slot;
        return focus;
    }
    bool release_power(int64_t slot) override {
        release_calls.push_back(slot);
        // The pause is checked after logging, so the attempt is visible in `release_calls` while
        // the charge stays untouched.
        if (paused) return false;
        for (auto& h : party_list) {
            // Spending the flag makes a second release on the same slot fail until the test
            // charges the hero again.
            if (h.slot == slot && h.power_ready && !h.is_down) {
                h.power_ready = false;
                return true;
            }
        }
        return false;
    }
    // Pays the shown price when the hero is out and the gold covers it.
    bool revive_succeeds = false;
    bool revive_hero(int64_t slot) override {
        // Logged twice: the bare slot here for tests of revives alone, and a line in `commands`
        // for tests that check the order among different commands.
        revive_calls.push_back(slot);
        commands.push_back("revive_hero " + std::to_string(slot));
        if (!revive_succeeds) return false;
        for (auto& h : party_list) {
            // Being down is not enough, the hero has to be out. Gold equal to the price suffices:
            // 50 gold at a price of 50 leaves 0. Only `party_list` is searched, so benched heroes
            // cannot be revived.
            if (h.slot == slot && h.is_out && economy_rec.gold >= economy_rec.next_revive_cost) {
                economy_rec.gold -= economy_rec.next_revive_cost;
                h.is_out = false;
                h.is_down = false;
                return true;
            }
        }
        return false;
    }

    // ---- hero windows: the roster, loot, presets and dojo as scripted; the
    // commands are recorded ("unlock_hero id", "swap_party_member 2 id", ...)
    // and change the lists as the game would (gold, party room, presets).
    std::vector<sim::RosterEntry> roster_list;
    std::vector<sim::LootView> loot_list;
    std::map<std::string, sim::Json> classes;
    std::map<std::string, sim::PowerAttackInfo> power_infos;  // by hero id
    sim::DojoSnapshot dojo_rec;
    // Keyed by the preset number as decimal text, "0" to "2" when written by save_formation; the
    // values are hero ids in party order.
    std::map<std::string, std::vector<std::string>> presets;
    int64_t synergy_n = 0;
    double synergy_m = 1.0;
    std::vector<double> synergy_list{0.0, 0.0, 0.05, 0.1, 0.2};
    // Shared log of the recording commands, in call order. Tests compare these lines literally, so
    // changing the wording or the order of the arguments breaks them.
    std::vector<std::string> commands;
    // Refuses the commands that read it after they have been logged and before they change state.
    // Pause, focus, single power release, revive and boss hold do not read it.
    bool refuse_commands = false;

    std::vector<sim::RosterEntry> roster() const override { return roster_list; }
    std::optional<sim::PartySnapshot> hero_details(const std::string& id) const override {
        // The party is searched before the bench and the first match is copied out, so changing
        // the result does not change the hero. can_apply_formation and known_hero use this as
        // their test for an owned hero.
        for (const auto& h : party_list)
            if (h.hero_id == id) return h;
        for (const auto& h : bench_list)
            if (h.hero_id == id) return h;
        return std::nullopt;
    }
    std::vector<sim::LootView> loot() const override { return loot_list; }
    sim::Json hero_class(const std::string& id) const override {
        const auto it = classes.find(id);
        return it == classes.end() ? sim::Json::object() : it->second;
    }
    sim::PowerAttackInfo power_attack_info(const std::string& hero, const std::string&) const override {
        const auto it = power_infos.find(hero);
        // A scripted entry answers for the hero whatever attack is asked for, since the second
        // argument is ignored. Heroes without an entry all get the attack built below, so a window
        // has something to show.
        if (it != power_infos.end()) return it->second;
        sim::PowerAttackInfo iai;
        iai.id = "iai";
        iai.name = "Iai strike";
        iai.hint = "A fast draw.";
        return iai;
    }
    sim::DojoSnapshot dojo() const override { return dojo_rec; }
    std::map<std::string, std::vector<std::string>> formation_presets() const override { return presets; }
    bool can_apply_formation(int64_t preset) const override {
        const auto it = presets.find(std::to_string(preset));
        // A preset must fill the party exactly: two saved ids do not apply to a party of three.
        // Comparing sizes also makes sure apply_formation neither shrinks the party nor exceeds
        // its room.
        if (it == presets.end() || it->second.empty() || it->second.size() != party_list.size()) return false;
        // Each id has to be an owned hero, in the party or on the bench, and appear once. A preset
        // of "a", "a", "b" fails because "a" is counted twice; applying it would put the same hero
        // in two slots.
        for (const auto& id : it->second)
            if (!hero_details(id) || std::count(it->second.begin(), it->second.end(), id) != 1) return false;
        return true;
    }
    int64_t synergy_classes() const override { return synergy_n; }
    double synergy_mult() const override { return synergy_m; }
    std::vector<double> synergy_damage() const override { return synergy_list; }

    sim::RosterEntry& add_roster(std::string id, std::string cls, int64_t cost) {
        sim::RosterEntry e;
        e.hero_id = std::move(id);
        // Read from the record, not from `id`, which was moved from on the line above.
        e.name = e.hero_id;
        e.class_id = std::move(cls);
        e.unlock_cost = cost;
        e.flavour = "Flavour of " + e.hero_id;
        roster_list.push_back(e);
        // The reference points into `roster_list`, so it is good for setting more fields right
        // away but dangles once a later add_roster makes the vector grow.
        return roster_list.back();
    }
    // Points into `roster_list` so that callers can change the entry in place; null for an unknown
    // id, and invalid after the list grows.
    sim::RosterEntry* entry(const std::string& id) {
        for (auto& e : roster_list)
            if (e.hero_id == id) return &e;
        return nullptr;
    }
    // A party_max of zero or less counts as four, so tests that never set the economy record can
    // still recruit.
    int64_t party_room() const { return economy_rec.party_max > 0 ? economy_rec.party_max : 4; }
    void renumber() {
        // Slots are positions in `party_list`. This has to run after heroes are added, removed or
        // reordered, or a command given a slot would reach the wrong hero.
        for (size_t i = 0; i < party_list.size(); ++i) party_list[i].slot = int64_t(i);
        for (auto& e : roster_list) {
            // Recomputed from nothing on each run, so a hero who has just left the party loses the
            // mark without the caller clearing it. Benched heroes keep the slot they were given.
            e.in_party = false;
            for (const auto& h : party_list) e.in_party = e.in_party || h.hero_id == e.hero_id;
        }
    }
    bool unlock_hero(const std::string& id) override {
        commands.push_back("unlock_hero " + id);
        sim::RosterEntry* e = entry(id);
        // The null test comes before the reads through `e`. An already unlocked hero is refused,
        // which keeps a second click from charging twice; gold equal to the cost is enough.
        if (refuse_commands || !e || e->unlocked || !e->gate.ok || economy_rec.gold < e->unlock_cost) return false;
        economy_rec.gold -= e->unlock_cost;
        e->unlocked = true;
        // The new fighter gets its names from the roster entry and full health of 100; the
        // remaining fields stay at their defaults.
        sim::PartySnapshot h;
        h.hero_id = id;
        h.name = e->name;
        h.class_id = e->class_id;
        h.hp = h.hp_max = 100;
        // With room for four and three in the party the recruit joins and renumber gives it slot
        // 3; with four already there it goes to the bench.
        if (int64_t(party_list.size()) < party_room()) party_list.push_back(h);
        else bench_list.push_back(h);
        renumber();
        return true;
    }
    bool swap_party_member(int64_t slot, const std::string& id) override {
        commands.push_back("swap_party_member " + std::to_string(slot) + " " + id);
        // Only benched heroes can be swapped in. An id that is already in the party is not found
        // here and the command is refused.
        auto b = std::find_if(bench_list.begin(), bench_list.end(), [&](const auto& h) { return h.hero_id == id; });
        if (refuse_commands || b == bench_list.end()) return false;
        // Copied before the erase, because erasing invalidates the iterator `b`.
        sim::PartySnapshot in = *b;
        bench_list.erase(b);
        // A slot equal to the party size means the first free place. With three heroes and room
        // for four, slot 3 appends; with four heroes and room for four, slot 4 matches neither
        // branch and is refused.
        if (slot == int64_t(party_list.size()) && slot < party_room()) {
            party_list.push_back(in);
        } else if (slot >= 0 && slot < int64_t(party_list.size())) {
            sim::PartySnapshot out = party_list[size_t(slot)];
            // The hero leaving the party takes -1, since renumber only sets slots inside
            // `party_list`.
            out.slot = -1;
            bench_list.push_back(out);
            party_list[size_t(slot)] = in;
        } else {
            // The hero was already taken off the bench, so a bad slot has to put it back or it
            // would be lost. It returns at the end of the bench.
            bench_list.push_back(in);
            return false;
        }
        renumber();
        return true;
    }
    bool save_formation(int64_t p) override {
        commands.push_back("save_formation " + std::to_string(p));
        // Presets 0 to 2 exist. Refusing an empty party also keeps this command from storing an
        // empty preset, which can_apply_formation would reject anyway.
        if (refuse_commands || p < 0 || p > 2 || party_list.empty()) return false;
        // Creates the entry on the first save; the clear that follows makes a later save replace
        // the old ids instead of adding to them.
        auto& list = presets[std::to_string(p)];
        list.clear();
        for (const auto& h : party_list) list.push_back(h.hero_id);
        return true;
    }
    bool clear_formation(int64_t p) override {
        commands.push_back("clear_formation " + std::to_string(p));
        // Clearing a preset that was never saved erases nothing and returns false.
        return !refuse_commands && presets.erase(std::to_string(p)) > 0;
    }
    bool apply_formation(int64_t p) override {
        commands.push_back("apply_formation " + std::to_string(p));
        if (refuse_commands || !can_apply_formation(p)) return false;
        // Works on a merged copy of party and bench, because both lists are emptied below before
        // they are rebuilt.
        auto all = party_list;
        all.insert(all.end(), bench_list.begin(), bench_list.end());
        const auto& ids = presets[std::to_string(p)];
        // Refuses a formation in which every hero is out; one who is not out is enough to go
        // ahead.
        if (std::all_of(ids.begin(), ids.end(), [&](const std::string& id) {
                return std::any_of(all.begin(), all.end(), [&](const auto& h) { return h.hero_id == id && h.is_out; });
            }))
            return false;
        party_list.clear();
        bench_list.clear();
        // Looping over the ids on the outside gives the saved order. With party a, b, c, benched d
        // and preset c, a, d, the party becomes c, a, d and b goes to the bench.
        for (const auto& id : ids)
            for (const auto& h : all)
                if (h.hero_id == id) party_list.push_back(h);
        for (const auto& h : all)
            if (std::find(ids.begin(), ids.end(), h.hero_id) == ids.end()) bench_list.push_back(h);
        // Fighters copied over from the party still carry their old slot, so the whole bench is
        // reset to -1 before renumber numbers the party.
        for (auto& h : bench_list) h.slot = -1;
        renumber();
        return true;
    }
    bool upgrade_dojo(const std::string& id) override {
        commands.push_back("upgrade_dojo " + id);
        auto it = dojo_rec.find(id);
        if (refuse_commands || it == dojo_rec.end() || it->second.is_max || economy_rec.gold < it->second.next_cost)
            return false;
        economy_rec.gold -= it->second.next_cost;
        // At level 4 of 5 the upgrade reaches 5 and sets is_max, so the next call is refused. The
        // price stays as scripted until the test changes it.
        it->second.level += 1;
        it->second.is_max = it->second.level >= it->second.max_level;
        return true;
    }

    // ---- hero details: values as scripted; the loot commands are recorded
    // ("equip_loot 2 id", "unequip_loot 2", "set_loot_locked 2 1",
    // "store_loot 2 uid") and applied as the game does.
    std::map<std::string, double> crit;
    std::vector<std::pair<int64_t, std::string>> titles;
    std::map<std::string, sim::EngravingBonuses> engraving;
    std::map<std::string, sim::ElementTree> elements_of;
    sim::GemCatalog gems;
    std::map<std::string, int64_t> gem_counts;
    std::map<std::string, int64_t> reset_costs;
    // Places left as store_refusal and store_loot see them; each stored piece takes one.
    // store_all_loot instead compares the length of `stash_list` with `stash_slots`, so a test
    // that uses both ways sets both fields.
    int stash_room = 10;

    double hero_crit_chance(const std::string& id) const override {
        const auto it = crit.find(id);
        return it == crit.end() ? 0.0 : it->second;
    }
    std::vector<std::pair<int64_t, std::string>> hero_titles() const override { return titles; }
    sim::EngravingBonuses hero_engraving_bonuses(const std::string& id) const override {
        const auto it = engraving.find(id);
        return it == engraving.end() ? sim::EngravingBonuses{} : it->second;
    }
    sim::ElementTree elements(const std::string& id) const override {
        const auto it = elements_of.find(id);
        // Only trees found here can be changed: the fallback below is built anew for each call and
        // is not kept, so raise_element and reset_elements refuse a hero without an entry.
        if (it != elements_of.end()) return it->second;
        // As the game does for an unknown fighter: the data's branches at rank 0.
        sim::ElementTree tree;
        tree.levels_per_point = 2;
        for (const char* b : {"fire", "frost", "lightning", "wind"}) tree.branches[b] = {0, 5, 0.05, "damage_mult"};
        return tree;
    }
    int64_t element_reset_cost(const std::string& id) const override {
        const auto it = reset_costs.find(id);
        // Zero for a hero without a scripted price, and reset_elements treats zero as nothing to
        // reset.
        return it == reset_costs.end() ? 0 : it->second;
    }
    std::vector<sim::PartySnapshot> training_fighters() const override { return equipment_recipients(); }
    sim::ElementSynergies element_synergies_table;
    sim::ElementSynergies element_synergies() const override { return element_synergies_table; }
    sim::GemCatalog gem_catalog() const override { return gems; }
    std::map<std::string, int64_t> gem_stock() const override { return gem_counts; }
    bool known_hero(const std::string& id) const { return hero_details(id).has_value(); }
    void reindex_loot() {
        // A piece's index must equal its position, since commands take the index and use it to
        // subscript the list. After erasing position 1 of three, the piece that was 2 becomes 1.
        // Tests that fill `loot_list` by hand need this as well.
        for (size_t i = 0; i < loot_list.size(); ++i) loot_list[i].index = int64_t(i);
    }

    // ---- the merchant: buy-back, journal, inventory room and deferred work,
    // applied as the game does (the last 20 sales, oldest first inside;
    // "sell_loot 2" and "buy_back_loot 0" recorded in `commands`).
    struct Sold {
        // The whole piece is kept, not only what BuyBackView shows, so buying it back restores
        // affixes, gems and engraving.
        sim::LootView piece;
        int64_t price = 0;
    };
    std::vector<Sold> sold;  // oldest first
    std::vector<sim::ChronicleEntry> journal;
    // Largest number of pieces in `loot_list` for buy_back_loot and the two commands that take
    // from the stash. Pieces a test pushes itself are not counted against it.
    int64_t capacity = 40;
    bool can_bind = true;
    std::vector<std::function<void()>> posted;
    // Runs what the views deferred to the end of a frame.
    void run_posted() {
        // The queue is moved out before anything runs, because a callback may call post again.
        // Such work lands in the fresh queue and waits for the next run; running from `posted`
        // directly would break the loop when the vector grows.
        auto now = std::move(posted);
        posted.clear();
        for (auto& fn : now) fn();
    }
    void post(std::function<void()> fn) override { posted.push_back(std::move(fn)); }
    std::vector<sim::ChronicleEntry> chronicle() const override { return journal; }
    std::vector<sim::AchievementEntry> completed;
    std::vector<sim::AchievementEntry> completed_goals() const override { return completed; }
    int64_t inventory_capacity() const override { return capacity; }
    bool can_bind_market_item() const override { return can_bind; }
    std::vector<sim::BuyBackView> sold_loot() const override {
        std::vector<sim::BuyBackView> out;
        // Counts down to 0 with an unsigned index: the test compares before the decrement takes
        // effect in the body, so the loop ends without wrapping.
        for (size_t i = sold.size(); i-- > 0;) {
            sim::BuyBackView v;
            // The list goes out newest first while the index stays the position in `sold`. After
            // three sales the rows carry 2, 1, 0, and buy_back_loot(2) returns the latest sale.
            v.index = int64_t(i);
            v.uid = sold[i].piece.uid;
            v.art = sold[i].piece.art;
            v.grad = sold[i].piece.grad;
            v.bonus = sold[i].piece.bonus;
            v.name = sold[i].piece.name;
            v.price = sold[i].price;
            out.push_back(v);
        }
        return out;
    }
    void write_journal(const std::string& text, sim::StateJson args) {
        // A line equal to the last one in text and arguments raises its counter instead of adding
        // a row. Only the last entry is compared, so the same sale with another event in between
        // starts a new row.
        if (!journal.empty() && journal.back().text == text && journal.back().args == args) {
            ++journal.back().n;
            return;
        }
        sim::ChronicleEntry e;
        e.text = text;
        e.args = std::move(args);
        journal.push_back(e);
        // The oldest entry drops out when a 41st is added.
        if (journal.size() > 40) journal.erase(journal.begin());
    }
    bool sell_loot(int64_t index) override {
        commands.push_back("sell_loot " + std::to_string(index));
        if (refuse_commands || index < 0 || index >= int64_t(loot_list.size())) return false;
        // A copy, since the erase below destroys the element while its name, kind and value are
        // still needed.
        const sim::LootView piece = loot_list[size_t(index)];
        // Locked and worn pieces are refused, and sell_loot_many applies the same rule before it
        // calls here.
        if (piece.locked || !piece.held.empty()) return false;
        loot_list.erase(loot_list.begin() + index);
        reindex_loot();
        economy_rec.gold += piece.wert;
        // The buy-back price is the amount just paid: a piece worth 30 adds 30 gold and costs 30
        // to get back.
        sold.push_back({piece, piece.wert});
        // Dropping the oldest sale moves the others down by one, so buy-back indices read before a
        // sale may no longer fit after it.
        if (sold.size() > 20) sold.erase(sold.begin());
        std::string kind = piece.art;
        // Turns "blade" into "Blade" for the journal. An empty kind has no first character to
        // change, and the cast is needed because toupper is undefined for negative char values.
        if (!kind.empty()) kind[0] = char(std::toupper(static_cast<unsigned char>(kind[0])));
        write_journal("Sold %s %s for %s gold", sim::StateJson::array({piece.name, kind, std::to_string(piece.wert)}));
        return true;
    }
    bool buy_back_loot(int64_t index) override {
        commands.push_back("buy_back_loot " + std::to_string(index));
        if (refuse_commands || index < 0 || index >= int64_t(sold.size())) return false;
        // Copied because the entry is erased at the end, after the piece has gone back into the
        // inventory.
        const Sold s = sold[size_t(index)];
        // Needs a free place and the full price; with 40 pieces at a capacity of 40 it is refused
        // however much gold there is.
        if (int64_t(loot_list.size()) >= capacity || economy_rec.gold < s.price) return false;
        economy_rec.gold -= s.price;
        sim::LootView piece = s.piece;
        piece.held.clear();
        piece.locked = false;
        // The piece comes back at the end of the inventory, not at the position it was sold from.
        loot_list.push_back(piece);
        reindex_loot();
        sold.erase(sold.begin() + index);
        return true;
    }
    bool equip_loot(int64_t index, const std::string& id) override {
        commands.push_back("equip_loot " + std::to_string(index) + " " + id);
        if (refuse_commands || index < 0 || index >= int64_t(loot_list.size()) || !known_hero(id)) return false;
        sim::LootView& piece = loot_list[size_t(index)];
        // A worn piece must be taken off first, even when the same hero wears it.
        if (!piece.held.empty()) return false;
        // A hero wears one piece of each kind, so the old one is freed first. Done after the
        // assignment below, this loop would also take off the new piece. With a blade worn at 0,
        // equipping the blade at 2 frees 0.
        for (sim::LootView& l : loot_list)
            if (l.held == id && l.art == piece.art) l.held.clear(), l.traeger.clear();
        piece.held = id;
        piece.traeger = id;
        return true;
    }
    bool unequip_loot(int64_t index) override {
        commands.push_back("unequip_loot " + std::to_string(index));
        if (refuse_commands || index < 0 || index >= int64_t(loot_list.size())) return false;
        sim::LootView& piece = loot_list[size_t(index)];
        if (piece.held.empty()) return false;
        piece.held.clear();
        piece.traeger.clear();
        return true;
    }
    bool set_loot_locked(int64_t index, bool locked) override {
        commands.push_back("set_loot_locked " + std::to_string(index) + " " + (locked ? "1" : "0"));
        if (refuse_commands || index < 0 || index >= int64_t(loot_list.size())) return false;
        loot_list[size_t(index)].locked = locked;
        return true;
    }
    std::string store_refusal(int64_t index, const std::string& uid) const override {
        // The uid guards against an index gone stale: if the list moved after the view read it,
        // the position holds another piece and nothing is stored.
        if (index < 0 || index >= int64_t(loot_list.size()) || loot_list[size_t(index)].uid != uid) return "not the piece";
        if (!loot_list[size_t(index)].held.empty()) return "assigned";
        if (loot_list[size_t(index)].locked) return "protected";
        // An empty answer means the piece can be stored. The tests above come first, so a worn
        // piece is reported as assigned even when the stash is also full.
        return stash_room > 0 ? "" : "stash full";
    }
    bool store_loot(int64_t index, const std::string& uid) override {
        commands.push_back("store_loot " + std::to_string(index) + " " + uid);
        if (refuse_commands || index < 0 || index >= int64_t(loot_list.size()) || stash_room <= 0) return false;
        const sim::LootView& piece = loot_list[size_t(index)];
        if (piece.uid != uid || !piece.held.empty() || piece.locked) return false;
        // The copy has to come before the erase below, because `piece` refers to the element being
        // removed.
        stash_list.push_back(to_stash(piece));
        reindex_stash();
        loot_list.erase(loot_list.begin() + index);
        reindex_loot();
        --stash_room;
        return true;
    }
    bool raise_element(const std::string& id, const std::string& branch) override {
        commands.push_back("raise_element " + id + " " + branch);
        auto it = elements_of.find(id);
        if (refuse_commands || it == elements_of.end()) return false;
        sim::ElementTree& e = it->second;
        const auto b = e.branches.find(branch);
        // Needs a known branch, a free point and a rank below the maximum. At rank 4 of 5 with one
        // point free the branch reaches 5, and the next call fails on both counts.
        if (b == e.branches.end() || e.points_free < 1 || b->second.rank >= b->second.max) return false;
        b->second.rank += 1;
        e.points_free -= 1;
        return true;
    }
    bool reset_elements(const std::string& id) override {
        commands.push_back("reset_elements " + id);
        const int64_t cost = element_reset_cost(id);
        auto it = elements_of.find(id);
        // A cost of zero or less refuses the reset, so a test has to script a price in
        // `reset_costs` before this can succeed.
        if (refuse_commands || it == elements_of.end() || cost <= 0 || economy_rec.gold < cost) return false;
        economy_rec.gold -= cost;
        int64_t spent = 0;
        for (auto& [branch, b] : it->second.branches) {
            // Each rank was bought with one point, so the sum of the ranks is what comes back.
            // Ranks 2, 0, 1, 0 with one point free give four free points.
            spent += b.rank;
            b.rank = 0;
        }
        it->second.points_free += spent;
        return true;
    }

    // ---- inventory, stash and buy-back: scripted lists; the commands are
    // recorded ("take_from_stash 0 uid", "buy_back_loot 3", ...) and applied
    // as the game does (uids checked, room checked, gold moved).
    std::vector<sim::StashView> stash_list;
    int64_t stash_slots = 72;
    // Keyed by the position a piece had when the test set it. Taking a piece out does not move
    // these keys or those in `salvage_full`, so they need setting again before another salvage.
    std::map<int64_t, int64_t> salvage_shards;  // stash index -> shards
    std::vector<int64_t> salvage_full;          // stash indices whose salvage would overflow
    std::map<int64_t, sim::SynthesisOffer> synthesis_offers;
    // Keyed by position in `loot_list`; forge_loot uses up the entry it applies, and other changes
    // to the inventory leave the keys where they are.
    std::map<int64_t, sim::ForgeOffer> forge_offers;
    sim::StateJson engravings = sim::StateJson::object();
    sim::StateJson inscriptions = sim::StateJson::object();

    std::vector<sim::StashView> stash() const override { return stash_list; }
    int64_t stash_capacity() const override { return stash_slots; }
    int64_t stash_salvage_shards(int64_t i) const override {
        const auto it = salvage_shards.find(i);
        return it == salvage_shards.end() ? 0 : it->second;
    }
    bool stash_salvage_full(int64_t i) const override {
        return std::find(salvage_full.begin(), salvage_full.end(), i) != salvage_full.end();
    }
    std::optional<sim::SynthesisOffer> synthesis_offer(int64_t i) const override {
        const auto it = synthesis_offers.find(i);
        // The explicit optional gives both branches one type, as std::nullopt and an offer have
        // none in common.
        return it == synthesis_offers.end() ? std::nullopt : std::optional<sim::SynthesisOffer>(it->second);
    }
    int64_t synthesis_ready_count(const std::string& kind, int64_t grade, bool with_stash) const override {
        int64_t n = 0;
        // The condition adds 0 or 1 per piece. With three blades of grade 0, one of them locked,
        // this gives 2; a matching blade in the stash makes it 3 when `with_stash` is set.
        for (const sim::LootView& l : loot_list) n += l.art == kind && l.grad == grade && l.held.empty() && !l.locked;
        if (with_stash)
            for (const sim::StashView& s : stash_list) n += s.art == kind && s.grad == grade;
        return n;
    }
    std::optional<sim::ForgeOffer> forge_offer(int64_t i) const override {
        const auto it = forge_offers.find(i);
        return it == forge_offers.end() ? std::nullopt : std::optional<sim::ForgeOffer>(it->second);
    }
    sim::StateJson engraving_catalog() const override { return engravings; }
    sim::StateJson inscription_catalog() const override { return inscriptions; }

    static sim::StashView to_stash(const sim::LootView& l) {
        sim::StashView s;
        // Index, wearer and lock are not carried over, and callers only move unworn, unlocked
        // pieces. A new property of a piece has to be added both here and in to_loot, or it is
        // lost on the way through the stash.
        s.uid = l.uid, s.art = l.art, s.grad = l.grad, s.name = l.name, s.bonus = l.bonus, s.affixes = l.affixes;
        s.sockets = l.sockets, s.gems = l.gems, s.engraving = l.engraving, s.inscription = l.inscription;
        s.wert = l.wert;
        return s;
    }
    static sim::LootView to_loot(const sim::StashView& s) {
        sim::LootView l;
        // The piece arrives without a wearer, and its index is not valid until the caller runs
        // reindex_loot.
        l.uid = s.uid, l.art = s.art, l.grad = s.grad, l.name = s.name, l.bonus = s.bonus, l.affixes = s.affixes;
        l.sockets = s.sockets, l.gems = s.gems, l.engraving = s.engraving, l.inscription = s.inscription;
        l.wert = s.wert;
        return l;
    }
    void reindex_stash() {
        for (size_t i = 0; i < stash_list.size(); ++i) stash_list[i].index = int64_t(i);
    }
    bool stash_piece_is(int64_t i, const std::string& uid) const {
        // An empty uid matches nothing, even a stash piece whose own uid is empty. The bounds are
        // tested before the element is read.
        return i >= 0 && i < int64_t(stash_list.size()) && !uid.empty() && stash_list[size_t(i)].uid == uid;
    }
    bool take_from_stash(int64_t i, const std::string& uid) override {
        commands.push_back("take_from_stash " + std::to_string(i) + " " + uid);
        if (refuse_commands || !stash_piece_is(i, uid) || int64_t(loot_list.size()) >= capacity) return false;
        // Copied into the inventory first, since the erase that follows destroys the source.
        loot_list.push_back(to_loot(stash_list[size_t(i)]));
        stash_list.erase(stash_list.begin() + i);
        reindex_loot();
        reindex_stash();
        return true;
    }
    int64_t take_all_from_stash() override {
        commands.push_back("take_all_from_stash");
        int64_t n = 0;
        // Takes from the front until the stash is empty or the inventory is full. With 38 pieces,
        // a capacity of 40 and five in the stash, two move over, three stay and the answer is 2.
        while (!refuse_commands && !stash_list.empty() && int64_t(loot_list.size()) < capacity) {
            loot_list.push_back(to_loot(stash_list.front()));
            stash_list.erase(stash_list.begin());
            ++n;
        }
        reindex_loot();
        reindex_stash();
        return n;
    }
    bool sell_from_stash(int64_t i, const std::string& uid) override {
        commands.push_back("sell_from_stash " + std::to_string(i) + " " + uid);
        if (refuse_commands || !stash_piece_is(i, uid)) return false;
        // Only the gold moves: the piece is not added to `sold` and no journal entry is written,
        // so it cannot be bought back.
        economy_rec.gold += stash_list[size_t(i)].wert;
        stash_list.erase(stash_list.begin() + i);
        reindex_stash();
        return true;
    }
    bool salvage_from_stash(int64_t i, const std::string& uid) override {
        commands.push_back("salvage_from_stash " + std::to_string(i) + " " + uid);
        if (refuse_commands || !stash_piece_is(i, uid) || stash_salvage_full(i)) return false;
        // The shards are looked up while `i` still names this piece, before the erase moves the
        // rest down.
        economy_rec.tamahagane += stash_salvage_shards(i);
        stash_list.erase(stash_list.begin() + i);
        reindex_stash();
        return true;
    }
    int64_t store_all_loot() override {
        commands.push_back("store_all_loot");
        int64_t n = 0;
        // The index advances only when a piece stays behind. After an erase the next piece sits at
        // the same position, and stepping on would skip it.
        for (size_t i = 0; !refuse_commands && i < loot_list.size();) {
            const sim::LootView& l = loot_list[i];
            // Compared with `stash_slots` on every turn, so once the stash is full the remaining
            // pieces are passed over and stay in the inventory.
            if (!l.held.empty() || l.locked || int64_t(stash_list.size()) >= stash_slots) {
                ++i;
                continue;
            }
            stash_list.push_back(to_stash(l));
            loot_list.erase(loot_list.begin() + int64_t(i));
            ++n;
        }
        reindex_loot();
        reindex_stash();
        return n;
    }
    bool forge_loot(int64_t i, int64_t grade) override {
        commands.push_back("forge_loot " + std::to_string(i) + " " + std::to_string(grade));
        const auto offer = forge_offer(i);
        // The offer is tested before the piece is read, so a position without an offer never
        // reaches the subscript; a scripted offer has to name a position that exists. The grade
        // the view saw must still match, or the view was showing an older state.
        if (refuse_commands || !offer || loot_list[size_t(i)].grad != grade || !offer->unlocked ||
            economy_rec.gold < offer->preis)
            return false;
        economy_rec.gold -= offer->preis;
        loot_list[size_t(i)].grad = offer->grad;
        loot_list[size_t(i)].bonus = offer->bonus;
        loot_list[size_t(i)].name = offer->name;
        // The offer is spent, so a second forge on this position is refused until the test scripts
        // the next one.
        forge_offers.erase(i);
        return true;
    }
    // Recorded as "sell_loot_many 3,1"; sells the listed unworn, unlocked
    // pieces from the highest index down, as the game does; the gold sum.
    int64_t sell_loot_many(const std::vector<int64_t>& list) override {
        std::string line = "sell_loot_many ";
        for (size_t i = 0; i < list.size(); ++i) {
            if (i > 0) line += ',';
            line += std::to_string(list[i]);
        }
        commands.push_back(line);
        if (refuse_commands) return 0;
        std::vector<int64_t> order = list;
        // Sorting through reverse iterators puts the highest index first. Selling 3 before 1
        // leaves position 1 where it was, while the other way round 3 would name a different
        // piece.
        std::sort(order.rbegin(), order.rend());
        // Removes repeats, which are neighbours after sorting: 1, 3, 1 becomes 3, 1. Otherwise the
        // second 1 would sell the piece that moved into its place.
        order.erase(std::unique(order.begin(), order.end()), order.end());
        int64_t gold = 0;
        for (const int64_t i : order) {
            // A bad, locked or worn entry is skipped and the rest of the list is still sold.
            if (i < 0 || i >= int64_t(loot_list.size()) || loot_list[size_t(i)].locked || !loot_list[size_t(i)].held.empty())
                continue;
            // sell_loot only answers yes or no, so the amount is taken from the change in gold.
            const int64_t before = economy_rec.gold;
            const size_t n = commands.size();
            sell_loot(i);
            // sell_loot logs its own line; cutting the log back to its former length drops it.
            commands.resize(n);  // one command, not one per piece
            gold += economy_rec.gold - before;
        }
        // One signal for the whole sale, carrying the new total and the sum. Pieces worth 10 and 5
        // sold at 100 gold emit 115 and 15; if nothing was earned, nothing is emitted.
        if (gold > 0) signals_.gold_changed.emit(economy_rec.gold, gold);
        return gold;
    }

    // ---- equipment sets: hero -> slot -> kind -> uid, read and changed as
    // the game does; the commands are recorded ("save_equipment_set id 0").
    std::map<std::string, std::map<int64_t, std::map<std::string, std::string>>> equipment_sets;
    // Refuses save_equipment_set alone, so a test can show a failed save while other commands
    // still work.
    bool refuse_set_save = false;

    sim::EquipmentSetOffer equipment_set_offer(const std::string& hero_id, int64_t slot) const override {
        sim::EquipmentSetOffer offer;
        const auto hero = equipment_sets.find(hero_id);
        // Tests that the slot is there before `at` is used below, which would throw for a missing
        // one. The offer returned here has not been marked as saved.
        if (hero == equipment_sets.end() || hero->second.count(slot) == 0) return offer;
        // Set ahead of the checks, so a set that cannot be put on now still counts as saved and
        // shows its pieces with the reason.
        offer.saved = true;
        offer.pieces = hero->second.at(slot);
        const auto all = equipment_recipients();
        if (std::none_of(all.begin(), all.end(), [&](const sim::PartySnapshot& h) { return h.hero_id == hero_id; })) {
            offer.reason = "Fighter unavailable.";
            return offer;
        }
        // Stops at the first piece that is missing or worn by someone else, so the reason names
        // one piece and `indices` may be partly filled. It is complete only when `ok` is set.
        for (const auto& named : offer.pieces) {
            const std::string& kind = named.first;
            const std::string& uid = named.second;
            const std::string word = kind == "ki" ? "Charm" : kind == "blade" ? "Blade" : "Guard";
            // Uid and kind both have to match, so a saved blade that convert_loot has turned into
            // a guard counts as missing.
            const auto it = std::find_if(loot_list.begin(), loot_list.end(),
                                         [&](const sim::LootView& l) { return l.uid == uid && l.art == kind; });
            if (it == loot_list.end()) {
                offer.reason = "Missing " + word + ". It may have been sold or consumed.";
                return offer;
            }
            // A piece this hero already wears is fine; only another wearer blocks the set.
            if (!it->held.empty() && it->held != hero_id) {
                offer.reason = word + " is assigned to another fighter.";
                return offer;
            }
            // Takes the piece's own index, which apply_equipment_set uses as a position, so
            // `loot_list` must have been reindexed after its last change.
            offer.indices.push_back(it->index);
        }
        offer.ok = true;
        offer.reason = "Ready. Empty saved slots will be unequipped.";
        return offer;
    }
    bool save_equipment_set(const std::string& hero_id, int64_t slot) override {
        commands.push_back("save_equipment_set " + hero_id + " " + std::to_string(slot));
        if (refuse_commands || refuse_set_save || slot < 0 || slot > 2) return false;
        std::map<std::string, std::string> pieces;
        // Collects what the hero wears by kind. A hero wearing nothing saves an empty set, and
        // applying that later takes everything off.
        for (const sim::LootView& l : loot_list)
            if (l.held == hero_id) pieces[l.art] = l.uid;
        equipment_sets[hero_id][slot] = pieces;
        signals_.equipment_sets_changed.emit();
        return true;
    }
    bool clear_equipment_set(const std::string& hero_id, int64_t slot) override {
        commands.push_back("clear_equipment_set " + hero_id + " " + std::to_string(slot));
        // For a hero without sets the subscript adds an empty entry; equipment_set_offer still
        // reports nothing saved for it.
        if (refuse_commands || equipment_sets[hero_id].erase(slot) == 0) return false;
        signals_.equipment_sets_changed.emit();
        return true;
    }
    bool apply_equipment_set(const std::string& hero_id, int64_t slot) override {
        commands.push_back("apply_equipment_set " + hero_id + " " + std::to_string(slot));
        // The whole set is checked before anything changes, so a set with one missing piece leaves
        // the hero's gear as it was.
        const sim::EquipmentSetOffer offer = equipment_set_offer(hero_id, slot);
        if (refuse_commands || !offer.ok) return false;
        // Takes everything off first, so kinds the saved set does not name end up empty.
        for (sim::LootView& l : loot_list)
            if (l.held == hero_id) l.held.clear(), l.traeger.clear();
        for (const int64_t i : offer.indices) loot_list[size_t(i)].held = hero_id;
        signals_.loot_changed.emit();
        return true;
    }

    // ---- synthesis: recorded ("synthesize_loot 0,1,2 blade 0", "synthesize_all_loot blade 0 1");
    // synthesize_loot fuses the three pieces into `synthesis_result` (appended)
    // unless refused; synthesize_all_loot answers `synthesis_groups`.
    std::optional<sim::LootView> synthesis_result;
    int64_t synthesis_groups = 0;
    bool synthesize_loot(const std::vector<int64_t>& indices, const std::string& kind, int64_t grade) override {
        std::string line = "synthesize_loot ";
        for (size_t i = 0; i < indices.size(); ++i) {
            if (i > 0) line += ',';
            line += std::to_string(indices[i]);
        }
        commands.push_back(line + " " + kind + " " + std::to_string(grade));
        // Exactly three pieces are fused. The indices themselves are taken as given, so they have
        // to be distinct positions in `loot_list`.
        if (refuse_commands || !synthesis_result || indices.size() != 3) return false;
        std::vector<int64_t> order = indices;
        std::sort(order.rbegin(), order.rend());
        // Goes from the highest index down, so the erases do not shift the positions still to
        // come. Fusing 0, 1, 2 out of four leaves the former 3 at 0 and puts the result at 1.
        for (const int64_t i : order) loot_list.erase(loot_list.begin() + i);
        loot_list.push_back(*synthesis_result);
        reindex_loot();
        // The offers are keyed by position, and the positions have just moved, so none of them can
        // be kept.
        synthesis_offers.clear();
        return true;
    }
    int64_t synthesize_all_loot(const std::string& kind, int64_t grade, bool include_stash) override {
        commands.push_back("synthesize_all_loot " + kind + " " + std::to_string(grade) + " " +
                           std::to_string(int(include_stash)));
        // Only answers the scripted number; the inventory and the stash stay as they are.
        return refuse_commands ? 0 : synthesis_groups;
    }

    // ---- the workshop: forge previews scripted by index; reforge as the game
    // decides it (unknown index, locked, no affixes, gold short), paying
    // `reforge_costs` and putting `reforge_affixes` on the piece. The other
    // workshop commands follow the game's rules over the scripted lists; buy_gem
    // is recorded and refused unless `workshop_accepts`.
    std::map<int64_t, sim::ForgeEffectPreview> forge_previews;
    std::map<int64_t, int64_t> reforge_costs;
    std::vector<sim::Affix> reforge_affixes{{"keen", 0.125}};
    // Indexed by grade, so a piece of grade 2 yields 4 shards; salvage_preview gives 0 for a grade
    // outside the list.
    std::vector<int64_t> shards_per_grade{1, 2, 4, 8};
    bool selection_full = false;  // what salvage_selection_full answers
    int64_t convert_price = 5;
    bool workshop_accepts = false;
    std::optional<sim::ForgeEffectPreview> forge_effect_preview(int64_t i) const override {
        const auto it = forge_previews.find(i);
        return it == forge_previews.end() ? std::nullopt : std::optional<sim::ForgeEffectPreview>(it->second);
    }
    int64_t reforge_cost(int64_t i) const override {
        const auto it = reforge_costs.find(i);
        // An unscripted price is zero, so reforging such a piece is not refused for lack of gold.
        return it == reforge_costs.end() ? 0 : it->second;
    }
    std::string reforge_block_reason(int64_t i) const override {
        if (i < 0 || i >= int64_t(loot_list.size())) return "invalid item";
        const sim::LootView& l = loot_list[size_t(i)];
        if (l.locked) return "protected";
        if (l.affixes.empty()) return "no effects";
        if (economy_rec.gold < reforge_cost(i)) return "not enough gold";
        return {};
    }
    bool reforge_loot(int64_t i, const std::string& uid, std::string* reason) override {
        commands.push_back("reforge_loot " + std::to_string(i) + " " + uid);
        if (reason) reason->clear();
        // The uid is compared only when the index is in range; an index out of range goes to
        // reforge_block_reason, which gives the same answer without touching the list.
        const std::string why = i >= 0 && i < int64_t(loot_list.size()) && loot_list[size_t(i)].uid != uid
                                    ? "invalid item"
                                    : reforge_block_reason(i);
        if (refuse_commands || !why.empty()) {
            if (reason) *reason = why;
            return false;
        }
        economy_rec.gold -= reforge_cost(i);
        // Replaces all effects at once instead of adding to the old ones.
        loot_list[size_t(i)].affixes = reforge_affixes;
        signals_.loot_changed.emit();
        return true;
    }
    // Gems as the game sets them: from the stock, else bought for gold.
    std::string insert_gem_reason(int64_t i, const std::string& uid, int64_t socket,
                                  const std::string& gem) const override {
        if (i < 0 || i >= int64_t(loot_list.size()) || loot_list[size_t(i)].uid != uid) return "invalid item";
        const sim::LootView& l = loot_list[size_t(i)];
        const auto offer = gems.find(gem);
        if (offer == gems.end()) return "unknown gem";
        if (socket < 0 || socket >= l.sockets) return "invalid socket";
        // `gems` holds only filled sockets and may be shorter than `sockets`, so the position is
        // tested before it is read.
        if (socket < int64_t(l.gems.size()) && l.gems[size_t(socket)] == gem) return "same gem";
        const auto owned = gem_counts.find(gem);
        // Gold matters only when none is in stock: with one gem owned the insert is allowed at
        // zero gold.
        if ((owned == gem_counts.end() || owned->second <= 0) && economy_rec.gold < offer->second.cost)
            return "not enough gold";
        return {};
    }
    // Salvage as the game previews it: the grade's shards, the gems back, the
    // engraving and inscription lost; worn and locked pieces refused.
    std::optional<sim::SalvagePreview> salvage_preview(int64_t i) const override {
        if (i < 0 || i >= int64_t(loot_list.size())) return std::nullopt;
        const sim::LootView& l = loot_list[size_t(i)];
        sim::SalvagePreview p;
        p.uid = l.uid;
        p.shards = l.grad >= 0 && l.grad < int64_t(shards_per_grade.size()) ? shards_per_grade[size_t(l.grad)] : 0;
        p.gems = int64_t(l.gems.size());
        p.engraving = l.engraving;
        p.inscription = l.inscription;
        // A refused piece still gets its full preview, so a window can show the yield beside the
        // reason; salvage_loot goes ahead only when this is empty.
        p.reason = !l.held.empty() ? "assigned" : l.locked ? "protected" : "";
        return p;
    }
    bool salvage_selection_full(const std::vector<int64_t>&) const override { return selection_full; }
    std::vector<int64_t> salvage_shards_per_grade() const override { return shards_per_grade; }
    int64_t convert_cost(int64_t i) const override {
        return i >= 0 && i < int64_t(loot_list.size()) ? convert_price : 0;
    }
    std::string convert_block_reason(int64_t i, const std::string& kind) const override {
        if (i < 0 || i >= int64_t(loot_list.size())) return "invalid item";
        const sim::LootView& l = loot_list[size_t(i)];
        if (kind != "blade" && kind != "guard" && kind != "ki") return "unknown type";
        if (l.art == kind) return "same type";
        // Wearer and lock are checked before the price, so a worn piece reads as assigned even
        // when tamahagane is short as well.
        if (!l.held.empty()) return "assigned";
        if (l.locked) return "protected";
        if (economy_rec.tamahagane < convert_price) return "not enough tamahagane";
        return {};
    }
    // Engravings and inscriptions as the game prices and refuses them, over
    // the scripted catalogues `engravings` and `inscriptions`.
    int64_t engraving_cost(int64_t i, const std::string& id) const override {
        if (i < 0 || i >= int64_t(loot_list.size()) || !engravings.contains(id)) return 0;
        // The price grows with the grade and is at least 1: 3 shards at grade 2 cost 3 * 3 = 9,
        // and an entry without "shards" costs 1.
        return std::max<int64_t>(1, engravings.at(id).value("shards", int64_t{0}) * (loot_list[size_t(i)].grad + 1));
    }
    std::string engraving_block_reason(int64_t i, const std::string& id) const override {
        if (i < 0 || i >= int64_t(loot_list.size())) return "invalid item";
        // Has to come before the price test: engraving_cost answers 0 for an unknown id, which
        // would count as affordable.
        if (!engravings.contains(id)) return "unknown engraving";
        if (loot_list[size_t(i)].engraving == id) return "same engraving";
        if (economy_rec.tamahagane < engraving_cost(i, id)) return "not enough tamahagane";
        return {};
    }
    int64_t inscription_cost(int64_t, const std::string& id) const override {
        // The piece does not matter here: unlike an engraving, an inscription costs the same at
        // every grade.
        return inscriptions.contains(id) ? std::max<int64_t>(1, inscriptions.at(id).value("shards", int64_t{0})) : 0;
    }
    std::string inscription_block_reason(int64_t i, const std::string& id) const override {
        if (i < 0 || i >= int64_t(loot_list.size())) return "invalid item";
        // Tested ahead of the id, so a piece below grade 3 gets this answer for any inscription,
        // known or not.
        if (loot_list[size_t(i)].grad < 3) return "not ancient";
        if (!inscriptions.contains(id)) return "unknown inscription";
        if (loot_list[size_t(i)].inscription == id) return "same inscription";
        if (economy_rec.tamahagane < inscription_cost(i, id)) return "not enough tamahagane";
        return {};
    }
    bool workshop_command(const std::string& line, std::string* reason) {
        commands.push_back(line);
        const bool ok = workshop_accepts && !refuse_commands;
        if (reason) *reason = ok ? std::string() : std::string("invalid item");
        return ok;
    }
    bool buy_gem(const std::string& gem) override { return workshop_command("buy_gem " + gem, nullptr); }
    bool insert_gem(int64_t i, const std::string& uid, int64_t socket, const std::string& gem,
                    std::string* reason) override {
        commands.push_back("insert_gem " + std::to_string(i) + " " + uid + " " + std::to_string(socket) + " " + gem);
        std::string why = insert_gem_reason(i, uid, socket, gem);
        // Given only when the rules would have allowed the insert, so a real reason is not hidden
        // by the scripted refusal.
        if (refuse_commands && why.empty()) why = "refused";
        if (reason) *reason = why;
        if (!why.empty()) return false;
        // Adds the gem with a count of zero if it was never owned, which the next line then treats
        // as none in stock.
        int64_t& owned = gem_counts[gem];
        // Buys one gem when the stock is empty, and the decrement below uses it. At a cost of 50
        // and 80 gold this leaves 30 gold and a stock of 0; with two in stock the gold stays at 80
        // and the stock falls to 1.
        if (owned <= 0) economy_rec.gold -= gems.at(gem).cost, owned = 1;
        --owned;
        sim::LootView& l = loot_list[size_t(i)];
        // A filled socket is overwritten and the gem that was in it does not return to the stock.
        // Otherwise the gem goes to the end of the list, which keeps the list free of gaps.
        if (socket < int64_t(l.gems.size())) l.gems[size_t(socket)] = gem;
        else l.gems.push_back(gem);
        signals_.loot_changed.emit();
        return true;
    }
    bool engrave_loot(int64_t i, const std::string& uid, const std::string& id, std::string* reason) override {
        commands.push_back("engrave_loot " + std::to_string(i) + " " + uid + " " + id);
        return mark_piece(i, uid, id, engraving_block_reason(i, id), engraving_cost(i, id), false, reason);
    }
    bool inscribe_loot(int64_t i, const std::string& uid, const std::string& id, std::string* reason) override {
        commands.push_back("inscribe_loot " + std::to_string(i) + " " + uid + " " + id);
        return mark_piece(i, uid, id, inscription_block_reason(i, id), inscription_cost(i, id), true, reason);
    }
    bool mark_piece(int64_t i, const std::string& uid, const std::string& id, std::string why, int64_t cost,
                    bool inscription, std::string* reason) {
        // An empty reason proves the index is in range, because both block checks test it first.
        // Only then can the piece be read to compare its uid.
        if (why.empty() && loot_list[size_t(i)].uid != uid) why = "invalid item";
        if (refuse_commands && why.empty()) why = "refused";
        if (reason) *reason = why;
        if (!why.empty()) return false;
        economy_rec.tamahagane -= cost;
        (inscription ? loot_list[size_t(i)].inscription : loot_list[size_t(i)].engraving) = id;
        signals_.loot_changed.emit();
        return true;
    }
    bool salvage_loot(int64_t i, const std::string& uid) override {
        commands.push_back("salvage_loot " + std::to_string(i) + " " + uid);
        const auto p = salvage_preview(i);
        // The preview is empty for an index out of range, so it is tested before its fields are
        // read.
        if (refuse_commands || !p || p->uid != uid || !p->reason.empty()) return false;
        economy_rec.tamahagane += p->shards;
        // The gems go back to the stock before the erase below destroys the list they are read
        // from.
        for (const std::string& g : loot_list[size_t(i)].gems) ++gem_counts[g];
        loot_list.erase(loot_list.begin() + i);
        reindex_loot();
        signals_.loot_changed.emit();
        return true;
    }
    bool convert_loot(int64_t i, const std::string& uid, const std::string& kind, std::string* reason) override {
        commands.push_back("convert_loot " + std::to_string(i) + " " + uid + " " + kind);
        std::string why = convert_block_reason(i, kind);
        // Checked after convert_block_reason, which has already ruled out an index outside the
        // list.
        if (why.empty() && loot_list[size_t(i)].uid != uid) why = "invalid item";
        if (why.empty() && refuse_commands) why = "refused";
        if (reason) *reason = why;
        if (!why.empty()) return false;
        economy_rec.tamahagane -= convert_price;
        loot_list[size_t(i)].art = kind;
        signals_.loot_changed.emit();
        return true;
    }

    // ---- equip comparison: previews scripted by (index, hero); unscripted:
    // "already worn" for the wearer, "worn by another hero", else "invalid item".
    std::map<std::pair<int64_t, std::string>, sim::EquipPreview> equip_previews;
    sim::EquipPreview equip_preview(int64_t index, const std::string& hero_id) const override {
        // A scripted preview wins over the built-in answers, even for an index that is not in
        // `loot_list`.
        if (const auto it = equip_previews.find({index, hero_id}); it != equip_previews.end()) return it->second;
        sim::EquipPreview p;
        // The bounds come first because the following branches read the piece.
        if (index < 0 || index >= int64_t(loot_list.size())) p.grund = "invalid item";
        else if (loot_list[size_t(index)].held == hero_id) p.grund = "already worn";
        else if (!loot_list[size_t(index)].held.empty()) p.grund = "worn by another hero";
        else p.grund = "invalid item";
        return p;
    }

    // ---- material vault: scripted as a whole (no materials, no slots by default)
    sim::MaterialVaultView vault_view;
    sim::MaterialVaultView material_vault() const override { return vault_view; }

    // ---- defaults for what the tests above do not script
    std::vector<sim::StarterHero> starter_list;
    std::vector<sim::StarterHero> starter_heroes() const override { return starter_list; }
    bool choose_starter(const std::string& id) override {
        commands.push_back("choose_starter " + id);
        // Works once: a successful choice clears the pending flag, so the next is refused. The id
        // is only logged, and no hero is added to the party.
        if (refuse_commands || !starter_pending) return false;
        starter_pending = false;
        return true;
    }
    std::string next_recruit() const override { return {}; }
    std::vector<sim::GoalEntry> goal_list;
    std::vector<sim::GoalEntry> next_goals(int64_t n) const override {
        auto out = goal_list;
        // A negative `n` returns the whole list; the sign test must come first, since the cast
        // would turn it into a huge size. With five goals, n = 2 returns the first two.
        if (n >= 0 && out.size() > size_t(n)) out.resize(size_t(n));
        return out;
    }
    // The answers from here to raise_mastery depend on no field, and the commands among them leave
    // no line in `commands`. A derived fake that needs them scripted overrides them.
    double card_bonus(const std::string&) const override { return 0.0; }
    int64_t heal_focus_cost() const override { return 1; }
    bool in_danger() const override { return false; }
    bool use_heal_wave() override { return false; }
    bool use_heal_focus() override { return false; }
    void mark_loot_seen() override {}
    bool buy_equipment(const std::string&) override { return false; }
    bool recruit_next_hero() override { return false; }
    bool take_card(int64_t, const std::string&) override { return false; }
    bool buy_auto_revives(int64_t) override { return false; }
    std::optional<sim::FighterUpgradeOffer> fighter_upgrade_offer(const std::string&, const std::string&) const override {
        return std::nullopt;
    }
    sim::TrainingGate training_gate(const std::string&, const std::string&) const override { return {}; }
    std::optional<sim::TrainingPreview> hero_training_preview(const std::string&, const std::string&) const override {
        return std::nullopt;
    }
    std::vector<sim::SkillTierEntry> skill_tiers() const override { return {}; }
    std::optional<sim::SkillTierEntry> skill_tier_for_level(int64_t) const override { return std::nullopt; }
    std::optional<sim::SkillSlotsInfo> skill_slots_info(const std::string&) const override { return std::nullopt; }
    std::string skill_kind_name(const std::string& kind) const override { return kind; }
    sim::MasteryTree mastery() const override { return {}; }
    bool buy_fighter_upgrade(const std::string&, const std::string&) override { return false; }
    sim::SkillSlotResult set_skill_slot(const std::string&, int64_t, const std::string&) override {
        // Fails for every hero, as skill_slots_info knows none either.
        return {false, "unknown hero", std::nullopt};
    }
    bool train_hero(const std::string&, const std::string&) override { return false; }
    bool raise_mastery(const std::string&) override { return false; }

    // ---- the map window: league records, best times, offers and travel as
    // the game answers them for the scripted world view
    std::vector<LeagueInfo> league_list;
    std::map<std::pair<int64_t, int64_t>, double> best_times;
    std::map<std::pair<int64_t, int64_t>, DestinationLoot> destination_offers;
    std::map<int64_t, ChapterReward> chapter_rewards;
    bool hold = false;
    double first_clear_rate = 0.0;
    std::vector<bool> hold_calls;
    LeagueInfo league_at(int64_t l) const override {
        if (league_list.empty()) return {};
        // Clamped as in league_name_at: with five leagues, index 8 gives the last and -1 the
        // first. The empty list is handled above because it has no last entry.
        return league_list[size_t(std::clamp<int64_t>(l, 0, int64_t(league_list.size()) - 1))];
    }
    double best_time(int64_t l, int64_t w) const override {
        const auto it = best_times.find({l, w});
        return it == best_times.end() ? 0.0 : it->second;
    }
    DestinationLoot destination_loot(int64_t l, int64_t w) const override {
        // Waves count from 1, and the one after waves_per_league is the boss, so with 8 waves 9 is
        // still valid and 10 is not. A target outside the world gets a default record, even if the
        // test scripted an offer for it.
        if (l < 0 || l >= world_rec.league_count || w < 1 || w > world_rec.waves_per_league + 1) return {};
        const auto it = destination_offers.find({l, w});
        if (it != destination_offers.end()) return it->second;
        DestinationLoot none;
        // Marks a valid destination without a scripted offer as known, which keeps it apart from a
        // target outside the world.
        none.known = true;
        return none;
    }
    bool boss_hold() const override { return hold; }
    ChapterReward chapter_reward(int64_t l) const override {
        const auto it = chapter_rewards.find(l);
        return it == chapter_rewards.end() ? ChapterReward{} : it->second;
    }
    double first_clear_gold_rate() const override { return first_clear_rate; }
    // Travel within the reached stages (not to the one the party is on).
    bool travel_to(int64_t l, int64_t w) override {
        commands.push_back("travel_to " + std::to_string(l) + " " + std::to_string(w));
        // Stages in one league: the waves plus the boss.
        const int64_t per = world_rec.waves_per_league + 1;
        // Stages are numbered through all leagues as l * per + w. With 8 waves per league, wave 3
        // of league index 1 is stage 9 + 3 = 12, so it is refused while best_stage is 11.
        if (refuse_commands || l < 0 || l >= world_rec.league_count || w < 1 || w > per ||
            l * per + w > world_rec.best_stage || (l == world_rec.league_index && w == world_rec.wave))
            return false;
        world_rec.league_index = l;
        world_rec.wave = w;
        // Kept in step with the wave, since challenge_boss relies on this flag to see that the
        // party is already at the boss.
        world_rec.is_boss = w == per;
        world_rec.encounter = 1;
        return true;
    }
    void set_boss_hold(bool on) override {
        commands.push_back(std::string("set_boss_hold ") + (on ? "1" : "0"));
        // Logged as a value and as a line in `commands`. The switch is set even while
        // `refuse_commands` is on.
        hold_calls.push_back(on);
        hold = on;
    }
    bool challenge_boss() override {
        commands.push_back("challenge_boss");
        const int64_t per = world_rec.waves_per_league + 1;
        // The boss stage of the current league must have been reached before: with 8 waves per
        // league that is stage 9 in the first league and 18 in the second.
        if (refuse_commands || world_rec.is_boss || world_rec.best_stage < world_rec.league_index * per + per)
            return false;
        world_rec.wave = per;
        world_rec.is_boss = true;
        return true;
    }
    int64_t claim_chapter_reward(int64_t l) override {
        commands.push_back("claim_chapter_reward " + std::to_string(l));
        auto it = chapter_rewards.find(l);
        if (refuse_commands || it == chapter_rewards.end() || !it->second.claimable) return 0;
        // Clearing this makes a second claim return 0 and pay nothing.
        it->second.claimable = false;
        it->second.claimed = true;
        economy_rec.gold += it->second.value;
        return it->second.value;
    }

    sim::PartySnapshot& add_hero(int64_t slot, std::string id, std::string cls, double x) {
        sim::PartySnapshot h;
        h.slot = slot;
        h.hero_id = std::move(id);
        // Taken from the record because `id` has been moved from; the name shown is therefore the
        // id until the test changes it.
        h.name = h.hero_id;
        h.class_id = std::move(cls);
        h.x = x;
        h.hp = 100;
        h.hp_max = 100;
        h.lives = 3;
        h.lives_max = 3;
        party_list.push_back(h);
        // Refers into `party_list`, so further fields can be set on it directly, but only until
        // the next hero is added. The slot is used as given, so tests pass the hero's position.
        return party_list.back();
    }
    sim::FoeRecord& add_foe(int64_t slot, double x, std::string sprite = "foe_ashigaru",
                            std::string kind = "klinge") {
        sim::FoeRecord f;
        f.slot = slot;
        f.x = x;
        f.sprite = std::move(sprite);
        f.kampfart = std::move(kind);
        f.hp = 50;
        f.hp_max = 50;
        // Derived from the kind of fighting, so "bogen" shoots and the default "klinge" does not.
        // The list is separate from `ranged_classes`, and changing that map does not alter foes.
        f.ranged = f.kampfart == "bogen" || f.kampfart == "beam" || f.kampfart == "feuer" || f.kampfart == "frost";
        foe_list.push_back(f);
        // Valid until the next add_foe, which may move the records.
        return foe_list.back();
    }
};

// The stage the battle view's tests and benchmarks draw: three heroes, two
// foes, wave 3 of 8 in the first of five leagues.
inline void stage_fight(FakeSimPort& port) {
    // Adds to what the port already holds, so it expects a fresh one; a second call would give two
    // heroes the same slot.
    port.add_hero(0, "crimson_ronin", "klinge", 34);
    port.add_hero(1, "dust_scout", "speer", 26);
    port.add_hero(2, "blossom_ghost", "bogen", 18);
    port.add_foe(0, 60, "foe_ashigaru", "klinge");
    port.add_foe(1, 74, "foe_bandit_archer", "bogen");
    port.world_rec.league_id = "holz";
    port.world_rec.league_name = "Wood League";
    port.world_rec.wave = 3;
    // These numbers make nine stages per league, counting the boss. best_stage is not set here, so
    // a test that travels or challenges the boss has to set it.
    port.world_rec.waves_per_league = 8;
    port.world_rec.league_count = 5;
}

}  // namespace qv::view::testing
