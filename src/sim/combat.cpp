// Combat: the heroes' turn and the foes' turn of one tick, going down and
// coming back, the party wipe, the boss pity, danger, kills and their rewards,
// and the focus target.
//
// Generator draws: per basic strike the critical roll then the variance; per
// foe attack the target pick (unless a taunting hero stands) then the
// variance. Their order is part of the replay.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <string>

#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/det_math.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

bool is_mage_style(std::string_view style) { return style == "beam" || style == "feuer" || style == "frost"; }
bool is_ranged_style(std::string_view style) { return style == "bogen" || is_mage_style(style); }

// Used for the damage figures in signals only; hit points lose the unrounded amount.
int64_t rounded(double v) { return safe_int(round_half_away(v)); }

}  // namespace

// Positions of the standing heroes at the start of the foes' turn.
struct SimCore::FoeLine {
    int64_t taunt = -1;      // first standing hero whose class taunts
    double front = 0.0;      // largest position, at least 0
    double rear_x = 0.0;     // smallest position
    int64_t rear_slot = -1;  // its slot (the first among equals)
};

// ---- Heroes' turn --------------------------------------------------------------------

bool SimCore::_walks_like_mage(const HeroRecord& h) const {
    return is_mage_style(h.class_id) || h.hero_id == "gloamix";
}

// hero_hp_max(party[slot]) through the memo described in stat_memo.h. Builds
// without NDEBUG check every memo answer against computing it anew.
double SimCore::_party_hp_max(std::size_t slot) {
    const HeroRecord& h = party[slot];
    const uint64_t generation = d.balance_generation();
    if (_memo.hp.size() < party.size()) _memo.hp.resize(party.size());
    HpMemo& m = _memo.hp[slot];
    // An entry holds while the stat serial, the balance generation and the address of the record
    // all match. A party vector that moves its records therefore misses, but a hero replaced in
    // place keeps the address, so such a change has to show in the serial.
    if (m.serial == _memo.serial && m.generation == generation && m.hero == &h) {
        // Compared by bits rather than with ==, which would take -0.0 for 0.0 and reject two equal
        // NaNs.
        assert(std::bit_cast<uint64_t>(m.value) == std::bit_cast<uint64_t>(hero_hp_max(h, nullptr)) &&
               "stale hero_hp_max memo");
        return m.value;
    }
    // The part that does not depend on the hero is worked out once per serial and generation:
    // after one change a party of four costs one shared part and four hero parts.
    if (_memo.shared_serial != _memo.serial || _memo.shared_generation != generation) {
        _memo.shared = _hp_shared();
        _memo.shared_serial = _memo.serial;
        _memo.shared_generation = generation;
    }
    m = HpMemo{_memo.serial, generation, &h, _hero_hp_max_from(h, nullptr, _memo.shared)};
    return m.value;
}

// The sum of _party_hp_max over the party in slot order (the same bits),
// with the validity of the memo it sums.
double SimCore::_party_hp_total() {
    const uint64_t generation = d.balance_generation();
    // The party size is part of the key, so a hero added or removed misses even under an unchanged
    // serial.
    if (_memo.total_serial == _memo.serial && _memo.total_generation == generation && _memo.total_size == party.size()) {
#ifndef NDEBUG
        double fresh = 0.0;
        // Summed in slot order like the loop below: floating-point addition in another order can
        // differ in the last bits and would trip the assertion.
        for (const HeroRecord& h : party) fresh += hero_hp_max(h, nullptr);
        assert(std::bit_cast<uint64_t>(fresh) == std::bit_cast<uint64_t>(_memo.total) && "stale party health memo");
#endif
        return _memo.total;
    }
    double total = 0.0;
    for (std::size_t i = 0; i < party.size(); ++i) total += _party_hp_max(i);
    _memo.total = total;
    _memo.total_serial = _memo.serial;
    _memo.total_generation = generation;
    _memo.total_size = party.size();
    return total;
}

