// Unit drawing: figure and health bar, berserker aura, revive hourglass,
// gravestone and ghost, attack progress and walk phase.
#include <algorithm>
#include <cmath>

#include "view/arena_constants.h"
#include "view/arena_state.h"
#include "view/fighter.h"

namespace qv::view {

using namespace arena;

namespace {
// Looks up without inserting, unlike operator[], so drawing leaves the timer maps as they are and
// a missing entry can carry its own meaning through the fallback.
double get(const std::map<int, double>& m, int key, double fallback) {
    const auto it = m.find(key);
    return it == m.end() ? fallback : it->second;
}

Color hero_colour(const std::string& class_id) {
    if (class_id == "klinge") return Color::hex("d8d4c8");
    if (class_id == "speer") return Color::hex("c8b98a");
    if (class_id == "bogen") return Color::hex("9fc8d8");
    if (class_id == "waechter") return Color::hex("b0a0a0");
    if (class_id == "magier") return Color::hex("c7a8dc");
    return Color::white();
}

const Color COL_FOE = Color::hex("6e5a5a");
const Color COL_BOSS = Color::hex("8a4a4a");
const Color COL_HP_HERO = Color::hex("3fbf6f");
const Color COL_HP_FOE = Color::hex("ff3a3a");
const Color GRAVE_FILL = Color::hex("747b87");
const Color GRAVE_EDGE = Color::hex("d8dde5");
const Color HOURGLASS = Color::hex("d9b777");
const Color HOURGLASS_DIGITS = Color::hex("f5d48a");
// Height of a revive mark's room, and how far a covered one moves up.
constexpr double MARK_STEP = 15.0;
}  // namespace

void ArenaState::_txt(Canvas& canvas, Vec2 baseline, const std::string& text, double width,
                     double size, const Color& color, double outline) const {
    TextStyle style;
    style.size = size;
    style.color = color;
    style.width = width;
    // Performance mode draws text without its outline, whatever the caller asked for.
    style.outline = settings.performance ? 0.0 : outline;
    style.outline_color = {0.06, 0.05, 0.05, 0.85};
    // Countdown digits and labels repeat frame after frame: kept as pictures.
    canvas.text_cached(baseline, text, style);
}

double ArenaState::stage_edge_fade(double x) {
    constexpr double RAMP = 36.0;
    // Full inside the stage, then a linear fall over 36 units on both sides: 9 units past the
    // right edge gives 0.75, 27 units before the left edge gives 0.25.
    if (x > STAGE_W) return clamp01(1 - (x - STAGE_W) / RAMP);
    if (x < 0) return clamp01(1 + x / RAMP);
    return 1.0;
}

void ArenaState::draw_unit(Canvas& canvas, const UnitDraw& u) const {
    // A window wider than the stage shows the ground beyond its edges, where
    // the foes of a wave wait and walk in: they fade in over the edge instead
    // of standing cut by the window's border.
    const double fade = stage_edge_fade(u.pos.x);
    if (fade <= 0) return;
    // Resets the canvas on every way out, including the early return before the health bar;
    // otherwise the next unit would be drawn faded as well. It sets 1.0 and not an earlier value,
    // so callers must not rely on an opacity of their own.
    struct Opacity {
        Canvas& c;
        bool set;
        ~Opacity() {
            if (set) c.set_opacity(1.0);
        }
    } opacity{canvas, fade < 1};
    if (fade < 1) canvas.set_opacity(fade);
    FighterOptions opt;
    opt.hero_id = u.hero_id;
    opt.moving = u.moving;
    // Only a figure facing right carries the blade tier; hero_unit sets that direction for all
    // heroes.
    opt.blade_tier = u.facing > 0 ? klingenstufe : 0;
    opt.death_progress = u.death_progress;
    opt.motion_time = motion_time;
    opt.projectile_in_arena = true;
    opt.hit_progress = u.hit_progress;
    opt.weiss = u.weiss;
    opt.gang_phase = u.gang;
    opt.attack_clip = u.attack_clip;
    Fighter::draw(canvas, u.pos, u.height, u.body.alpha(1.0), u.class_id, u.facing, u.attack, u.down, opt);
    // Units that are down or at full health have no bar, so the ghost is not drawn for them
    // either.
    if (u.down || u.hp_frac >= 1) return;
    const Rect bar{u.pos.x - HP_W / 2, u.pos.y - u.height - 7, HP_W, HP_H};
    canvas.rect(bar, {0.16, 0.09, 0.09, 1});
    // The ghost strip starts at the left edge like the live one, which is painted over it
    // afterwards. With a ghost of 0.8 and health of 0.5 only the part from 0.5 to 0.8 stays
    // visible. Tiny differences are skipped.
    if (u.hp_ghost > u.hp_frac + 0.005) {
        canvas.rect({bar.x, bar.y, HP_W * clamp01(u.hp_ghost), HP_H}, {1.0, 0.85, 0.5, 0.42});
    }
    // The clamp matters for foes, whose share comes from foe_unit unlimited and could leave the
    // frame of the bar.
    canvas.rect({bar.x, bar.y, HP_W * clamp01(u.hp_frac), HP_H}, u.hp_col.alpha(1.0));
}

double ArenaState::hero_hp_ratio(const sim::PartySnapshot& hero) const {
    // The simulation has already taken the damage off, so hits still in flight are added back
    // until they land: 60 health with 25 incoming out of 100 shows 0.85.
    const double hp = hero.hp + get(incoming, int(hero.slot), 0.0);
    return clamp01(hp / std::max(1.0, hero.hp_max));
}

bool ArenaState::hero_visually_down(const sim::PartySnapshot& hero) const {
    // No entry counts as fully fallen, so a hero who was already down when the view opened lies at
    // once. A negative age means the blow is still on its way.
    return hero.is_down && get(down_age, int(hero.slot), DEATH_TIME) >= 0;
}

std::string ArenaState::fernwaffe(const sim::PartySnapshot& hero) const {
    const std::string& c = hero.class_id;
    if (c == "beam" || c == "feuer" || c == "frost") return c;
    // An elemental class has returned by now. In the back row a mage casts a beam and others take
    // their power's element if it is one of the three: "bogen" with "frost" gives "frost". In the
    // front row it remains "bogen".
    if (hinten_hero(hero)) {
        if (c == "magier") return "beam";
        const std::string& p = hero.power_attack;
        if (p == "beam" || p == "feuer" || p == "frost") return p;
    }
    return c;
}

bool ArenaState::berserker_active(const sim::PartySnapshot& hero) const {
    if (!settings.berserker_aura || !port_.world().is_boss || hero.is_down) return false;
    // Uses the displayed share, so the aura waits for the hit that brings the bar below 0.35
    // instead of running ahead of it.
    if (hero_hp_ratio(hero) >= 0.35) return false;
    return get(berserker_until, int(hero.slot), -INF) > motion_time;
}

void ArenaState::draw_berserker_aura(Canvas& canvas, Vec2 foot, double h, int slot) const {
    const double t = motion_time;
    const double left = get(berserker_until, slot, t) - t;
    // Counts back from a window of 3 seconds, so whoever sets berserker_until has to keep to that
    // length for the fade-in to fit. With 2.91 left, 0.09 has passed and the aura is at half
    // strength.
    const double elapsed = 3 - left;
    const double A = smoothstep(0, 0.18, elapsed) * smoothstep(0, 0.25, left);
    // The slot shifts the phase, so two auras on stage do not pulse in step.
    const double pulse = 0.5 + 0.5 * std::sin(9 * t + slot);
    canvas.arc(foot + Vec2{0, -2}, h * (0.25 + 0.035 * pulse), PI, 2 * PI, 24, {0.68, 0.03, 0.025, 0.86 * A}, 2.2, true);
    canvas.arc(foot + Vec2{0, -0.48 * h}, 0.36 * h, -2.2, 0.9, 28, {0.12, 0.01, 0.01, 0.72 * A}, 2.6, true);
    // Performance mode keeps the two arcs and leaves out the flames and sparks.
    if (settings.performance) return;
    for (int k = 0; k < 5; ++k) {
        // Each flame climbs as q goes from 0 to 1 and fades with 1 - q, so the jump back to the
        // bottom happens while it is invisible. The offset per k spreads the five over the cycle.
        const double q = fract(1.7 * t + 0.19 * k);
        const double x = foot.x + (k - 2) * 0.105 * h;
        const double base = foot.y - h * (0.1 + 0.62 * q);
        const Vec2 flame[] = {{x - 3, base}, {x + std::sin(8 * t + k) * 3, base - 0.18 * h}, {x + 3, base}};
        canvas.polygon(flame, {0.5, 0.015, 0.01, A * (1 - q)});
    }
    for (int k = 0; k < 7; ++k) {
        const double angle = 2.4 * t + 2.399 * k;
        const Vec2 at = foot + Vec2{std::cos(angle) * 0.3 * h, -h * (0.25 + 0.38 * fract(t + 0.13 * k))};
        canvas.disc(at, 1.2, {0.95, 0.16, 0.04, 0.85 * A});
    }
}

void ArenaState::draw_down_state(Canvas& canvas, const sim::PartySnapshot& hero, Vec2 foot,
                                 double h) const {
    Vec2 C = foot + Vec2{0, -h - 24};
    // Rounded up, so 2.1 seconds show as 3 and 0 appears only when no time is left. A negative
    // rest is shown as 0.
    const double secs = std::max(0.0, std::ceil(hero.revive_in));
    const std::string digits = std::to_string(int64_t(secs));
    // The mark's room: the glass, the digits beside it and their outline. A
    // mark that would cover one already placed moves up by its own height.
    const double right = 7 + std::min(26.0, canvas.text_width(digits, 12)) + 2;
    // Captures C by reference, so each call gives the room at the current height while the loop
    // below moves the mark.
    const auto room = [&] { return Rect{C.x - 6, C.y - 7, right + 6, MARK_STEP}; };
    const auto covers = [&](const Rect& a) {
        const Rect b = room();
        // Strict comparisons: marks that only touch do not cover each other, so a shift by exactly
        // MARK_STEP is enough to clear a neighbour at the same height.
        return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
    };
    // The count of tries limits the climb to one more than the marks already placed. Earlier
    // heroes of the party keep their place and later ones move up.
    for (std::size_t tries = 0; tries <= down_marks.size(); ++tries) {
        if (std::none_of(down_marks.begin(), down_marks.end(), covers)) break;
        C.y -= MARK_STEP;
    }
    down_marks.push_back(room());
    canvas.line(C + Vec2{-4, -5}, C + Vec2{4, -5}, HOURGLASS, 1.5);
    canvas.line(C + Vec2{-4, 5}, C + Vec2{4, 5}, HOURGLASS, 1.5);
    canvas.line(C + Vec2{-3, -4}, C + Vec2{3, 4}, HOURGLASS, 1.0);
    canvas.line(C + Vec2{3, -4}, C + Vec2{-3, 4}, HOURGLASS, 1.0);
    _txt(canvas, C + Vec2{7, 5}, digits, 26, 12, HOURGLASS_DIGITS);
}

void ArenaState::draw_grave_ghost(Canvas& canvas, Vec2 foot, double h, double age) const {
    // Fades in between ages 2.0 and 2.35, which matches the age at which draw_hero switches from
    // the figure to the grave.
    const double F = smoothstep(2.0, 2.35, age);
    const Rect R{foot.x - 8, foot.y - 20, 16, 20};
    const Vec2 K{foot.x, R.y};
    canvas.rect(R.grown(3), GRAVE_EDGE.alpha(0.16 * F));
    canvas.arc(K, 11, PI, 2 * PI, 20, GRAVE_EDGE.alpha(0.16 * F), 5);
    canvas.rect(R, GRAVE_FILL.alpha(F));
    canvas.arc(K, 8, PI, 2 * PI, 20, GRAVE_FILL.alpha(F), 8);
    const Color edge = GRAVE_EDGE.alpha(F);
    canvas.line({R.x, R.y}, {R.x, R.bottom()}, edge, 1.5);
    canvas.line({R.right(), R.y}, {R.right(), R.bottom()}, edge, 1.5);
    canvas.line({R.x, R.bottom()}, {R.right(), R.bottom()}, edge, 1.5);
    canvas.arc(K, 8, PI, 2 * PI, 20, edge, 1.5);
    const Color mark{0.1, 0.11, 0.13, F};
    canvas.line(foot + Vec2{-4.5, -12}, foot + Vec2{4.5, -12}, mark, 1.6);
    canvas.line(foot + Vec2{0, -16.5}, foot + Vec2{0, -7.5}, mark, 1.6);
    // The ghost sways by 3 units and rises 5 units a second from age 2, stopping at 12 units,
    // which it reaches at age 4.4.
    const Vec2 G = foot + Vec2{3 * std::sin(2 * motion_time), -0.72 * h - std::min(12.0, (age - 2) * 5)};
    canvas.disc(G, 6, {0.72, 0.82, 0.92, 0.42 * F});
    canvas.disc(G + Vec2{-2, -1}, 0.8, {0.08, 0.1, 0.13, F});
    canvas.disc(G + Vec2{2, -1}, 0.8, {0.08, 0.1, 0.13, F});
}

double ArenaState::attack_phase(int key) const {
    const auto it = lunge.find(key);
    if (it == lunge.end()) return 0.0;
    // Runs from 1 at the start of the lunge down to 0, because the map holds the time left: 0.1 of
    // 0.4 seconds gives 0.25. Without a stored length LUNGE_TIME is assumed.
    return clamp01(it->second / get(lunge_len, key, LUNGE_TIME));
}

double ArenaState::schritt(const std::string& sprite, double height) {
    // Limits the stride so that the cadence at marching pace, MARSCH_BODEN / stride, lies between
    // GANG_ZIEL_MIN and GANG_ZIEL_MAX. The larger target therefore gives the smaller bound.
    return std::clamp(Fighter::schritt_px(sprite, height), MARSCH_BODEN / GANG_ZIEL_MAX,
                      MARSCH_BODEN / GANG_ZIEL_MIN);
}

double ArenaState::gang_phase(int key, double x, double height, const std::string& sprite) {
    const double ground = std::abs(scroll_v * BODEN_SCROLL);
    auto it = gang.find(key);
    if (it == gang.end()) {
        // A unit seen for the first time starts at the speed of the ground, so it walks at once
        // during a march and does not need to gather pace.
        gang[key] = {x, motion_time, 0.0, ground};
        return 0.0;
    }
    GangState& g = it->second;
    const double dt = motion_time - g.time;
    // A repaint without a tick, or during a hit-stop, finds the clock unchanged and returns the
    // same phase, so the number of paints does not affect the walk.
    if (dt > 0) {
        // Speed is measured against the ground: a unit carried left exactly as fast as the ground
        // scrolls comes out at 0 and stands, one holding its x during a march walks. After a gap
        // of more than 0.25 seconds the difference in x tells nothing useful, so the ground's own
        // speed is taken.
        const double raw = dt > 0.25 ? ground : std::abs((x - g.last_x) / dt + scroll_v * BODEN_SCROLL);
        // Smooths the speed with a time constant of 0.15 seconds: after that time about 63 percent
        // of a change has come through, so one uneven position does not jerk the legs.
        g.speed += (raw - g.speed) * (1 - std::exp(-dt / 0.15));
        g.phase += dt * std::min(GANG_MAX, g.speed / schritt(sprite, height));
        g.last_x = x;
        g.time = motion_time;
    }
    return g.phase;
}

bool ArenaState::gang_laeuft(int key) const {
    const auto it = gang.find(key);
    return it != gang.end() && it->second.speed > GANG_RUHE;
}

std::optional<UnitDraw> ArenaState::hero_unit(int64_t slot) {
    for (const auto& h : port_.party()) {
        if (h.slot != slot) continue;
        const int key = int(slot);
        const Vec2 foot = hero_pos(slot);
        UnitDraw u;
        // The lunge and recoil offsets go into the drawn position only. gang_phase below gets the
        // bare foot.x, so a lunge does not make the legs run.
        u.pos = foot + Vec2{lunge_offset(key) + recoil_offset(key), lunge_y_offset(key)};
        u.height = HERO_H * (hinten_hero(h) ? RUECKREIHE_SKALA : 1.0);
        u.body = hero_colour(h.class_id);
        u.hp_frac = hero_hp_ratio(h);
        u.hp_ghost = get(hp_ghost, key, 1.0);
        u.hp_col = COL_HP_HERO;
        u.down = hero_visually_down(h);
        u.class_id = fernwaffe(h);
        u.facing = 1;
        u.attack = attack_phase(key);
        u.hero_id = h.hero_id;
        u.gang = gang_phase(key, foot.x, u.height, h.hero_id);
        // Evaluated after gang_phase, which has just updated the speed that gang_laeuft tests.
        // Both signs of walking must agree: the sampled flag and the smoothed speed.
        u.moving = moving.count(key) && moving.at(key) && gang_laeuft(key);
        // The fall stops at 0.77 of the death sequence, so a hero stays lying there. A missing age
        // counts as complete and gives the same 0.77.
        u.death_progress = std::min(0.77, get(down_age, key, DEATH_TIME) / DEATH_TIME);
        const auto hit = hit_time.find(key);
        // The map holds the time left, so the progress runs from 0 to 1; -1 stands for no hit.
        u.hit_progress = hit == hit_time.end() ? -1.0 : 1 - hit->second / HIT_TIME;
        u.attack_clip = attack_clips.count(key) ? attack_clips.at(key) : "";
        return u;
    }
    return std::nullopt;
}

std::optional<UnitDraw> ArenaState::foe_unit(int64_t slot) {
    for (const auto& f : port_.foes()) {
        if (f.slot != slot) continue;
        // Foes share the timer maps with the heroes and are set apart by this offset. It has to
        // match the one used in _tick_hp_ghosts.
        const int key = 1000 + int(slot);
        const Vec2 foot = foe_pos(slot);
        UnitDraw u;
        u.pos = foot + Vec2{lunge_offset(key) + recoil_offset(key), lunge_y_offset(key)};
        const double gh = gegner_hoehe(f);
        // A boss keeps its full size in the back row too.
        u.height = gh * (hinten_foe(f) && !f.is_boss ? RUECKREIHE_SKALA : 1.0);
        u.body = f.is_boss ? COL_BOSS : COL_FOE;
        u.hp_frac = f.hp / std::max(1.0, f.hp_max);
        u.hp_ghost = get(hp_ghost, key, 1.0);
        u.hp_col = COL_HP_FOE;
        u.down = false;
        u.class_id = kampfart(f);
        const bool walking = foe_moving(slot, f.x);
        u.facing = foe_direction(slot);
        u.attack = attack_phase(key);
        // The name also goes to gang_phase, where it determines the stride, so a foe without a
        // sprite walks with the stride of "boss" or "foe".
        u.hero_id = f.sprite.empty() ? (f.is_boss ? "boss" : "foe") : f.sprite;
        u.gang = gang_phase(key, foot.x, u.height, u.hero_id);
        u.moving = walking && gang_laeuft(key);
        u.death_progress = 1;
        u.weiss = get(weiss, key, 0.0);
        u.attack_clip = attack_clips.count(key) ? attack_clips.at(key) : "";
        return u;
    }
    return std::nullopt;
}

void ArenaState::draw_hero(Canvas& canvas, int64_t slot) {
    const auto party = port_.party();
    const auto it = std::find_if(party.begin(), party.end(), [slot](const auto& h) { return h.slot == slot; });
    if (it == party.end()) return;
    const int key = int(slot);
    const double age = get(out_age, key, 0.0);
    // For the first 2 seconds after going out the fallen figure is still drawn, then the grave
    // takes its place for good until out_age is erased.
    if (it->is_out && age >= 2.0) {
        draw_grave_ghost(canvas, hero_pos(slot), HERO_H, age);
        return;
    }
    const auto u = hero_unit(slot);
    if (!u) return;
    draw_hover(canvas, key, u->pos, u->height);
    const bool swollen = klick_pop_an(canvas, key, u->pos);
    draw_unit(canvas, *u);
    // The swelling must end before the countdown is drawn, so the mark keeps its size, and before
    // the next unit, which would otherwise be affected too.
    if (swollen) klick_pop_aus(canvas);
    if (it->is_down && !it->is_out) draw_down_state(canvas, *it, u->pos, u->height);
}

void ArenaState::draw_foe(Canvas& canvas, int64_t slot) {
    const auto u = foe_unit(slot);
    if (!u) return;
    const int key = 1000 + int(slot);
    draw_hover(canvas, key, u->pos, u->height);
    const bool swollen = klick_pop_an(canvas, key, u->pos);
    draw_unit(canvas, *u);
    if (swollen) klick_pop_aus(canvas);
}

void ArenaState::draw_units(Canvas& canvas) {
    canvas.set_transform(buehne.as_transform());
    const auto party = port_.party();
    int auras = 0;
    for (const auto& h : party) {
        // At most two auras are drawn, chosen in party order. They come before all figures and so
        // lie behind them.
        if (auras < 2 && berserker_active(h)) {
            draw_berserker_aura(canvas, hero_pos(h.slot), HERO_H, int(h.slot));
            ++auras;
        }
    }
    // Has to be emptied on each pass: draw_down_state stacks against these rooms, and leftovers
    // from the last frame would push the marks ever higher.
    down_marks.clear();
    for (const auto& h : party) draw_hero(canvas, h.slot);
    for (const auto& f : port_.foes()) draw_foe(canvas, f.slot);
}

}  // namespace qv::view
