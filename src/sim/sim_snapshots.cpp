// The read views of the game: each builds a fresh record from the state with
// the derived values filled in, so the windows and the battle view never read
// (or change) the live records.
#include <algorithm>

#include "sim/balance_paths.h"
#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/det_math.h"
#include "sim/safe_format.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

// The ladder shows one price per step; the steps beyond the last rising one
// repeat it, so a huge step count in the data is not listed in full.
constexpr int64_t LADDER_MAX_ENTRIES = 100;

// An id that is not in the map counts as level 0. The lookup uses find, so asking for an unknown
// id adds no entry.
int64_t level_in(const std::map<std::string, int64_t>& levels, const std::string& id) {
    auto it = levels.find(id);
    return it == levels.end() ? 0 : it->second;
}

}  // namespace

// ---- Heroes -------------------------------------------------------------------------

PartySnapshot SimCore::hero_snapshot(const HeroRecord& h, int64_t slot) const {
    // The record is filled in two halves so that refresh_party_snapshot can renew the first
    // without the second. A slot of -1 marks a hero on the bench.
    PartySnapshot s;
    hero_snapshot_live(h, slot, s);
    hero_snapshot_derived(h, s);
    return s;
}

// Needs nothing but the hero record and the slot. It must leave the fields of
// hero_snapshot_derived alone, because refresh_party_snapshot may keep those from an earlier call.
void SimCore::hero_snapshot_live(const HeroRecord& h, int64_t slot, PartySnapshot& s) const {
    s.slot = slot;
    s.hero_id = h.hero_id;
    s.name = h.name;
    s.class_id = h.class_id;
    s.level = h.level;
    s.xp = h.xp;
    s.x = h.x;
    s.ki = h.ki;
    s.power_ready = h.power_ready.value_or(false);
    s.cards = h.cards.value_or(0);
    s.card_blade = h.card_blade.value_or(0);
    s.card_guard = h.card_guard.value_or(0);
    s.card_ki = h.card_ki.value_or(0);
    s.hp = std::max(0.0, h.hp);
    s.lives = std::max<int64_t>(0, h.lives);
    // A hero who is out also counts as down, but shows no countdown even if a down time is still
    // stored. With down at 8, a hero who is not out gets revive_in 8, and one who is out gets 0.
    s.is_down = h.out || h.down > 0.0;
    s.is_out = h.out;
    s.revive_in = h.out ? 0.0 : std::max(0.0, h.down);
}

// These values also draw on state outside the hero record, such as the loot list and the hero
// data. They can therefore go stale while the record itself stays the same.
void SimCore::hero_snapshot_derived(const HeroRecord& h, PartySnapshot& s) const {
    s.xp_needed = xp_needed(h);
    // The snapshot may be one that is being refreshed, so the old kinds must go first or they
    // would be listed twice.
    s.loot_arts.clear();
    for (std::string_view kind : ARTEN) {
        const bool worn = std::any_of(loot.begin(), loot.end(), [&](const LootItem& piece) {
            // Without the test for an empty holder, a hero with an empty id would seem to wear
            // every piece nobody holds.
            return piece.art == kind && !piece.held.empty() && piece.held == h.hero_id;
        });
        // A kind is listed once however many pieces of it the hero wears, and the list follows the
        // order of ARTEN. The single loot_art below is the first of them.
        if (worn) s.loot_arts.emplace_back(kind);
    }
    if (s.loot_arts.empty()) s.loot_art.clear();
    else s.loot_art = s.loot_arts.front();
    s.power_attack = power_kind_of(h);
    s.favours = jr::text_or(d.hero_by_id(h.hero_id), "favours", "");
    s.hp_max = hero_hp_max(h);
    s.damage = hero_damage(h);
    s.ki_rate = hero_ki_rate(h);
    s.attack_speed = hero_cooldown(h);
    s.lives_max = hero_lives();
}

std::vector<PartySnapshot> SimCore::party_snapshot(bool with_bench) const {
    std::vector<PartySnapshot> out;
    for (std::size_t i = 0; i < party.size(); ++i) out.push_back(hero_snapshot(party[i], static_cast<int64_t>(i)));
    if (with_bench) {
        // Bench heroes follow the party, so the first party.size() entries keep index equal to
        // slot.
        for (const auto& [id, h] : bench) out.push_back(hero_snapshot(h, -1));
    }
    return out;
}

