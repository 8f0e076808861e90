// Stage geometry, hit-testing and arena input.
#include <algorithm>
#include <cmath>

#include "view/arena_constants.h"
#include "view/arena_state.h"
#include "view/click_feel.h"
#include "view/fighter.h"

namespace qv::view {

using namespace arena;

namespace {
// Marks a point that is not on the stage. It compares false with everything, so callers test
// finite() before using such a point.
const double NaN = std::numeric_limits<double>::quiet_NaN();
}

ArenaState::ArenaState(SimPort& port) : port_(port) {}

double ArenaState::stage_scale() const { return stage_scale_for(window_w, window_h, mobile); }

// Takes the tighter of the two fits, so neither width nor height overflows on the desktop; the
// mobile zoom comes afterwards and may push the stage past the window's edges.
double ArenaState::stage_scale_for(double window_w, double window_h, bool mobile) {
    double s = std::min(window_w / STAGE_W, (window_h - BAR_H) / 180.0);
    if (mobile) s *= MOBILE_ZOOM;
    return s;
}

double ArenaState::status_text_top(double window_w, double window_h, bool mobile) {
    const double s = stage_scale_for(window_w, window_h, mobile);
    // Repeats the vertical offset of stage_oy because it has no instance to ask; the two formulas
    // must stay in step or the text parts from the stage.
    const double oy = std::max(0.0, window_h - BAR_H - STAGE_H * s);
    return oy + (STATUS_BASELINE - STATUS_TEXT_SIZE) * s;
}

double ArenaState::stage_ox(double width, double s) const {
    // Puts the stage point at the fraction MOBILE_FOCUS_X in the window's middle instead of
    // centring the whole stage.
    if (mobile) return width / 2 - STAGE_W * MOBILE_FOCUS_X * s;
    return (width - STAGE_W * s) / 2;
}

// The stage stands on the bar, with spare height above it; a stage taller than the room is pinned
// to the window's top instead.
double ArenaState::stage_oy(double s) const { return std::max(0.0, window_h - BAR_H - STAGE_H * s); }

// Shake is in stage units and therefore scaled. The result is kept in buehne, which the click pop
// reuses, while bildschirm_zu_buehne works without shake, so targets hold still under the mouse.
StageTransform ArenaState::compute_stage(Vec2 shake) {
    const double s = stage_scale();
    buehne = {stage_ox(window_w, s) + shake.x * s, stage_oy(s) + shake.y * s, s};
    return buehne;
}

double ArenaState::foot_y() const {
    if (!painted_backdrop) return GROUND_Y;
    return GROUND_Y - 164.0 * PAINTED_OVERSHOOT * PAINTED_PATH_FRACTION;
}

// Field 0 lands on 16 and field 100 on STAGE_W - 28, so the margins differ left and right.
double ArenaState::to_px(double field_x) { return 16.0 + field_x * 0.01 * (STAGE_W - 44.0); }

std::pair<double, double> ArenaState::sicht_x() const {
    const double s = std::max(stage_scale(), 0.001);
    const double ox = stage_ox(window_w, stage_scale());
    // Stage x range that the window shows, never narrower than the stage: an ox of 50 at scale 2
    // gives -25 on the left, and a zoomed stage with negative ox still gives 0.
    return {std::min(-ox / s, 0.0), std::max((window_w - ox) / s, STAGE_W)};
}

Vec2 ArenaState::dock_kante() const {
    const double s = std::max(stage_scale(), 0.001);
    const double ox = stage_ox(window_w, stage_scale());
    const double oy = stage_oy(stage_scale());
    const double dw = mobile ? DOCK_BREITE_MOBIL : DOCK_BREITE;
    const double dh = mobile ? DOCK_HOEHE_MOBIL : DOCK_HOEHE;
    // Turns the dock's upper left corner, measured from the window's lower right, into stage
    // units, and moves it left by DOCK_VERLAUF, which is already in those units.
    return {(window_w - dw - ox) / s - DOCK_VERLAUF, (window_h - dh - oy) / s};
}

Vec2 ArenaState::bildschirm_zu_buehne(Vec2 p) const {
    const double s = stage_scale();
    // Written as a negation so that a NaN scale is caught as well as zero or a negative one.
    if (!(s > 0)) return {NaN, NaN};
    const Vec2 q = (p - Vec2{stage_ox(window_w, s), stage_oy(s)}) / s;
    if (q.x < 0 || q.x > STAGE_W) return {NaN, NaN};
    return q;
}

bool ArenaState::hinten_hero(const sim::PartySnapshot& hero) const {
    return port_.class_ranged(hero.class_id);
}

std::string ArenaState::kampfart(const sim::FoeRecord& foe) {
    if (!foe.kampfart.empty()) return foe.kampfart;
    return foe.is_boss ? "waechter" : "klinge";
}

double ArenaState::gegner_hoehe(const sim::FoeRecord& foe) const {
    if (foe.is_boss) {
        double h = HERO_H * (foe.sprite == VIERBEINER ? BOSS_RIESE_VIERBEINER : BOSS_RIESE);
        const auto top = Fighter::OBEN_JE.find(foe.sprite);
        const auto fill = Fighter::FILL_JE.find(foe.sprite);
        if (top != Fighter::OBEN_JE.end() && fill != Fighter::FILL_JE.end()) {
            // Solves for the height at which the sprite's top ends 2 units below STAGE_TOP. With a
            // room of 160, a fill of 0.5 and 0.8 of the frame between top and feet, the cap is 160
            // * 0.5 / 0.8 = 100.
            h = std::min(h, (foot_y() - STAGE_TOP - 2) * fill->second / (Fighter::SPRITE_FEET - top->second));
        }
        return h;
    }
    if (foe.is_midboss) return HERO_H * CHAMPION_RIESE;
    return double(foe.height) * FOE_SCALE;
}

double ArenaState::klick_breite(const sim::FoeRecord& foe) const {
    const double base = 14.0 * GROESSENFAKTOR;
    if (foe.is_boss) {
        const auto right = Fighter::RECHTS_JE.find(foe.sprite);
        const auto fill = Fighter::FILL_JE.find(foe.sprite);
        if (right != Fighter::RECHTS_JE.end() && fill != Fighter::FILL_JE.end()) {
            // Height divided by fill is the size of the whole frame; times the sprite's right
            // share it gives the reach from foot to edge, so a wide boss can be clicked over its
            // breadth.
            return std::max(base, gegner_hoehe(foe) / fill->second * right->second);
        }
    }
    return base;
}

double ArenaState::treffer_hoehe(int64_t foe_slot, double normal) const {
    for (const auto& foe : port_.foes()) {
        if (foe.slot != foe_slot) continue;
        if (foe.is_boss && Fighter::FILL_JE.count(foe.sprite)) return std::max(normal, 0.45 * gegner_hoehe(foe));
        break;
    }
    return normal;
}

// Works on x * d, with d +1 for the party and -1 for foes, so the foremost unit has the greatest
// value on both sides and one loop serves both. Multiplying by d again on return undoes the
// mirroring.
double ArenaState::slot_x(int64_t slot, const std::vector<RankedUnit>& units, int d, double fallback) {
    std::vector<RankedUnit> order = units;
    std::stable_sort(order.begin(), order.end(), [d](const RankedUnit& a, const RankedUnit& b) {
        if (a.x * d != b.x * d) return a.x * d > b.x * d;
        // Equal positions are ordered by slot, so units do not swap places when the input order
        // changes.
        return a.slot < b.slot;
    });
    double limit = INF;
    int melee_index = 0;
    double file_x = INF;
    const int M = int(std::count_if(units.begin(), units.end(), [](const auto& u) { return !u.back; }));
    for (const auto& u : order) {
        double x = std::min(to_px(u.x) * d, limit);
        if (d > 0 && !u.back) {
            // The front melee hero sets the file's place, pushed forward so that up to four still
            // stay at or beyond MELEE_MIN_X: with three, the front gets two steps of room and the
            // last lands on the minimum or ahead of it.
            if (melee_index == 0) file_x = std::max(x, MELEE_MIN_X + std::min(3, M - 1) * MELEE_STAFFEL_X);
            x = file_x - melee_index * MELEE_STAFFEL_X;
            ++melee_index;
        }
        if (u.slot == slot) return x * d;
        // Keeps a body's width plus 14 to the next unit. If BODY_W were 20, foes at 200 and 202
        // would become 200 and 234. Melee heroes leave the limit alone, since their file has its
        // own spacing.
        if (d < 0 || u.back) limit = x - BODY_W - 14.0;
    }
    return to_px(fallback);
}

std::vector<RankedUnit> ArenaState::party_units(const std::vector<sim::PartySnapshot>& party) const {
    std::vector<RankedUnit> out;
    for (const auto& h : party) out.push_back({h.slot, h.x, hinten_hero(h)});
    return out;
}

std::vector<RankedUnit> ArenaState::foe_units(const std::vector<sim::FoeRecord>& foes) const {
    std::vector<RankedUnit> out;
    for (const auto& f : foes) out.push_back({f.slot, f.x, hinten_foe(f)});
    return out;
}

Vec2 ArenaState::hero_pos(int64_t slot) const {
    const auto party = port_.party();
    double field_x = 8.0, lift = 0.0;
    int melee = 0;
    for (const auto& h : party) {
        const bool back = hinten_hero(h);
        if (h.slot == slot) {
            field_x = h.x;
            // Melee heroes are staggered by party order in lifts of 4, 0 and -4, repeating after
            // three, so neighbours do not stand on one line.
            lift = back ? RUECKREIHE_Y : (1 - (melee % 3)) * 4.0;
            break;
        }
        if (!back) ++melee;
    }
    return {slot_x(slot, party_units(party), +1, field_x) + shake(int(slot)), foot_y() - lift};
}

Vec2 ArenaState::foe_pos(int64_t slot) const {
    const auto foes = port_.foes();
    double field_x = 96.0, lift = 0.0, right_limit = INF;
    for (const auto& f : foes) {
        if (f.slot != slot) continue;
        field_x = f.x;
        if (hinten_foe(f) && !f.is_boss) lift = RUECKREIHE_Y;
        const auto right = Fighter::RECHTS_JE.find(f.sprite);
        const auto fill = Fighter::FILL_JE.find(f.sprite);
        if (f.is_boss && right != Fighter::RECHTS_JE.end() && fill != Fighter::FILL_JE.end()) {
            // Keeps the right edge of a boss's picture 4 units inside the stage; other foes keep
            // the infinite limit.
            right_limit = STAGE_W - 4 - gegner_hoehe(f) / fill->second * right->second;
        }
        break;
    }
    const double x = std::min(slot_x(slot, foe_units(foes), -1, field_x), right_limit);
    // Foes use shake keys from 1000 upwards, the same split as in ziel_unter, so a foe and a hero
    // with the same slot do not share a shake.
    return {x + shake(1000 + int(slot)), foot_y() - lift};
}

int ArenaState::held_unter(Vec2 p) const {
    if (!p.finite()) return -1;
    const double frame_above = HERO_H / Fighter::SPRITE_FILL * Fighter::SPRITE_FEET;
    for (const auto& h : port_.party()) {
        // A hero counts as a target just while the power is ready; otherwise the click passes on
        // to whatever foe stands there.
        if (!h.power_ready || h.is_down) continue;
        const Vec2 foot = hero_pos(h.slot);
        if (std::abs(p.x - foot.x) < 12.0 * GROESSENFAKTOR && foot.y - frame_above < p.y &&
            p.y < foot.y + 8.0)
            return int(h.slot);
    }
    return -1;
}

int ArenaState::feind_unter(Vec2 p) const {
    if (!p.finite()) return -1;
    int best = -1;
    double best_dx = INF;
    for (const auto& f : port_.foes()) {
        const Vec2 foot = foe_pos(f.slot);
        const double dx = std::abs(p.x - foot.x);
        const double top = foot.y - gegner_hoehe(f) / Fighter::SPRITE_FILL * Fighter::SPRITE_FEET;
        // Where click areas overlap, the foe whose foot is nearest in x wins; on a tie the earlier
        // one stays.
        if (dx < klick_breite(f) && top < p.y && p.y < foot.y + 8.0 && dx < best_dx) {
            best = int(f.slot);
            best_dx = dx;
        }
    }
    return best;
}

// Heroes are asked first, as in the click handling, and foes come back as 1000 plus slot, so one
// int serves for hover and click pop.
int ArenaState::ziel_unter(Vec2 p) const {
    if (const int h = held_unter(p); h >= 0) return h;
    if (const int f = feind_unter(p); f >= 0) return 1000 + f;
    return -1;
}

bool ArenaState::handle_input(const InputEvent& ev) {
    using T = InputEvent::Type;
    if (ev.type == T::KeyPress || ev.type == T::KeyRelease) {
        if (ev.type != T::KeyPress || ev.key != InputEvent::KEY_T || ev.auto_repeat) return false;
        std::vector<int64_t> living;
        for (const auto& f : port_.foes()) {
            if (f.hp > 0) living.push_back(f.slot);
        }
        std::sort(living.begin(), living.end());
        const int64_t focus = port_.focus_slot();
        const auto at = std::find(living.begin(), living.end(), focus);
        // The tour includes a stop without focus: with living slots 1, 3, 5 and focus on 3, the
        // key gives 5, then -1, and from there 1 again. Shift goes the other way, from 1 to -1 and
        // then to 5.
        int64_t next = -1;
        if (ev.shift) {
            if (at == living.end() && !living.empty()) next = living.back();
            else if (at != living.end() && at != living.begin()) next = *(at - 1);
        } else {
            if (at == living.end() && !living.empty()) next = living.front();
            else if (at != living.end() && at + 1 != living.end()) next = *(at + 1);
        }
        port_.set_focus(next);
        return true;
    }
    if (ev.type == T::MouseMove) {
        if (mobile) return false;
        const Vec2 p = bildschirm_zu_buehne(ev.pos);
        const int target = p.finite() ? ziel_unter(p) : -1;
        // Asks for a redraw when the target changes, not on every mouse move.
        if (target != hover) {
            hover = target;
            ++redraws;
        }
        return false;
    }
    if (ev.type != T::ButtonPress || ev.button != InputEvent::BUTTON_LEFT) return false;
    const Vec2 p = bildschirm_zu_buehne(ev.pos);
    if (!p.finite()) return false;
    if (const int hero = held_unter(p); hero >= 0) {
        // If the port refuses the release, the click goes on to the foe test below instead of
        // being lost.
        if (port_.release_power(hero)) {
            klick_gefuehl(hero, hero_pos(hero), HERO_H);
            return true;
        }
    }
    if (const int foe = feind_unter(p); foe >= 0) {
        port_.set_focus(foe);
        double h = 0.0;
        for (const auto& f : port_.foes()) {
            if (f.slot == foe) h = gegner_hoehe(f);
        }
        klick_gefuehl(1000 + foe, foe_pos(foe), h);
        return true;
    }
    return false;
}

void ArenaState::klick_gefuehl(int key, Vec2 foot, double height) {
    // Old tweens must stop first, or they would go on writing into klick_pop and klick_ring beside
    // the new ones. The callbacks hold this, so they must not run after the ArenaState is gone.
    for (auto& t : klick_tweens) if (t) t->stop();
    klick_tweens.clear();
    klick_pop = {key, 1.0};
    // The ring follows the figure's height within 9 to 22: a height of 60 gives 13.2.
    klick_ring = {foot, std::clamp(height * 0.22, 9.0, 22.0), 0.0,
                  key >= 1000 ? ClickFeel::ROT : ClickFeel::GOLD};
    klick_tweens.push_back(ClickFeel::pop_wert(animator, [this](double v) {
        klick_pop.f = v;
        ++redraws;
    }));
    klick_tweens.push_back(ClickFeel::ring_wert(animator, [this](double v) {
        klick_ring.progress = v;
        ++fx_redraws;
    }));
    ClickFeel::ton();
}

// Returns true when it has changed the canvas transform; klick_pop_aus then puts the plain stage
// transform back. Both use buehne, so compute_stage must have run for the current frame.
bool ArenaState::klick_pop_an(Canvas& canvas, int key, Vec2 foot) const {
    if (klick_pop.key != key || klick_pop.f == 1.0) return false;
    canvas.set_transform(buehne.as_transform().scaled_about(foot, klick_pop.f));
    return true;
}

void ArenaState::klick_pop_aus(Canvas& canvas) const { canvas.set_transform(buehne.as_transform()); }

void ArenaState::draw_hover(Canvas& canvas, int key, Vec2 foot, double height) const {
    if (mobile || hover < 0 || key != hover) return;
    // Hover changes on mouse moves, so a hero's power may have gone since; probing just above the
    // foot checks that the hero can still be clicked.
    if (key < 1000 && held_unter(foot + Vec2{0, -2}) != key) return;
    ClickFeel::hover_fuss(canvas, foot + Vec2{0, -1}, std::clamp(height * 0.22, 9.0, 22.0),
                          key >= 1000 ? ClickFeel::ROT : ClickFeel::GOLD);
}

}  // namespace qv::view
