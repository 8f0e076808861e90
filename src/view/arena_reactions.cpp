// Reactions of the battle view to the simulation's domain signals: each
// handler hands the signal to the view's ArenaFx, which works on the view's
// own lists and reaches the camera, hit-stop and marks through the view.
#include "view/arena_view.h"
#include "view/fighter.h"
#include "view/qt_canvas.h"
#include "view/tint_cache.h"

#include "view/bundled_font.h"
#include "view/view_tr.h"

namespace qv::view {

ArenaFx& ArenaView::fx() {
    if (!fx_) {
        FxListRefs lists{_vfx,   _teilchen, _pops,  _sparks,  _flug,       _power,     _powers,
                         _enemy_powers, _fallen, _kiri, _blase, _truhe_zeit, _kometen, _flash,
                         _wipe,  _ability_uses, _boss_schlaege, _last_wave_key, _last_event_key, _boss_wave};
        // Seeded per instance: two views never share their cosmetic draws.
        const auto seed = uint64_t(reinterpret_cast<uintptr_t>(this)) ^ 0x9E3779B97F4A7C15ull;
        fx_ = std::make_unique<ArenaFx>(st_, lists, seed);
        ArenaFx::Hooks& h = fx_->hooks;
        h.cue = hooks_.combat_cue;
        h.tr = [](std::string_view t) { return vtr(t); };
        h.measure = [](std::string_view t, double size) {
            return BundledFont::text_width(QString::fromUtf8(t.data(), qsizetype(t.size())), size);
        };
        h.extent = [](double size) { return std::pair<double, double>{BundledFont::ascent(size), BundledFont::descent(size)}; };
        h.ring = [this](Vec2 p, double r, Color c, double life) { _fx_ring(p, r, c, life); };
        h.slash = [this](Vec2 p, int dir, bool crit, bool foe) { _fx_slash(p, dir, crit, foe); };
        h.star = [this](Vec2 p, bool crit, int dir) { _fx_star(p, crit, dir); };
        h.shake = [this](double amount, bool stop) { _fx_heavy(amount, stop); };
        h.hit_stop = [this](double seconds) { _fx_hitstop(seconds); };
        h.kick = [this](int, double amount, int dir) { _fx_kick(dir, amount); };
        h.redraw = [this]() { request_redraw(); };
        fx_->sync_from_world();
    }
    ArenaFx& f = *fx_;
    f.background_fps = hooks_.background_rate && hooks_.background_rate();
    f.meldeband_px = meldeband_px;
    f.meldeband_zeit = meldeband_zeit;
    f.health_line_px = health_line_px;
    f.health_line_ms = health_line_ms;
    f.heal_row_px = heal_row_px;
    f.now_ms = now_ms();
    f.view_pos = {double(x()), double(y())};
    return f;
}

void ArenaView::_on_hero_attacked(int64_t hero, int64_t foe, int64_t dmg, bool crit) {
    fx().on_hero_attacked(hero, foe, dmg, crit);
    request_fx_redraw();
}
void ArenaView::_on_foe_attacked(int64_t foe, int64_t hero, int64_t dmg) {
    fx().on_foe_attacked(foe, hero, dmg);
    request_fx_redraw();
}
void ArenaView::_on_foe_killed(int64_t foe, int64_t gold, int64_t xp) { fx().on_foe_killed(foe, gold, xp); }
void ArenaView::_on_power_attack(int64_t hero, const std::string& kind, int64_t total, int64_t targets, int64_t hits) {
    fx().on_power_attack(hero, kind, total, targets, hits);
    request_fx_redraw();
}
void ArenaView::_on_hero_leveled(int64_t hero, int64_t level) { fx().on_hero_leveled(hero, level); }
void ArenaView::_on_hero_downed(int64_t hero, double seconds) { fx().on_hero_downed(hero, seconds); }
void ArenaView::_on_hero_revived(int64_t hero) { fx().on_hero_revived(hero); }
void ArenaView::_on_party_wiped() { fx().on_party_wiped(); }
void ArenaView::_on_loot_kept(int64_t grade, int64_t foe) { fx().on_loot_kept(grade, foe); }
void ArenaView::_on_loot_found(int64_t grade, const std::string& kind) { fx().on_loot_found(grade, kind); }
void ArenaView::_on_offline_loot(const sim::StateJson& report) { fx().on_offline_loot(report); }

void ArenaView::_on_wave_started(const std::string& league_id, int64_t wave, bool boss, int64_t count) {
    fx().on_wave_started(league_id, wave, boss, count);
    request_redraw();
}

void ArenaView::_on_wave_cleared(const std::string& league_id, int64_t wave, double seconds, bool record) {
    fx().on_wave_cleared(league_id, wave, seconds, record);
}

void ArenaView::_on_league_changed(const std::string& league_id, int64_t index) {
    const sim::WorldSnapshot w = port_.world();
    _bg = w.tint.empty() ? "#161a16" : w.tint;
    _league_index = index;
    _ehre = port_.economy().honor;
    fx().on_league_changed(league_id, index);
    _region_fraction = fx().region_fraction;
    // The old league's foes are gone: their strips and copies, and the frames
    // and tints made from them, would only be let go one by one as the
    // budgets fill. The freed pages go back with the pass's regular return
    // of free memory, after the copies retired for frames in flight.
    Fighter::drop_unused(0);
    QtCanvas::forget_scaled_frames();
    TintCache::shared().clear();
    request_redraw();
}

void ArenaView::_impact(const HitRecord& hit) { fx().impact(hit); }
void ArenaView::_beam_impact(PowerRecord& power) { fx().beam_impact(power); }
void ArenaView::_pops_schritt(double step) { fx().pops_schritt(step); }
void ArenaView::_pop(Vec2 pos, const std::string& text, const Color& colour, int target, int64_t damage,
                     bool important, int size) {
    fx().pop(pos, text, colour, target, damage, important, size);
}

}  // namespace qv::view