// Updates an earlier list in place. Pass derived_kept as true only if nothing else the derived
// values depend on, such as worn loot, has changed since the list was filled; the checks here
// cover just hero, class and level.
void SimCore::refresh_party_snapshot(std::vector<PartySnapshot>& list, bool derived_kept) const {
    // Taken before the resize, because entries added by it hold no derived values yet. If the list
    // grows from 2 to 3, the entry at index 2 is always computed in full.
    const std::size_t had = list.size();
    list.resize(party.size());
    for (std::size_t i = 0; i < party.size(); ++i) {
        const HeroRecord& h = party[i];
        PartySnapshot& s = list[i];
        // Must be decided before hero_snapshot_live runs, which overwrites the id, class and level
        // compared here; afterwards they would always match.
        const bool keep = derived_kept && i < had && s.hero_id == h.hero_id && s.class_id == h.class_id && s.level == h.level;
        hero_snapshot_live(h, static_cast<int64_t>(i), s);
        if (!keep) hero_snapshot_derived(h, s);
    }
}

std::optional<PartySnapshot> SimCore::hero_details(const std::string& hero_id) const {
    for (std::size_t i = 0; i < party.size(); ++i) {
        if (party[i].hero_id == hero_id) return hero_snapshot(party[i], static_cast<int64_t>(i));
    }
    // Reached only when the hero is not in the party, so whatever is found here is reported with
    // slot -1.
    const HeroRecord* h = _find_hero(hero_id);
    if (h == nullptr) return std::nullopt;
    return hero_snapshot(*h, -1);
}

std::vector<FoeRecord> SimCore::foes_snapshot() const {
    std::vector<FoeRecord> out = foes;
    for (FoeRecord& f : out) {
        // The fallback name goes into the copy only; the live foe keeps its empty sprite.
        if (f.sprite.empty()) f.sprite = "foe";
    }
    return out;
}

// ---- Economy and world ----------------------------------------------------------------

EconomySnapshot SimCore::economy_snapshot() const {
    EconomySnapshot e;
    economy_snapshot_live(e);
    e.party_max = d.bi(bal::PARTY_MAX_SIZE);
    e.honor_multiplier = honor_mult();
    e.harmony_band = harmony_band();
    e.harmony_multiplier = harmony_mult();
    e.harmony_material = harmony_material();
    e.heal_wave_cost = heal_wave_cost();
    e.hero_lives = hero_lives();
    e.auto_revive_cap = auto_revive_cap();
    e.next_revive_cost = revive_hero_cost();
    // The loop below includes its upper end, so the list has one entry more than steps. A value of
    // 3 gives prices for 0 to 3 uses, 250 is cut to 99 and gives 100 entries, and a negative value
    // still gives the first price.
    const int64_t steps = std::clamp<int64_t>(d.bi(bal::ECONOMY_REVIVE_COST_MAX_STEPS), 0, LADDER_MAX_ENTRIES - 1);
    for (int64_t uses = 0; uses <= steps; ++uses) e.revive_cost_ladder.push_back(revive_hero_cost_for(uses));
    e.honor_title = honor_title();
    e.honor_cap = d.bi(bal::HONOR_SCALE_CAP_VIEW);
    // The honour bonus cannot exceed the tiers that lie above the base cap. With 10 tiers, a base
    // cap of 6, honour 3 and 2 tiers per honour, the product 6 is cut to 4.
    const int64_t open_tiers = std::max<int64_t>(0, d.bi(bal::EQUIPMENT_TIERS_VIEW) - d.bi(bal::EQUIPMENT_BASE_CAP));
    e.honor_equipment_bonus = std::min(sat_mul(honor, d.bi(bal::EQUIPMENT_CAP_PER_HONOR)), open_tiers);
    e.honor_dojo_bonus = sat_mul(honor, d.bi(bal::DOJO_CAP_PER_HONOR));
    return e;
}

// Plain copies of core fields with no calculation, so a caller that holds an earlier snapshot can
// renew these alone.
void SimCore::economy_snapshot_live(EconomySnapshot& e) const {
    e.gold = gold;
    e.honor = honor;
    e.tamahagane = tamahagane;
    e.gems = gems;
    e.kills_total = kills;
    e.gold_earned = gold_earned;
    e.auto_revives = auto_revives;
    e.revive_uses = revive_uses;
    e.playtime = playtime;
}

