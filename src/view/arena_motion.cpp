// Unit motion offsets, facing and melee contact.
#include <algorithm>
#include <cmath>

#include "view/arena_constants.h"
#include "view/arena_state.h"
#include "view/assets.h"
#include "view/ease.h"
#include "view/fighter.h"
#include "view/image_ops.h"

namespace qv::view {

using namespace arena;

namespace {
// Reads without inserting, so const methods can use it; a key with no entry counts as the
// fallback, for the timers mostly 0, which means not running.
double get(const std::map<int, double>& m, int key, double fallback) {
    const auto it = m.find(key);
    return it == m.end() ? fallback : it->second;
}
double sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }
}  // namespace

// Heroes are keyed by slot, foes by 1000 + slot, and both share the same maps. The push goes left
// for heroes and right for foes, and fades with the square of t: at t = 0.5 a quarter of
// RUECKSTOSS_PX is left, added to the spring.
double ArenaState::shake(int key) const {
    const double t = get(shakes, key, 0.0) / SHAKE_TIME;
    if (t <= 0) return 0.0;
    const double d = key >= 1000 ? 1.0 : -1.0;
    return Ease::spring_decay(t) * 3.4 + d * RUECKSTOSS_PX * t * t;
}

double ArenaState::recoil_offset(int key) const {
    const double left = get(recoil, key, 0.0);
    if (left <= 0 || !settings.fx) return 0.0;
    const double t = left / RECOIL_TIME;
    // A foe recoils against its facing, so one that looks left (-1) moves right (+1); heroes
    // recoil to the left.
    const double away = key >= 1000 ? -double(foe_direction(key - 1000)) : -1.0;
    return away * RECOIL_PX * t * t;
}

double ArenaState::ruecklauf_anteil(int key) const {
    return smoothstep(0, 1, get(ruecklauf, key, 0.0) / RUECKLAUF_TIME);
}

double ArenaState::lunge_offset(int key) const {
    // A running return takes precedence over the lunge and scales the stored reach down to 0.
    // Without a stored reach it yields 0.
    if (get(ruecklauf, key, 0.0) > 0) return get(melee_lunge, key, 0.0) * ruecklauf_anteil(key);
    const double t = get(lunge, key, 0.0) / get(lunge_len, key, LUNGE_TIME);
    if (t <= 0) return 0.0;
    if (key < 1000) {
        for (const auto& h : port_.party()) {
            if (h.slot == key && hinten_hero(h)) return 0.0;
        }
    } else {
        for (const auto& f : port_.foes()) {
            if (f.slot == key - 1000 && is_ranged_kind(kampfart(f))) return 0.0;
        }
    }
    const double p = 1 - t;
    const bool has_reach = melee_lunge.count(key) > 0;
    // Without a measured reach the unit steps 5 units forward: heroes to the right, foes to the
    // left.
    const double r = get(melee_lunge, key, key < 1000 ? 5.0 : -5.0);
    // Wind-up during the first fifth: the unit leans up to 1.2 units away from its target. At p =
    // 0.1 that is 1.2 * sin(PI / 4), about 0.85.
    if (p < 0.2) return -sign(r) * 1.2 * std::sin(p / 0.2 * PI / 2);
    if (p < 5.0 / 6.0) {
        // The strike starts at the -1.2 where the wind-up ended, so there is no jump, and speeds
        // up with q * q until it reaches r at five sixths.
        const double q = (p - 0.2) / (5.0 / 6.0 - 0.2);
        return lerp(-sign(r) * 1.2, r, q * q);
    }
    // A measured reach is held at full length, from where the return timer takes it back; the
    // default step has no such return and eases back here in the last sixth.
    if (has_reach) return r;
    return r * (1 - Ease::out_cubic((p - 5.0 / 6.0) * 6));
}