// Takes the heroes in slot order, each through at most one of these: counting down its revive, an
// automatic power release, a step or a strike. A kill by an earlier slot changes the foes that
// later slots meet in the same tick, so the order is part of the result.
void SimCore::_tick_heroes(double dt) {
    const double regen = _dojo_flat(Dojo::Teestube);
    for (std::size_t i = 0; i < party.size(); ++i) {
        const auto slot = static_cast<int64_t>(i);
        HeroRecord& h = party[i];
        if (h.out) continue;
        if (h.down > 0.0) {
            // Time beyond the end of the wait is dropped: with 0.05 left and a dt of 0.1 the hero
            // stands up at full health now and acts from the next tick.
            h.down = std::max(0.0, h.down - dt);
            if (h.down <= 0.0) {
                h.hp = hero_hp_max(h, nullptr);
                if (!_holt_nach) sig().hero_revived.emit(slot);
            }
            continue;
        }
        if (h.power_ready.value_or(false)) {
            // The timer runs whether or not foes are near, and a missing one counts as 0. A
            // release takes up the whole tick: no regeneration, step or strike follows.
            h.power_timer = h.power_timer.value_or(0.0) - dt;
            if (*h.power_timer <= 0.0) {
                _release_power(slot, d.b(bal::POWER_AUTO_RELEASE_FACTOR));
                continue;
            }
        }
        // Read once: nothing from here to the strike changes a stat input.
        const SlotFacts facts = _slot_facts_at(i);
        if (regen > 0.0) {
            // The gain is read only for a hero below its maximum (most stand full).
            const double max_hp = _party_hp_max(i);
            const bool favoured = facts.favours == static_cast<int8_t>(Dojo::Teestube);
            // With a regen of 2 and a dt of 0.1 a hero gains 0.2, a favoured one 0.3, cut off at
            // the maximum.
            if (h.hp < max_hp) h.hp = std::min(max_hp, h.hp + regen * dt * (favoured ? 1.5 : 1.0));
        }
        // Regeneration goes on without foes, but everything below reads foes.front().
        if (foes.empty()) continue;
        const double reach = facts.ranged ? d.b(bal::FIELD_RANGED_RANGE) : d.b(bal::FIELD_MELEE_RANGE);
        // Each slot aims a little further back than the one before. With the front foe at 50 and a
        // spacing of 3, slot 2 has its goal at 44; with a reach of 10 it walks while it is left of
        // 34.
        const double goal = foes.front().x - static_cast<double>(slot) * d.b(bal::FIELD_RANK_SPACING);
        if (goal - h.x > reach) {
            const double pace = facts.mage_walk ? 1.0 : d.b(bal::FIELD_SPRINT_MULTIPLIER);
            const double step = std::min(h.x + d.b(bal::FIELD_ADVANCE_SPEED) * pace * dt, _anchor_x(slot, facts.ranged));
            // The anchor limits the step, and the max keeps a hero already past its anchor from
            // being pulled back. The cooldown stands still as long as the goal is out of reach.
            h.x = std::max(h.x, step);
            continue;
        }
        h.cooldown -= dt;
        if (h.cooldown <= 0.0) {
            // Replaced, not added to, so overshoot is lost and a hero makes at most one basic
            // strike per tick. It is set before the strike and so uses the stats from before any
            // level the kill brings.
            h.cooldown = hero_cooldown(h);
            _hero_strike(slot);
        }
    }
}

void SimCore::_hero_strike(int64_t slot) {
    HeroRecord& h = party[static_cast<std::size_t>(slot)];
    // Tested before this strike adds its ki: the strike that fills the meter arms nothing, the
    // next one does if the meter is still full, and it strikes as usual besides.
    if (h.ki >= 1.0 && !h.power_ready.value_or(false)) {
        h.power_ready = true;
        h.power_timer = d.b(bal::POWER_AUTO_RELEASE_SECONDS);
        sig().hero_power_ready.emit(slot);
    }
    const int64_t target = _focus_or_first();
    // Leaving before the two draws keeps the generator untouched when there is nothing to strike.
    if (target < 0) return;
    // Each draw has a statement of its own, because C++ does not fix the order in which operands
    // of one expression are evaluated.
    const bool crit = rng.randf() < crit_chance(&h);
    const double r = rng.randf();
    const double v = d.b(bal::COMBAT_DAMAGE_VARIANCE);
    // The last factor spreads evenly around 1: with a variance of 0.1, a draw of 0 gives 0.9, 0.5
    // gives 1.0, and draws near 1 approach 1.1.
    const double damage =
        hero_damage(h, nullptr) * (crit ? d.b(bal::COMBAT_CRIT_MULTIPLIER) : 1.0) * (1.0 - v + r * 2.0 * v);
    FoeRecord& foe = foes[static_cast<std::size_t>(target)];
    foe.hp -= damage;
    h.ki = std::min(1.0, h.ki + hero_ki_rate(h, nullptr));
    if (!_holt_nach) sig().hero_attacked.emit(slot, foe.slot, rounded(damage), crit);
    // Has to come last: _kill_foe erases the record, after which the foe reference is no longer
    // valid.
    if (foe.hp <= 0.0) _kill_foe(target);
}