// A caller may pass an earlier snapshot to skip the data lookups for the stage. It must come from
// the same league and wave: nothing here checks that, and its texts, boss flags and encounter
// count are taken over as they are.
WorldSnapshot SimCore::world_snapshot(const WorldSnapshot* same_stage) const {
    WorldSnapshot w;
    if (same_stage != nullptr) {
        w = *same_stage;
    } else {
        const Json& lg = d.league_at(league);
        w.league_id = jr::text_or(lg, "id", "");
        w.league_name = jr::text_or(lg, "name", "");
        w.kanji = jr::text_or(lg, "kanji", "");
        w.tint = jr::text_or(lg, "tint", "#161A16");
        w.waves_per_league = waves_per_league();
        // The boss wave comes after the regular ones: with 10 waves per league, wave 11 is the
        // boss. It has no encounter event and a single encounter.
        w.is_boss = wave > w.waves_per_league;
        w.is_midboss = _is_midboss_wave();
        w.encounter_event = w.is_boss ? "" : encounter_event();
        w.pacing_variant = pacing_variant_index();
        w.encounters_per_wave = w.is_boss ? 1 : encounters_for(league, wave);
        w.league_count = d.league_count();
    }
    const int64_t per_league = w.waves_per_league;
    w.league_index = league;
    w.deaths = deaths;
    auto at_stage = deaths_by_stage.find(_time_stage(league, wave));
    w.wave_deaths = at_stage == deaths_by_stage.end() ? 0 : at_stage->second;
    w.attempt_gold = attempt_gold;
    w.wave = wave;
    w.encounter = encounter_in_wave;
    w.best_stage = best_stage;
    w.stage_now = stage_now();
    // A core before its first game has stage 0; it reads as the first stage.
    const int64_t best = std::max<int64_t>(1, best_stage);
    // Guards the division below, which would divide by zero at -1. Without regular waves the whole
    // stage number is shown as a wave of league 1.
    if (per_league <= 0) {
        w.best_league_no = 1;
        w.best_wave_no = best;
    } else {
        // Each league spans its regular waves plus the boss, and stages count from 1. With 10
        // waves per league, stage 22 gives 21 / 11 + 1 = 2 and 21 % 11 + 1 = 11, the boss of
        // league 2; stage 23 is wave 1 of league 3.
        w.best_league_no = (best - 1) / (per_league + 1) + 1;
        w.best_wave_no = (best - 1) % (per_league + 1) + 1;
    }
    return w;
}

// ---- Equipment and dojo -----------------------------------------------------------------

EquipmentSnapshot SimCore::equipment_snapshot() const {
    EquipmentSnapshot out;
    for (const std::string& slot : d.equipment_slot_ids()) {
        EquipmentSlotSnapshot s;
        s.tier = level_in(equipment, slot);
        const EquipmentTier& owned = d.tier(slot, s.tier);
        s.label = owned.label;
        s.value = owned.value;
        s.stat = owned.stat;
        // Tiers count from 0 while the cap is a number of tiers, so with a cap of 5 tier 4 is the
        // last. Only below it is the next tier looked up; at the maximum the next fields keep
        // their defaults.
        s.is_max = sat_add(s.tier, 1) >= equipment_cap(slot);
        if (!s.is_max) {
            const EquipmentTier& next = d.tier(slot, s.tier + 1);
            s.next_cost = next.cost;
            s.next_value = next.value;
            s.next_label = next.label;
        }
        out[slot] = std::move(s);
    }
    return out;
}

MaterialVaultView SimCore::material_vault() const {
    MaterialVaultView out;
    for (const Json& name : jr::list_or_empty(jr::object_or_empty(d.balance(), "equipment"), "materials"))
        if (name.is_string()) out.materials.push_back(name.get<std::string>());
    // The slots are a list in the order of the data, so each entry carries its own id, unlike the
    // keyed records of equipment_snapshot.
    for (const std::string& slot : d.equipment_slot_ids()) {
        MaterialVaultSlot s;
        s.id = slot;
        s.level = level_in(equipment, slot);
        const EquipmentTier& t = d.tier(slot, s.level);
        s.label = t.label;
        s.material_index = t.material_index;
        out.slots.push_back(std::move(s));
    }
    out.harmony_band = harmony_band();
    out.per_band = d.b(bal::HARMONY_PER_MATERIAL_BAND);
    return out;
}

