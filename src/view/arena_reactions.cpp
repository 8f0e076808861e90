// Reactions of the battle view to the simulation's domain signals.
//
// STAND-IN: the reactions (lunges, flights and their hits, sparks, damage
// texts, death effects, power drawings, loot boxes, wave and league effects)
// are filled in by the effects work; until then each handler records only the
// plain state that the frame and the step read (boss wave, wave key, league
// tint) and otherwise adds nothing, so every effect list stays empty.
#include "view/arena_view.h"

namespace qv::view {

void ArenaView::_on_hero_attacked(int64_t, int64_t, int64_t, bool) {}
void ArenaView::_on_foe_attacked(int64_t, int64_t, int64_t) {}
void ArenaView::_on_foe_killed(int64_t, int64_t, int64_t) {}
void ArenaView::_on_power_attack(int64_t, const std::string&, int64_t, int64_t, int64_t) {}
void ArenaView::_on_hero_leveled(int64_t, int64_t) {}
void ArenaView::_on_hero_downed(int64_t, double) {}
void ArenaView::_on_hero_revived(int64_t) {}
void ArenaView::_on_party_wiped() {}
void ArenaView::_on_loot_kept(int64_t, int64_t) {}
void ArenaView::_on_loot_found(int64_t, const std::string&) {}
void ArenaView::_on_offline_loot(const sim::StateJson&) {}

void ArenaView::_on_wave_started(const std::string& league_id, int64_t wave, bool boss, int64_t) {
    _boss_wave = boss;
    _last_wave_key = league_id + ":" + std::to_string(wave);
    request_redraw();
}

void ArenaView::_on_wave_cleared(const std::string&, int64_t, double, bool) {}

void ArenaView::_on_league_changed(const std::string&, int64_t index) {
    const sim::WorldSnapshot w = port_.world();
    _bg = w.tint.empty() ? "#161a16" : w.tint;
    _league_index = index;
    _ehre = port_.economy().honor;
    request_redraw();
}

void ArenaView::_impact(const HitRecord&) {}
void ArenaView::_beam_impact(PowerRecord&) {}
void ArenaView::_pops_schritt(double) {}
void ArenaView::_pop(Vec2, const std::string&, const Color&, int, int64_t, bool, int) {}

}  // namespace qv::view