// ---- Foes' turn ---------------------------------------------------------------------------

std::vector<int64_t> SimCore::_alive_indices() const {
    std::vector<int64_t> out;
    out.reserve(party.size());
    // Slots are listed in ascending order, and _foe_target picks by position in the list; another
    // order would turn the same draw into a different hero.
    for (std::size_t i = 0; i < party.size(); ++i) {
        if (!party[i].out && party[i].down <= 0.0) out.push_back(static_cast<int64_t>(i));
    }
    return out;
}

bool SimCore::_stands(int64_t slot) const {
    // A slot of -1 or past the end counts as not standing, so callers may pass the "none" value of
    // FoeLine.
    if (slot < 0 || slot >= static_cast<int64_t>(party.size())) return false;
    const HeroRecord& h = party[static_cast<std::size_t>(slot)];
    return !h.out && h.down <= 0.0;
}

void SimCore::_flee_treasure(double dt) {
    // The flee timer runs only while the foe is left of 100. When it lapses the foe is erased
    // without going through _kill_foe, so it pays neither gold nor experience. The next foe then
    // moves into index j, which is why j advances only for a foe that stays.
    for (std::size_t j = 0; j < foes.size();) {
        FoeRecord& f = foes[j];
        if (f.flieht.has_value() && f.x < 100.0) {
            *f.flieht -= dt;
            if (*f.flieht <= 0.0) {
                foes.erase(foes.begin() + static_cast<std::ptrdiff_t>(j));
                continue;
            }
        }
        ++j;
    }
}

// Moves one foe for this tick; true when it is in place to attack.
bool SimCore::_foe_move(FoeRecord& f, const FoeLine& line, double dt) {
    const double melee = d.b(bal::FIELD_MELEE_RANGE);
    const double range = is_ranged_style(f.kampfart) ? d.b(bal::FIELD_RANGED_RANGE) : melee;
    const double speed = d.b(bal::FIELD_FOE_ADVANCE_SPEED);
    const bool ambusher = f.ereignis && *f.ereignis == "hinterhalt";
    if (ambusher) {
        // Ambushers come from the left, behind the rearmost hero. With that hero at 20 and a melee
        // range of 6 the goal is 15; with the hero at 4 it would be -1 and is raised to 2. One
        // already past the goal counts as in place.
        const double goal = std::max(2.0, line.rear_x - melee + 1.0);
        if (f.x < goal - 0.01) {
            f.x = std::min(goal, f.x + speed * d.b(bal::FIELD_SPRINT_MULTIPLIER) * dt);
            return false;
        }
        return true;
    }
    if (f.x - line.front > range) {
        const double pace = is_mage_style(f.kampfart) ? 1.0 : d.b(bal::FIELD_SPRINT_MULTIPLIER);
        // Stops exactly at the edge of the range: front 30 and range 6 give 36. The tick of
        // arrival still returns false, so the cooldown starts running on the next one.
        f.x = std::max(line.front + range, f.x - speed * pace * dt);
        return false;
    }
    // In place, a foe drifts around a point near melee distance, ranged foes included. With the
    // front at 30 and a melee range of 6 that point swings between 33.8 and 35.8; the slot shifts
    // the phase so that foes do not move in step, and the clamp limits the drift to 8 units per
    // second.
    const double sway = line.front + melee - 1.2 + det_sin(3.0 * playtime + 1.7 * static_cast<double>(f.slot));
    f.x += std::clamp(sway - f.x, -8.0 * dt, 8.0 * dt);
    return true;
}