std::string SimCore::_dojo_effect_text(const std::string& effect, double per_level, int64_t level) const {
    // For the percent effects per_level is a fraction: 0.05 at level 3 reads as 5% per level and
    // 15% now.
    const double now = per_level * static_cast<double>(level) * 100.0;
    // Each number is rounded on its own, so the total need not be a multiple of the step shown. A
    // step of 0.025 reads as 3%, yet at level 3 the total of 7.5 reads as 8%.
    const auto whole = [](double v) { return FormatArg::of(safe_int(round_half_away(v))); };
    if (effect == "damage_mult" || effect == "xp_mult" || effect == "hp_mult") {
        const std::string_view key = effect == "damage_mult" ? "+%d%% damage per level  (now +%d%%)"
                                     : effect == "xp_mult"   ? "+%d%% XP per level  (now +%d%%)"
                                                             : "+%d%% health per level  (now +%d%%)";
        const FormatArg args[] = {whole(per_level * 100.0), whole(now)};
        return format_translated(env(), key, args);
    }
    if (effect == "crit_add") {
        // Crit steps can be smaller than one percent, so they keep one decimal: 0.005 reads as
        // 0.5% rather than a rounded 1%.
        const FormatArg args[] = {FormatArg::of(per_level * 100.0), FormatArg::of(now)};
        return format_translated(env(), "+%.1f%% crit per level  (now +%.1f%%)", args);
    }
    if (effect == "regen_hps") {
        // This effect is an amount of health, not a fraction, so it is not multiplied by 100. A
        // step of 0.25 at level 4 reads as 0.25 and 1.00.
        const FormatArg args[] = {FormatArg::of(per_level), FormatArg::of(per_level * static_cast<double>(level))};
        return format_translated(env(), "+%.2f health per second per level  (now +%.2f)", args);
    }
    // An effect with no text of its own shows its raw id.
    return effect;
}

DojoSnapshot SimCore::dojo_snapshot() const {
    DojoSnapshot out;
    for (const std::string& id : d.dojo_building_ids()) {
        const Json& rec = jr::object_or_empty(d.dojo_buildings(), id);
        DojoBuildingSnapshot b;
        b.level = level_in(dojo_levels, id);
        b.max_level = dojo_cap(id);
        b.effect = jr::text_or(rec, "effect", "");
        b.per_level = jr::num_or(rec, "per_level", 0.0);
        b.effect_text = _dojo_effect_text(b.effect, b.per_level, b.level);
        // A level above the cap also counts as the maximum. The price is then 0 and
        // dojo_level_cost is not asked.
        b.is_max = b.level >= b.max_level;
        b.next_cost = b.is_max ? 0 : std::max<int64_t>(0, dojo_level_cost(id));
        out[id] = std::move(b);
    }
    return out;
}

// Adds up the levels of all buildings and returns the index of the last threshold that sum
// reaches. With thresholds 0, 10 and 25 a sum of 12 gives 1.
int64_t SimCore::dojo_visual_tier() const {
    int64_t total = 0;
    for (const auto& [id, level] : dojo_levels) total = sat_add(total, level);
    const Json* tiers = jr::member(jr::object_or_empty(d.balance(), "dojo"), "visual_tiers");
    if (tiers == nullptr || !tiers->is_array()) return 0;  // the default list is a single 0
    int64_t best = 0;
    for (std::size_t i = 0; i < tiers->size(); ++i) {
        const Json& t = (*tiers)[i];
        // The scan does not stop at a threshold that is too high, so in an unsorted list the last
        // one reached wins. An entry that is not a number is skipped but still takes up an index.
        if (t.is_number() && static_cast<double>(total) >= t.get<double>()) best = static_cast<int64_t>(i);
    }
    return best;
}

// ---- Roster ---------------------------------------------------------------------------

std::vector<RosterEntry> SimCore::roster_snapshot() const {
    // Lists the heroes of the game data, locked ones included, in data order.
    std::vector<RosterEntry> out;
    for (const Json& def : d.hero_list()) {
        RosterEntry r;
        r.hero_id = jr::text_or(def, "id", "");
        r.name = jr::text_or(def, "name", "?");
        r.class_id = jr::text_or(def, "class", "klinge");
        r.flavour = jr::text_or(def, "flavour", "");
        r.favours_building = jr::text_or(def, "favours_building", "");
        r.favours = jr::text_or(def, "favours", "");
        r.unlocked = std::find(unlocked.begin(), unlocked.end(), r.hero_id) != unlocked.end();
        r.in_party = std::any_of(party.begin(), party.end(), [&](const HeroRecord& h) { return h.hero_id == r.hero_id; });
        auto on_bench = bench.find(r.hero_id);
        // Level and cards are filled in only for an unlocked hero waiting on the bench. For heroes
        // in the party they keep the defaults of the entry; party_snapshot has their values.
        if (r.unlocked && !r.in_party && on_bench != bench.end()) {
            r.level = on_bench->second.level;
            r.cards = on_bench->second.cards.value_or(0);
        }
        r.unlock_cost = jr::whole_or_i64(def, "unlock_cost", 0);
        r.gate = hero_gate_of(def);
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace qv::sim