// Vertical partner of lunge_offset: the lift stored by melee_contact_offset is reached at five
// sixths, held, and taken back by the same return share.
double ArenaState::lunge_y_offset(int key) const {
    const double a = get(melee_lunge_y, key, 0.0);
    if (get(ruecklauf, key, 0.0) > 0) return a * ruecklauf_anteil(key);
    const double t = get(lunge, key, 0.0) / get(lunge_len, key, LUNGE_TIME);
    if (t <= 0) return 0.0;
    const double p = 1 - t;
    return p < 5.0 / 6.0 ? a * Ease::out_cubic(p / (5.0 / 6.0)) : a;
}

double ArenaState::movement_facing(double previous, double current, double fallback) {
    const double d = current - previous;
    if (std::abs(d) > 0.02) return d > 0 ? 1.0 : -1.0;
    return fallback;
}

bool ArenaState::foe_moving(int64_t slot, double x) {
    const int key = 1000 + int(slot);
    FoeSample sample{x, -1.0, false};
    if (auto it = foe_last_x.find(key); it != foe_last_x.end()) sample = it->second;
    // Asked again at the same motion time and place, the stored answer is repeated. Comparing x
    // with itself would report a walking foe as standing.
    if (x == sample.x && motion_time == sample.time) return sample.walking;
    const bool walking = std::abs(x - sample.x) > 0.02;
    if (walking) foe_facing[key] = int(movement_facing(sample.x, x, foe_direction(slot)));
    foe_last_x[key] = {x, motion_time, walking};
    return walking;
}

int ArenaState::foe_direction(int64_t slot) const {
    const auto it = foe_facing.find(1000 + int(slot));
    return it == foe_facing.end() ? -1 : it->second;
}

// Frames are square cells as high as the picture, so 256 x 64 gives four. Right and bottom are
// stored exclusive (+ 1), because QRect counts its last pixel as inside. Blank frames keep an
// empty entry so that indices still match frames.
AlphaStrip ArenaState::alpha_messen(const std::string& path) {
    AlphaStrip out;
    const Texture pic = Assets::load(path);
    if (!pic || pic->height() <= 0) return out;
    const int cell = pic->height();
    out.frames = std::max(1, pic->width() / cell);
    for (int f = 0; f < out.frames; ++f) {
        const auto box = ImageOps::opaque_bounds(*pic, QRect(f * cell, 0, cell, cell));
        if (!box || box->width() <= 0 || box->height() <= 0) out.boxes.emplace_back();
        else out.boxes.push_back(AlphaBox{cell, box->left() - f * cell, box->top(), box->right() + 1 - f * cell, box->bottom() + 1});
    }
    return out;
}

// Measures a picture on first use and keeps the result, even the empty one of a picture that did
// not load.
const AlphaStrip& ArenaState::alpha_strip(const std::string& path) {
    auto it = alpha_bounds_.find(path);
    if (it == alpha_bounds_.end()) it = alpha_bounds_.emplace(path, alpha_messen(path)).first;
    return it->second;
}

std::pair<double, double> ArenaState::alpha_x_bounds(const std::string& sprite,
                                                     const std::string& state, int frame,
                                                     bool mirrored, double feet_x, double height,
                                                     double fallback) {
    const AlphaStrip& strip = alpha_strip(std::string(Fighter::SPRITE_DIR) + sprite + "_" + state + ".png");
    const std::optional<AlphaBox>* box =
        strip.frames > 0 ? &strip.boxes[std::size_t(std::clamp(frame, 0, strip.frames - 1))] : nullptr;
    if (box == nullptr || !*box) return {feet_x - fallback, feet_x + fallback};
    const AlphaBox& b = **box;
    const auto fill_it = Fighter::FILL_JE.find(sprite);
    // The figure fills just a part of its cell, so the cell is drawn larger than the figure's
    // height by that share.
    const double size = height / (fill_it == Fighter::FILL_JE.end() ? Fighter::SPRITE_FILL : fill_it->second);
    const double cell = b.cell;
    // Mirroring swaps the edges about the cell: 10 to 40 in a cell of 64 becomes 24 to 54.
    const double left = mirrored ? cell - b.right : b.left;
    const double right = mirrored ? cell - b.left : b.right;
    return {feet_x - size / 2 + left / cell * size, feet_x - size / 2 + right / cell * size};
}