// The hero a foe strikes. Standing heroes are taken anew for every foe, so a
// hero downed earlier in this turn is never struck again.
int64_t SimCore::_foe_target(const FoeRecord& f, const FoeLine& line) {
    if (line.taunt >= 0 && _stands(line.taunt)) return line.taunt;
    const std::vector<int64_t> standing = _alive_indices();
    // The list must not be empty here. _tick_foes ensures that by returning when no hero stands,
    // both before its loop and after each hero that goes down.
    int64_t target = standing[rng.pick(static_cast<uint32_t>(standing.size()))];
    // The draw above is made even when the ambusher then takes the rear hero instead, so both
    // outcomes use the generator equally.
    if (f.ereignis && *f.ereignis == "hinterhalt" && _stands(line.rear_slot)) target = line.rear_slot;
    const double range = d.b(bal::FIELD_RANGED_RANGE);
    if (is_ranged_style(f.kampfart) && std::abs(f.x - party[static_cast<std::size_t>(target)].x) > range) {
        for (int64_t s : standing) {
            // Exact equality works because line.front is normally a copy of one of these positions
            // and the foes' turn does not move heroes. If the front hero has gone down and no
            // other stands there, the drawn target is kept.
            if (party[static_cast<std::size_t>(s)].x == line.front) return s;
        }
    }
    return target;
}

void SimCore::_foe_attack(FoeRecord& f, int64_t target) {
    const double r = rng.randf();
    const double v = d.b(bal::COMBAT_DAMAGE_VARIANCE);
    double damage = f.damage * (1.0 - v + r * 2.0 * v);
    const int64_t n = f.attack_count.value_or(0);
    // Attacks count from 0, so a mage foe's first attack is special, then its fourth and seventh,
    // each at 0.6 of the damage.
    if (is_mage_style(f.kampfart) && n % 3 == 0) {
        damage *= 0.6;
        f.special_kind = f.kampfart;
    } else {
        f.special_kind = std::string();
    }
    // Goes up once per three attacks and wraps: attacks 0, 3, 6 and 9 give 0, 1, 2 and 0.
    f.special_variant = (n / 3) % 3;
    f.attack_count = sat_add(n, 1);
    // May leave the hero below zero; _tick_foes checks right after the attack and calls
    // _down_hero, which sets it to 0.
    party[static_cast<std::size_t>(target)].hp -= damage;
    if (!_holt_nach) sig().foe_attacked.emit(f.slot, target, rounded(damage));
}

void SimCore::_tick_foes(double dt) {
    // Runs first, so a field emptied by fleeing alone also leads to the next wave.
    _flee_treasure(dt);
    if (foes.empty()) {
        _next_wave();
        return;
    }
    // The standing heroes as _alive_indices lists them, walked without
    // building the list (this runs every tick).
    const auto standing = [](const HeroRecord& h) { return !h.out && h.down <= 0.0; };
    if (std::none_of(party.begin(), party.end(), standing)) {
        // While some hero is still counting down, the foes just wait. If none is, the whole party
        // is out and the fight is lost; an empty party does neither.
        const bool any_down = std::any_of(party.begin(), party.end(), [](const HeroRecord& h) { return h.down > 0.0; });
        if (!party.empty() && !any_down) _wipe();
        return;
    }
    // Taken once per turn: all foes measure against the same positions even when a hero falls
    // halfway through. Only the taunt is changed later.
    FoeLine line;
    for (std::size_t i = 0; i < party.size(); ++i) {
        const HeroRecord& h = party[i];
        if (!standing(h)) continue;
        const auto s = static_cast<int64_t>(i);
        if (line.taunt < 0 && _slot_facts_at(i).taunt) line.taunt = s;
        line.front = std::max(line.front, h.x);
        // The test of rear_slot lets the first standing hero set rear_x; its initial 0.0 would
        // otherwise beat every positive position.
        if (line.rear_slot < 0 || h.x < line.rear_x) {
            line.rear_x = h.x;
            line.rear_slot = s;
        }
    }
    line.front = std::max(0.0, line.front);
    for (std::size_t j = 0; j < foes.size(); ++j) {
        FoeRecord& f = foes[j];
        if (!_foe_move(f, line, dt)) continue;
        // A foe with a flee timer moves like the others but does not attack.
        if (f.flieht.has_value()) continue;
        f.cooldown -= dt;
        if (f.cooldown > 0.0) continue;
        f.cooldown = foe_cooldown(f.is_boss);
        const int64_t target = _foe_target(f, line);
        _foe_attack(f, target);
        if (party[static_cast<std::size_t>(target)].hp <= 0.0) {
            _down_hero(target);
            // Once the taunting hero went down the rest of the turn strikes at
            // random, even when a prepaid revive stood it up again at once.
            if (target == line.taunt) line.taunt = -1;
            // Once the last standing hero falls the party is wiped, even if others are only
            // counting down. The loop has to end there, since _wipe calls for a new wave and the
            // line belongs to the lost fight.
            if (std::none_of(party.begin(), party.end(), standing)) {
                _wipe();
                return;
            }
        }
    }
}

