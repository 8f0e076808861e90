// The per-tick step of the battle view: every cosmetic timer and effect list
// advances here, by the step of the simulation's `simulated`, and nowhere
// else. Also the camera feedback, HP ghosts and heal circles, the formation
// sync, the effect-layer marks and clear_overlays.
#include <algorithm>
#include <cmath>

#include "view/arena_constants.h"
#include "view/arena_view.h"
#include "view/ease.h"
#include "services/settings_keys.h"

namespace qv::view {

using namespace arena;

namespace {

// Moves v by at most amount and stops at target instead of passing it: from 0.9 towards 1.0 with
// amount 0.25 the result is 1.0. With v already at target the second branch returns target
// unchanged.
double toward(double v, double target, double amount) {
    return v < target ? std::min(target, v + amount) : std::max(target, v - amount);
}

// Counts every timer down; entries reaching 0 are removed.
void decay_all(Ease::Timers& timers, double step) {
    // erase returns the following entry, so the iterator moves on by itself only where nothing was
    // erased; advancing in both cases would skip a timer.
    for (auto it = timers.begin(); it != timers.end();) {
        it->second -= step;
        if (it->second <= 0) it = timers.erase(it);
        else ++it;
    }
}

template <class List, class Pred>
void drop_where(List& list, Pred pred) {
    list.erase(std::remove_if(list.begin(), list.end(), pred), list.end());
}

template <class List>
void cap(List& list, std::size_t max) {
    // New entries are appended, so the front holds the oldest and is what goes: 12 entries with
    // max 10 lose the first 2. The entry just pushed survives as long as max is at least 1, which
    // callers that use back() after a spawn rely on.
    if (list.size() > max) list.erase(list.begin(), list.begin() + std::ptrdiff_t(list.size() - max));
}

// These kinds land their hit part-way through their run, by way of _beam_impact in steps 25 and 26
// of _on_sim. Other kinds only run out there.
bool is_beam_power(const std::string& kind) {
    return kind == "beam" || kind == "thunder_lance" || kind == "moon_beam" || kind == "void_beam";
}

}  // namespace

bool ArenaView::fx_ok() const { return setting(services::SettingsKeys::UI_FX, true); }
bool ArenaView::_performance_mode() const { return setting(services::SettingsKeys::UI_PERFORMANCE_MODE, false); }

// ---------------------------------------------------------------- the step

void ArenaView::_on_sim(double step) {
    // 1. The player's pause freezes the view; the starter pause does not.
    if (frozen()) return;
    refresh_settings();
    // 2.-4. Cool-down and the two blends run also during a hit-stop.
    _hitstop_cd = std::max(0.0, _hitstop_cd - step);
    // step / HALLE_BLENDE makes a full change from 0 to 1 take HALLE_BLENDE seconds. A boss flag
    // that flips half-way turns the blend around from where it stands, without a jump.
    _halle = toward(_halle, _boss_wave ? 1.0 : 0.0, step / HALLE_BLENDE);
    _map_blend = std::min(1.0, _map_blend + step / MAP_BLEND_TIME);
    if (_map_blend >= 1.0 && _map_outgoing) _map_outgoing = false;  // the scenery drops its outgoing scene
    // 5. Hit-stop: everything else waits.
    if (_hitstop > 0) {
        // The tick that brings the stop to 0 also returns, so what is left of its step is not
        // passed on. The redraw is still needed because the blends above have moved.
        _hitstop = std::max(0.0, _hitstop - step);
        request_redraw();
        return;
    }
    // 6. View clock, gold label.
    st_.motion_time += step;
    _gold_delta_left = std::max(0.0, _gold_delta_left - step);
    // 7. Out ages and auras.
    const PartyView party = port_.party();
    // An entry starts at 0 when the hero goes out and is erased on return, so a second time out
    // counts from 0 again. draw_hero reads this age to decide when the grave replaces the figure.
    for (const auto& h : party) {
        if (h.is_out) st_.out_age[int(h.slot)] += step;
        else st_.out_age.erase(int(h.slot));
    }
    for (auto it = st_.berserker_until.begin(); it != st_.berserker_until.end();) {
        if (it->second <= st_.motion_time) it = st_.berserker_until.erase(it);
        else ++it;
    }
    // 8. Chest, bubble, comets, loot boxes.
    _truhe_zeit = std::max(0.0, _truhe_zeit - step);
    if (_blase) {
        _blase->age += step;
        if (_blase->age >= fx::BLASE_ZEIT) _blase.reset();
    }
    // Walking from the back means an erase shifts only entries already visited, so none is
    // skipped.
    for (std::size_t i = _kometen.size(); i-- > 0;) {
        _kometen[i].age += step;
        if (_kometen[i].age >= fx::KOMET_ZEIT) _kometen.erase(_kometen.begin() + std::ptrdiff_t(i));
    }
    for (std::size_t i = _kiri.size(); i-- > 0;) {
        _kiri[i].age += step;
        if (_kiri[i].age >= fx::KIRI_TIME) _kiri.erase(_kiri.begin() + std::ptrdiff_t(i));
    }
    // 9. Down ages.
    for (auto& [key, age] : st_.down_age) age = std::min(DEATH_TIME, age + step);
    // 10. Fallen foes: carried by the march scroll, burst once.
    for (std::size_t i = _fallen.size(); i-- > 0;) {
        FallenFoeRecord& f = _fallen[i];
        f.age += step;
        // scroll_v still has the value of the previous tick here, since step 11 updates it further
        // down.
        f.pos.x -= st_.scroll_v * step;
        if (fx_ok() && f.age >= POP_QUETSCH && !f.pop) {
            // The flag is set before the spawns, so each foe bursts once however long its record
            // stays.
            f.pop = true;
            const Vec2 body = f.pos - Vec2{0, f.height / 2};
            const double gross = f.height / HERO_H;
            const Vec2 feet = f.pos - Vec2{0, 4};
            _vfx_spawn(body, "todespop", 0.3);
            // back() is the record _vfx_spawn has just appended. The scale follows the foe's size:
            // one twice as tall as HERO_H gets a burst of 2.
            _vfx.back().gross = gross;
            _vfx_spawn(feet, "staubwolke", 0.4);
        }
        if (_fallen[i].age >= DEATH_TIME + 0.35) _fallen.erase(_fallen.begin() + std::ptrdiff_t(i));
    }
    // 11. March scroll.
    const double target = port_.marching() ? SCROLL_SPEED * MARCH_SCROLL : 0.0;
    st_.scroll_v = Ease::approach(st_.scroll_v, target, 4.0, step);
    // Settled: below a thousandth of a unit a second the rest of the approach
    // moves the stage by less than a thousandth of a pixel, yet it would keep
    // changing the scroll (and so the kept backdrop's key) for seconds more.
    if (target == 0.0 && std::abs(st_.scroll_v) < SCROLL_SETTLED) st_.scroll_v = 0.0;
    _scroll += st_.scroll_v * step;
    // 12. Walk sampling on the wall clock.
    const int64_t now = now_ms();
    // A negative stamp means nothing was sampled yet, so the first tick samples at once.
    // Afterwards several short simulation steps can share one sample, which keeps the walking flag
    // from flickering between them.
    if (_last_walk_sample_ms < 0 || double(now - _last_walk_sample_ms) >= WALK_SAMPLE_MS) {
        _last_walk_sample_ms = now;
        const bool marching = port_.marching();
        for (const auto& h : party) {
            const int key = int(h.slot);
            const auto last = _last_x.find(key);
            // A slot without an earlier x does not count as moved, so a hero who has just appeared
            // does not walk on the spot. Shifts of up to 0.05 between two samples are ignored.
            const bool moved = last != _last_x.end() && std::abs(h.x - last->second) > 0.05;
            st_.moving[key] = marching || moved;
            _last_x[key] = h.x;
        }
    }
    // 13. Floating texts.
    _pops_schritt(step);
    // 14.-17. Jolts, lunges and run-backs, recoil, hit reactions.
    decay_all(st_.shakes, step);
    // Not done with decay_all because the end of a lunge has consequences: its length goes, and a
    // melee lunge starts the run-back. This loop must stay ahead of the run-back loop, which takes
    // the same step off the new entry.
    for (auto it = st_.lunge.begin(); it != st_.lunge.end();) {
        it->second -= step;
        if (it->second > 0) {
            ++it;
            continue;
        }
        const int key = it->first;
        st_.lunge_len.erase(key);
        if (st_.melee_lunge.count(key)) st_.ruecklauf[key] = RUECKLAUF_TIME;  // advanced below in this step
        it = st_.lunge.erase(it);
    }
    for (auto it = st_.ruecklauf.begin(); it != st_.ruecklauf.end();) {
        it->second -= step;
        if (it->second > 0) {
            ++it;
            continue;
        }
        // The melee distances outlive the lunge itself and are dropped here, when the run-back has
        // finished with them.
        st_.melee_lunge.erase(it->first);
        st_.melee_lunge_y.erase(it->first);
        it = st_.ruecklauf.erase(it);
    }
    decay_all(st_.recoil, step);
    decay_all(st_.hit_time, step);
    // 18. HP ghosts and heal circles.
    _tick_hp_ghosts(step);
    // 19. Power flash.
    _flash = std::max(0.0, _flash - step);
    // 20. Flights, newest first; a landed one hands its hit to the impact.
    for (std::size_t i = _flug.size(); i-- > 0;) {
        if (i >= _flug.size()) continue;  // an impact removed entries
        FlightRecord& f = _flug[i];
        // Splits the step between waiting and flying so that no time is lost: with a delay of 0.03
        // and a step of 0.05, 0.03 goes to the delay and 0.02 to the flight. A delay at or below 0
        // leaves the whole step to the flight.
        const double wait = std::min(std::max(0.0, f.delay), step);
        f.delay -= wait;
        f.t -= step - wait;
        if (f.t <= 0) {
            // Copied because f refers into the list and dies with the erase. Erasing first also
            // means _impact works on a list that no longer holds the landed flight.
            const HitRecord hit = f.hit;
            _flug.erase(_flug.begin() + std::ptrdiff_t(i));
            _impact(hit);
        }
    }
    // 21.-23. Sparks, particles, effects.
    for (auto& s : _sparks) s.t -= step;
    drop_where(_sparks, [](const SparkRecord& s) { return s.t <= 0; });
    for (auto& p : _teilchen) {
        // The position moves with the speed from before this tick's gravity; swapping the two
        // statements would change every particle's path slightly.
        p.pos = p.pos + p.v * step;
        p.v.y += TEILCHEN_SCHWERKRAFT * step;
        p.t -= step;
    }
    drop_where(_teilchen, [](const ParticleRecord& p) { return p.t <= 0; });
    // Effects spawned earlier in this tick, such as the burst in step 10 or a heal circle in step
    // 18, already lose one step here.
    for (auto& v : _vfx) v.t -= step;
    drop_where(_vfx, [](const VfxRecord& v) { return v.t <= 0; });
    // 24. The newest hero power.
    if (_power) {
        _power->t -= step;
        if (_power->t <= 0) _power.reset();
    }
    // 25. Foe powers, newest first, with their wait.
    for (std::size_t i = _enemy_powers.size(); i-- > 0;) {
        PowerRecord& p = _enemy_powers[i];
        const double wait = std::min(std::max(0.0, p.delay), step);
        p.delay -= wait;
        p.t -= step - wait;
        // Progress runs from 0 at t == POWER_TIME to 1 at t == 0, and stands still while the delay
        // lasts. It is tested before the removal below, so a step long enough to end the power
        // still lands its beam first.
        if (is_beam_power(p.kind) && !p.impacted && 1 - p.t / POWER_TIME >= BEAM_IMPACT_PROGRESS) {
            p.impacted = true;
            _beam_impact(_enemy_powers[i]);
        }
        // Indexed anew with a bounds check because _beam_impact may change the list; the reference
        // p must not be used after that call.
        if (i < _enemy_powers.size() && _enemy_powers[i].t <= 0) _enemy_powers.erase(_enemy_powers.begin() + std::ptrdiff_t(i));
    }
    // 26. Hero powers.
    for (std::size_t i = _powers.size(); i-- > 0;) {
        PowerRecord& p = _powers[i];
        p.t -= step;
        if (is_beam_power(p.kind) && !p.impacted && 1 - p.t / POWER_TIME >= BEAM_IMPACT_PROGRESS) {
            p.impacted = true;
            _beam_impact(_powers[i]);
        }
        if (i < _powers.size() && _powers[i].t <= 0) _powers.erase(_powers.begin() + std::ptrdiff_t(i));
    }
    // 27. Wipe overlay; 28. effect layer.
    _wipe = std::max(0.0, _wipe - step);
    _fx_step(step);
    // 29. Revive controls, then a redraw.
    _sync_revive_buttons();
    request_redraw();
}

// ---------------------------------------------------------------- HP ghosts

void ArenaView::_tick_hp_ghosts(double step) {
    // A ghost with no entry, or one that healing has caught up with, takes the target at once;
    // only a loss is trailed. The exponential makes the pace independent of the step size: from
    // 1.0 towards 0.5, a step of 0.1 leaves about 0.76.
    const auto ghost_step = [&](int key, double target) {
        const auto it = st_.hp_ghost.find(key);
        if (it == st_.hp_ghost.end() || target >= it->second) {
            st_.hp_ghost[key] = target;
            return;
        }
        it->second = target + (it->second - target) * std::exp(-6.5 * step);
    };
    // Hits still in flight at each hero: the bar drops when they land.
    st_.incoming.clear();
    for (const FlightRecord& f : _flug) {
        // Keys from 1000 up belong to foes, so the range check lets only hero slots in. Several
        // flights at one hero add up: 10 and 15 make 25.
        if (f.hit.enemy && f.hit.key >= 0 && f.hit.key < 1000) st_.incoming[f.hit.key] += double(f.hit.dmg);
    }
    for (const auto& h : port_.party()) {
        const int key = int(h.slot);
        // Reads st_.incoming, so it has to follow the rebuild above.
        const double ratio = st_.hero_hp_ratio(h);
        // Remembered by hero and not by slot, so a healthier hero taking over a slot is not
        // mistaken for a heal. The slot number stands in where there is no id.
        const std::string id = h.hero_id.empty() ? std::to_string(h.slot) : h.hero_id;
        if (h.is_down) {
            // Forgetting the value makes the first tick after a revival a fresh start, so the
            // regained health draws no heal circle.
            _hp_zuletzt.erase(id);
        } else {
            const double max_hp = std::max(1.0, h.hp_max);
            const double visible = ratio * max_hp;
            const auto last = _hp_zuletzt.find(id);
            // The gain is measured against the previous tick as a share of full health: from 40 to
            // 55 of 100 is 0.15. Slow regeneration stays below the threshold because the
            // remembered value follows it every tick.
            if (last != _hp_zuletzt.end() && (visible - last->second) / max_hp >= HEIL_SPRUNG) {
                _vfx_spawn(st_.hero_pos(h.slot), "heilkreis", 0.8);
            }
            _hp_zuletzt[id] = visible;
        }
        ghost_step(key, ratio);
    }
    for (const auto& f : port_.foes()) ghost_step(1000 + int(f.slot), clamp01(f.hp / std::max(1.0, f.hp_max)));
}

// ---------------------------------------------------------------- formation

void ArenaView::_sync_formation_effects() {
    std::map<int, std::string> now;
    for (const auto& h : port_.party()) now[int(h.slot)] = h.hero_id;
    for (const auto& [slot, id] : _formation_ids) {
        const auto it = now.find(slot);
        // The same hero in the same slot keeps its state. For an emptied or reassigned slot the
        // entries below go, so the newcomer does not inherit the old ghost bar, lunge or death
        // pose.
        if (it != now.end() && it->second == id) continue;
        st_.hp_ghost.erase(slot);
        st_.lunge.erase(slot);
        st_.lunge_len.erase(slot);
        st_.hit_time.erase(slot);
        st_.down_age.erase(slot);
        st_.shakes.erase(slot);
        _last_x.erase(slot);
        st_.moving.erase(slot);
        const int key = slot;  // clang 14 cannot capture a structured binding
        // Drops foe shots still flying at the hero who left, which would otherwise land on whoever
        // stands in the slot now.
        drop_where(_flug, [key](const FlightRecord& f) { return f.hit.enemy && f.hit.key == key; });
    }
    // The first call only records the party, so heroes present at start-up get no light pillar.
    if (_formation_bereit) {
        for (const auto& [slot, id] : now) {
            bool known = false;
            // Looked up by id over all old slots, so a hero who merely changed places is not
            // greeted as new. A second call with an unchanged party finds nothing to show.
            for (const auto& [old_slot, old_id] : _formation_ids) known = known || old_id == id;
            if (!known) _vfx_spawn(st_.hero_pos(slot), "lichtsaeule", 0.7);
        }
    }
    _formation_ids = std::move(now);
    _formation_bereit = true;
    request_redraw();
}

// ---------------------------------------------------------------- camera

void ArenaView::_fx_shake(double amplitude) {
    if (!fx_ok()) return;
    // Shakes do not add up: the stronger of the running and the new one counts, limited to
    // SHAKE_MAX.
    _cam_shake = std::min(SHAKE_MAX, std::max(_cam_shake, amplitude));
}

Vec2 ArenaView::fx_kick() const {
    if (!fx_ok() || _kick_t <= 0) return {};
    const double k = _kick_t / KICK_TIME;
    // The square makes the kick fall off fast at first and ease out: with half the time left a
    // quarter of it remains.
    return _kick * (k * k);
}

Vec2 ArenaView::fx_shake_offset() const {
    if (!fx_ok()) return {};
    if (_cam_shake <= 0.01) return fx_kick();
    const double t = st_.motion_time;
    // The swing depends on motion_time alone, so the picture holds still during a hit-stop, when
    // that clock stands. Two different rates keep the path from being a plain circle.
    return Vec2{std::sin(83 * t), std::cos(61 * t)} * _cam_shake + fx_kick();
}

void ArenaView::_fx_kick(double direction, double amplitude) {
    if (!fx_ok()) return;
    // The fixed second component tilts each kick downwards, as y grows towards the ground, and
    // keeps the length above 0. Dividing by that length leaves amplitude alone in charge of the
    // strength.
    const Vec2 d{direction, 0.35};
    const double len = d.length();
    const Vec2 kick = (len > 0 ? d / len : Vec2{}) * std::min(amplitude, SHAKE_MAX);
    // Compared with what is left of the running kick, not with its start, so a light hit cannot
    // cut a heavy one short but may replace it once it has faded.
    if (kick.length() < fx_kick().length()) return;
    _kick = kick;
    _kick_t = KICK_TIME;
}

void ArenaView::_fx_hitstop(double length) {
    // The cool-down starts together with the stop and runs on during it, so the free time between
    // two stops is HITSTOP_COOLDOWN less the length of the stop. Requests in between are dropped,
    // not queued.
    if (_hitstop_cd > 0) return;
    _hitstop = std::clamp(length, HITSTOP_TIME, HITSTOP_MAX);
    _hitstop_cd = HITSTOP_COOLDOWN;
}

void ArenaView::_fx_heavy(double amplitude, bool stop) {
    _fx_shake(amplitude);
    if (stop) _fx_hitstop();
}

// ---------------------------------------------------------------- marks

void ArenaView::_fx_slash(Vec2 pos, double dir, bool crit, bool enemy) {
    _slashes.push_back({pos, dir, SLASH_TIME, crit, enemy});
    cap(_slashes, SLASH_MAX);
}

void ArenaView::_fx_star(Vec2 pos, bool crit, double dir) {
    _stars.push_back({pos, STAR_TIME, crit, dir});
    cap(_stars, STAR_MAX);
}

void ArenaView::_fx_ring(Vec2 pos, double radius, const Color& colour, double seconds) {
    // The duration goes in twice: one copy is counted down by _fx_step, the other keeps the full
    // length.
    _rings.push_back({pos, seconds, seconds, radius, colour});
    cap(_rings, RING_MAX);
}

void ArenaView::_vfx_spawn(Vec2 pos, const std::string& kind, double seconds) {
    // Ground effects sit on the foot line whatever height the caller passed; only their x is kept.
    // pos is a copy, so the caller's point does not change.
    if (std::find(GROUND_VFX_ARTS.begin(), GROUND_VFX_ARTS.end(), kind) != GROUND_VFX_ARTS.end()) pos.y = st_.foot_y();
    VfxRecord v;
    v.pos = pos;
    v.t = seconds;
    v.dauer = seconds;
    v.art = kind;
    _vfx.push_back(v);
    cap(_vfx, VFX_MAX);
}

bool ArenaView::fx_alive() const {
    if (!_slashes.empty() || !_rings.empty() || !_stars.empty()) return true;
    // Of the entries in _vfx only this kind keeps the effect layer alive; the others do not cause
    // redraws of it.
    return std::any_of(_vfx.begin(), _vfx.end(), [](const VfxRecord& v) { return v.art == "pixelfx"; });
}

void ArenaView::_fx_step(double step) {
    for (auto& s : _slashes) s.t -= step;
    drop_where(_slashes, [](const SlashRecord& s) { return s.t <= 0; });
    for (auto& r : _rings) r.t -= step;
    drop_where(_rings, [](const RingRecord& r) { return r.t <= 0; });
    for (auto& s : _stars) s.t -= step;
    drop_where(_stars, [](const StarRecord& s) { return s.t <= 0; });
    _cam_shake = std::max(0.0, _cam_shake - SHAKE_ABKLINGEN * step);
    _kick_t = std::max(0.0, _kick_t - step);
    const bool alive = fx_alive();
    // The flag from the previous tick gives one more redraw after the last mark has expired.
    // Without it that mark would stay on the layer.
    if (alive || fx_dirty_) request_fx_redraw();
    fx_dirty_ = alive;
}

namespace {
// Overload resolution picks the way to clear each field: doubles go to 0, optionals are reset, the
// rest is expected to have clear(). An overlay field of another type needs its own overload.
void clear_field(double& v) { v = 0.0; }
template <class T>
void clear_field(std::optional<T>& v) { v.reset(); }
template <class T>
void clear_field(T& container) { container.clear(); }
}  // namespace

void ArenaView::clear_overlays() {
    for_each_overlay([](std::string_view, auto& field) { clear_field(field); });
    _cam_shake = 0;
    _hitstop = 0;
    // Makes the next _fx_step redraw the effect layer even though its lists are now empty, which
    // wipes the old marks.
    fx_dirty_ = true;
    request_redraw();
}

}  // namespace qv::view