// Finds how far the attacker must move for the tip of its attack picture to meet the target's
// body. It also cancels a running return and stores the lift that lunge_y_offset reads.
double ArenaState::melee_contact_offset(int attacker, int target) {
    ruecklauf.erase(attacker);
    const auto party = port_.party();
    const auto foes = port_.foes();
    const bool hero_attacker = attacker < 1000;
    double foot_x = 0.0, tip = 0.0;
    if (hero_attacker) {
        for (const auto& h : party) {
            if (h.slot != attacker) continue;
            foot_x = hero_pos(h.slot).x;
            const std::string clip = attack_clips.count(attacker) ? attack_clips.at(attacker) : "attack_1";
            // The clip's last frame, from the boxes measured with the picture.
            const int frame =
                std::max(0, alpha_strip(std::string(Fighter::SPRITE_DIR) + h.hero_id + "_" + clip + ".png").frames - 1);
            tip = alpha_x_bounds(h.hero_id, clip, frame, true, foot_x, HERO_H, HERO_H * 0.39).second;
        }
    } else {
        for (const auto& f : foes) {
            if (f.slot != attacker - 1000) continue;
            foot_x = foe_pos(f.slot).x;
            const std::string clip = attack_clips.count(attacker) ? attack_clips.at(attacker) : "attack_1";
            const double gh = gegner_hoehe(f);
            tip = alpha_x_bounds(f.sprite, clip, 5, foe_direction(f.slot) > 0, foot_x, gh, 0.39 * gh).first;
        }
    }
    // The target's body.
    std::optional<std::pair<double, double>> body;
    if (target < 1000) {
        for (const auto& h : party) {
            if (h.slot != target) continue;
            const bool has_hit = Assets::exists(std::string(Fighter::SPRITE_DIR) + h.hero_id + "_hit.png");
            body = alpha_x_bounds(h.hero_id, has_hit ? "hit" : "idle", 0, true, hero_pos(h.slot).x,
                                  HERO_H, BODY_W * 0.5);
        }
    } else {
        for (const auto& f : foes) {
            if (f.slot != target - 1000) continue;
            const bool has_hit = Assets::exists(std::string(Fighter::SPRITE_DIR) + f.sprite + "_hit.png");
            body = alpha_x_bounds(f.sprite, has_hit ? "hit" : "idle", 0, false, foe_pos(f.slot).x,
                                  gegner_hoehe(f), BODY_W * 0.5);
        }
    }
    if (!body) return hero_attacker ? 5.0 : -5.0;
    // Same form as shake() at t = 1, so the tip meets the target where the hit pushes it, not
    // where it stood.
    const double target_shift = Ease::spring_decay(1) * 3.4 + (target >= 1000 ? 5.0 : -5.0);
    const double recoil_shift = hero_attacker ? -2.5 : 2.5;
    const double candidates[] = {body->first + target_shift + 0.72,
                                 (body->first + body->second) / 2 + target_shift,
                                 body->second + target_shift - 0.72};
    std::vector<double> allies;
    if (hero_attacker) {
        for (const auto& h : party) {
            if (h.slot != attacker && !hinten_hero(h)) allies.push_back(hero_pos(h.slot).x);
        }
    } else {
        for (const auto& f : foes) {
            if (1000 + f.slot != attacker && !hinten_foe(f)) allies.push_back(foe_pos(f.slot).x);
        }
    }
    // Takes the contact point whose landing place is farthest from the nearest front-rank ally. On
    // a tie the earlier one stays; without allies that is the first.
    double best = candidates[0], best_clear = -1.0;
    for (double c : candidates) {
        const double at = foot_x + c - tip;
        double clear = INF;
        for (double a : allies) clear = std::min(clear, std::abs(at - a));
        if (clear > best_clear) {
            best_clear = clear;
            best = c;
        }
    }
    // If even the best place is crowded, the attacker lands 14 units higher.
    melee_lunge_y[attacker] = best_clear < BODY_W * 0.75 ? -14.0 : 0.0;
    // With the tip at 62 and contact at 100, a hero gets 100 - 62 + 2.5 = 40.5.
    return best - tip - recoil_shift;
}

}  // namespace qv::view