// ---- Down, restore, wipe ---------------------------------------------------------------------

double SimCore::_hero_revive_seconds() const {
    return (league == 0 && honor == 0) ? d.b(bal::COMBAT_EARLY_HERO_REVIVE_SECONDS)
                                       : d.b(bal::COMBAT_HERO_REVIVE_SECONDS);
}

void SimCore::_down_hero(int64_t slot) {
    const StatEvent stat_event(_memo.serial);
    HeroRecord& h = party[static_cast<std::size_t>(slot)];
    h.hp = 0.0;
    // With _holt_nach set a fall costs no life and cannot put the hero out; it only starts the
    // wait.
    if (_holt_nach) {
        h.down = _hero_revive_seconds();
        return;
    }
    // Falls close together cost one life. With a cooldown of 60, falls at 100 and 130 take one
    // life, and a fall at 165 takes the next, because the one at 130 does not restart the
    // cooldown.
    if (playtime - h.last_life_loss >= hero_life_loss_cooldown()) {
        h.lives = std::max<int64_t>(0, h.lives - 1);
        h.last_life_loss = playtime;
    }
    if (h.lives <= 0) {
        h.out = true;
        // An out hero has no wait running, so the countdown in _tick_heroes cannot bring it back.
        h.down = 0.0;
        sig().hero_downed.emit(slot, 0.0);
        // A prepaid revive stands the hero up within this same call, so the caller may find it
        // standing again at once.
        if (auto_revives > 0) {
            auto_revives -= 1;
            _restore_hero(slot, true);
        }
        return;
    }
    h.down = _hero_revive_seconds();
    sig().hero_downed.emit(slot, h.down);
}

void SimCore::_restore_hero(int64_t slot, bool prepaid) {
    HeroRecord& h = party[static_cast<std::size_t>(slot)];
    h.out = false;
    h.down = 0.0;
    h.hp = hero_hp_max(h, nullptr);
    h.lives = hero_lives();
    // Counts as a fresh life loss, so a fall within the cooldown does not cost one of the new
    // lives.
    h.last_life_loss = playtime;
    if (!prepaid) revive_uses = sat_add(revive_uses, 1);
    if (!_holt_nach) sig().hero_revived.emit(slot);
}

int64_t SimCore::_take_back_attempt_loot() {
    int64_t lost = 0;
    // Takes items found in this attempt whose held is empty. Loot and stash are both searched, so
    // putting a find into the stash does not save it from a wipe.
    auto listed = [this](const LootItem& item) {
        return item.held.empty() &&
               std::find(attempt_loot.begin(), attempt_loot.end(), item.uid) != attempt_loot.end();
    };
    lost += static_cast<int64_t>(std::erase_if(loot, listed));
    lost += static_cast<int64_t>(std::erase_if(stash, listed));
    return lost;
}

void SimCore::_wipe() {
    const StatEvent stat_event(_memo.serial);
    // The wave and the stage key are read before the wave is set back, since the deaths are booked
    // on the stage that was lost.
    const int64_t from_wave = wave;
    const std::string key = _time_stage(league, wave);
    deaths = sat_add(deaths, 1);
    const int64_t stage_deaths = sat_add(deaths_by_stage[key], 1);
    deaths_by_stage[key] = stage_deaths;

    // Takes at most what is there: 500 won in the attempt with 300 left costs 300. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp requires.
    const int64_t lost_gold = std::clamp<int64_t>(attempt_gold, 0, std::max<int64_t>(0, gold));
    gold -= lost_gold;
    const int64_t lost_loot = _take_back_attempt_loot();
    for (const auto& [gem, count] : attempt_gems) {
        auto it = gems.find(gem);
        // Gems already spent are not owed: the count stops at 0.
        if (it != gems.end()) it->second = std::max<int64_t>(0, it->second - count);
    }
    tamahagane = std::max<int64_t>(0, tamahagane - std::max<int64_t>(0, attempt_tamahagane));

    // Has to run before the wave is set back, because the pity reads it as well, and after the
    // loot was taken back, so that its drop is not part of that loss.
    if (wave > d.waves_per_league()) _boss_pity_failure();
    // Starts false for an empty party, so that slot 0 is not restored where there is none.
    bool all_out = !party.empty();
    for (HeroRecord& h : party) {
        h.down = 0.0;
        if (!h.out) h.hp = hero_hp_max(h, nullptr);
        all_out = all_out && h.out;
    }
    if (all_out) _restore_hero(0, true);

    // The first death at a stage sets the party back two waves, later ones one: from wave 7 to 5
    // the first time, to 6 after that. The lower limit is wave 1.
    const int64_t setback = stage_deaths == 1 ? 2 : 1;
    wave = std::max<int64_t>(1, wave - setback);
    encounter_in_wave = 1;

    WipeReport report;
    report.from_wave = from_wave;
    report.wave = wave;
    report.deaths = deaths;
    report.wave_deaths = stage_deaths;
    report.lost_gold = lost_gold;
    report.lost_loot = lost_loot;
    note("Defeated — back to Wave %s · Deaths: %s", StateJson::array({std::to_string(wave), std::to_string(deaths)}));
    if (!_holt_nach) {
        sig().party_wiped.emit();
        sig().party_defeated.emit(report);
    }
    sig().gold_changed.emit(gold, -lost_gold);
    sig().loot_changed.emit();
    _spawn_wave(false);
}

void SimCore::_boss_pity_failure() {
    const int64_t threshold = d.bi(bal::INVENTORY_BOSS_PITY_FAILED_ATTEMPTS);
    if (threshold <= 0) return;
    const std::string key = _time_stage(league, wave);
    // Failures count only while they concern the same stage; losing at another one starts again
    // from zero.
    if (key != _boss_pity_stage) {
        _boss_pity_stage = key;
        _boss_pity_failures = 0;
    }
    _boss_pity_failures = sat_add(_boss_pity_failures, 1);
    if (_boss_pity_failures < threshold) return;
    // A negative time means no pity drop yet, so the first one is not held back. Failures during
    // the cooldown are still counted.
    const bool cooling = _boss_pity_last_drop_playtime >= 0.0 &&
                         playtime - _boss_pity_last_drop_playtime < d.b(bal::INVENTORY_BOSS_PITY_COOLDOWN_SECONDS);
    if (cooling) return;
    _beute(false, -1, 0);
    _boss_pity_last_drop_playtime = playtime;
}

// ---- Danger -------------------------------------------------------------------------------------

void SimCore::_tick_danger(double dt) {
    double current = 0.0;
    double maximum = 0.0;
    for (std::size_t i = 0; i < party.size(); ++i) current += std::max(0.0, party[i].hp);
    // The maximum covers the whole party, fallen heroes included: with four heroes of 100 each and
    // two down, the share is at most 0.5.
    maximum = _party_hp_total();
    const bool danger = maximum > 0.0 && current / maximum < d.b(bal::COMBAT_DANGER_THRESHOLD);
    // The window is set in full on entering danger and runs down from the following tick; at 0 it
    // stays there until danger ends and begins anew.
    if (danger && !_in_danger) {
        _danger_timer = d.b(bal::COMBAT_DANGER_WINDOW_SECONDS);
    } else if (danger) {
        _danger_timer = std::max(0.0, _danger_timer - dt);
    }
    if (danger != _in_danger) {
        _in_danger = danger;
        sig().danger_changed.emit(_in_danger, _danger_timer);
    }
}

// ---- Kill and rewards --------------------------------------------------------------------------------

int64_t SimCore::_pay_kill_gold(const FoeRecord& f) {
    // Fractions of the bonus are carried over instead of lost. A foe worth 4 with a bonus of 0.3
    // adds 1.2: 5 is paid and 0.2 waits for the next kill.
    _gold_rest += static_cast<double>(f.gold) * _gravur_bonus("gold_mult", "");
    const int64_t whole = std::max<int64_t>(0, safe_int(_gold_rest));
    _gold_rest -= static_cast<double>(whole);
    const int64_t paid = sat_add(f.gold, whole);
    const int64_t added = add_capped(gold, paid);
    add_capped(kills, 1);
    add_capped(gold_earned, paid);
    // Uses what really reached the purse, not what was paid, since a purse at its cap takes less;
    // a wipe later takes this amount back.
    attempt_gold = std::min(gold, sat_add(attempt_gold, added));
    _wave_gold = sat_add(_wave_gold, paid);
    if (!_holt_nach) sig().foe_killed.emit(f.slot, paid, f.xp);
    sig().gold_changed.emit(gold, added);
    return paid;
}

void SimCore::_gain_xp(int64_t slot, int64_t foe_xp) {
    HeroRecord& h = party[static_cast<std::size_t>(slot)];
    double rest = 0.0;
    // Kept by hero id rather than slot, so the fraction stays with the hero when the party order
    // changes.
    auto it = _xp_rest.find(h.hero_id);
    if (it != _xp_rest.end()) rest = it->second;
    rest += static_cast<double>(foe_xp) * _gravur_bonus("xp_mult", h.hero_id);
    const int64_t whole = std::max<int64_t>(0, safe_int(rest));
    rest -= static_cast<double>(whole);
    if (rest > 0.0) {
        _xp_rest[h.hero_id] = rest;
    } else if (it != _xp_rest.end()) {
        _xp_rest.erase(h.hero_id);
    }
    h.xp = sat_add(h.xp, sat_add(foe_xp, whole));
    // One gain can bring several levels, with the need read anew each time: 250 points against
    // needs of 100 and then 120 give two levels and leave 30. The need has to stay above zero for
    // the loop to end.
    for (int64_t need = xp_needed(h); h.xp >= need; need = xp_needed(h)) {
        h.xp -= need;
        h.level = sat_add(h.level, 1);
        // The level is a stat input: memos taken earlier in this tick event
        // no longer hold (a signal handler may read the party right below).
        ++_memo.serial;
        mastery_level_ups = sat_add(mastery_level_ups, 1);
        const int64_t every = d.bi(bal::POWER_CARD_EVERY);
        // Checked for each level passed, so a jump over several levels skips no card; a setting of
        // 0 or less turns cards off and avoids a division by zero.
        if (every > 0 && h.level % every == 0) {
            h.cards = sat_add(h.cards.value_or(0), 1);
            sig().hero_card_ready.emit(slot, *h.cards);
        }
        h.hp = hero_hp_max(h, nullptr);
        if (h.level % 5 == 0) note("%s reached level %d", StateJson::array({h.name, h.level}));
        sig().hero_leveled.emit(slot, h.level);
    }
}

bool SimCore::_kill_foe(int64_t index) {
    const StatEvent stat_event(_memo.serial);
    // A copy, because the rewards and signals below still read the foe and the erase would
    // invalidate a reference.
    const FoeRecord f = foes[static_cast<std::size_t>(index)];
    if (f.is_midboss) {
        const int64_t grade = _wuerfle_grad();
        _beute(false, f.slot, grade);
    } else if (f.is_boss) {
        _beute(true, f.slot, -1);
    }
    _pay_kill_gold(f);
    for (std::size_t i = 0; i < party.size(); ++i) {
        if (party[i].out || party[i].down > 0.0) continue;
        // Each standing hero gets the full amount; it is not shared out.
        _gain_xp(static_cast<int64_t>(i), f.xp);
    }
    foes.erase(foes.begin() + index);
    // Runs before the test for an empty field, so that foes it adds keep the current wave going.
    _maybe_reinforce();
    if (foes.empty()) {
        _next_wave();
        return true;
    }
    return false;
}

// ---- Focus -----------------------------------------------------------------------------------------------

int64_t SimCore::_foe_index_of_slot(int64_t slot) const {
    // A foe's index shifts when one before it is erased, so the focus is kept as a slot and looked
    // up anew each time.
    for (std::size_t j = 0; j < foes.size(); ++j) {
        if (foes[j].slot == slot) return static_cast<int64_t>(j);
    }
    return -1;
}

int64_t SimCore::set_focus(int64_t slot) {
    // Choosing the focused slot again clears the focus, as does a slot that no foe has.
    focus_slot = (slot == focus_slot || _foe_index_of_slot(slot) < 0) ? -1 : slot;
    sig().focus_changed.emit(focus_slot);
    return focus_slot;
}

int64_t SimCore::_focus_or_first() {
    if (focus_slot >= 0) {
        const int64_t idx = _foe_index_of_slot(focus_slot);
        if (idx >= 0) return idx;
        // The focused foe is gone: the focus is cleared and announced once, and the heroes turn to
        // the first foe.
        focus_slot = -1;
        sig().focus_changed.emit(-1);
    }
    return foes.empty() ? -1 : 0;
}

}  // namespace qv::sim
