// The drawing pass of the battle view, in its order (what comes later covers
// what came earlier), with the catching-up bar, the status strip, the combat
// counters and the view's text routine.
#include <QFontMetricsF>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <typeinfo>

#include "platform/memory.h"
#include "services/number_format.h"
#include "view/arena_constants.h"
#include "view/arena_view.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/click_feel.h"
#include "view/ease.h"
#include "view/fighter.h"
#include "view/view_tr.h"

namespace qv::view {

using namespace arena;

namespace {

const Color STRIP_TEXT = Color::hex("ded9cc");
const Color SUBLINE_TEXT = Color::hex("c9c1b4");
const Color COL_GOLD = Color::hex("f5b62b");
const Color SKULL = Color::hex("c98578");
const Color SKULL_EYES = Color::hex("3a2020");
const Color BLADE = Color::hex("d9b777");
const Color BLADE_GRIP = Color::hex("8f5e25");
const Color DEATHS_TEXT = Color::hex("d6c9ba");
const Color KILLS_TEXT = Color::hex("e2d4bc");
const Color PATH_DONE = Color::hex("b9342b");
const Color MARK_PASSED = Color::hex("f2c56b");
const Color MARK_AHEAD = Color::hex("796c58");

// The last value made from a key, made again only when the key changes.
template <class Key, class Value>
class Memo {
public:
    // The reference points into the memo: a later call with another key replaces the value behind
    // it.
    template <class Make>
    const Value& get(const Key& key, Make&& make) {
        // The key is stored after the value, so if make() throws, the old pair remains and the
        // next call tries again.
        if (!key_ || !(*key_ == key)) {
            value_ = make();
            key_ = key;
        }
        return value_;
    }

private:
    std::optional<Key> key_;
    Value value_;
};

struct Measured {
    std::string text;
    double w = 0;
};

std::string compact(int64_t v) { return services::NumberFormat::compact(v); }

// The transform t followed by a scaling by (fx, fy) about the canvas point q.
Transform scaled_about(const Transform& t, Vec2 q, double fx, double fy) {
    // The point q must stay put, so the offset makes up for the changed scale. With offset 0,
    // scale 2, q.x = 10 and fx = 0.5 the new offset is 10 and the scale 1: q still lands on 20.
    return {{t.offset.x + q.x * t.scale.x * (1 - fx), t.offset.y + q.y * t.scale.y * (1 - fy)},
            {t.scale.x * fx, t.scale.y * fy}};
}

// Compares the untranslated title, so callers must pass the raw name and translate it separately.
// An unlisted title gets the general sign at the end.
std::string title_sign(const std::string& title) {
    if (title == "Ronin") return "浪人";
    if (title == "Quor") return BundledFont::TITLE_SIGN;
    if (title == "Hatamoto") return "旗本";
    if (title == "Daimyo") return "大名";
    if (title == "Shogun") return "将軍";
    return "誉";
}

Color event_colour(const std::string& event) {
    if (event == "hinterhalt") return Color::hex("ff5a3a");
    if (event == "elite") return Color::hex("f5b62b");
    if (event == "beute") return Color::hex("6fe3ff");
    if (event == "ruhe") return Color::hex("9fd68a");
    return COL_GOLD;
}

}  // namespace

// The status strip's texts and their widths, formatted and measured again
// only when what they show changes: the strip is drawn thirty times a second,
// and its texts change once a second (the play time) or less. A width holds
// for the canvas kind that measured it, the font list and the number
// language, which are part of every key.
struct ArenaView::StripTexts {
    struct Measure {
        const std::type_info* canvas = nullptr;
        int fonts = 0;
        std::string language;
        bool operator==(const Measure&) const = default;
    };
    struct Lines {
        std::string full, shrt, minimal;
        double full_w = 0, short_w = 0, minimal_w = 0;
    };
    struct Playtime {
        std::string shrt, lng;
        // Each alone and after the gap of a shared line.
        double short_w = 0, long_w = 0, gap_short_w = 0, gap_long_w = 0;
    };
    // A key must name everything its make function reads, or the strip keeps showing an old text.
    // Whoever adds a value to one of these texts has to add it to the key here and at the call of
    // get().
    Memo<std::tuple<Measure, bool, bool, int64_t, int64_t, std::string, bool, std::string, int64_t>, Lines> lines;
    Memo<std::tuple<Measure, int64_t>, Playtime> playtime;
    Memo<std::tuple<Measure, int64_t, int64_t, int64_t>, MeasuredCounters> counters;
    Memo<std::tuple<Measure, int64_t, int64_t, bool, int64_t, int64_t, std::string>, Measured> sub;
    Memo<std::tuple<Measure, int64_t>, Measured> gold, delta;

    static Measure measure(const Canvas& canvas) {
        return {&typeid(canvas), BundledFont::generation(), number_language()};
    }
};

// ---------------------------------------------------------------- text routine

void ArenaView::_txt(Canvas& canvas, Vec2 baseline, const std::string& text, TextAlign align, double width,
                     double size, const Color& color, bool may_cut, double outline, double measured) {
    TextStyle style;
    style.size = size;
    style.color = color;
    style.align = align;
    style.width = width;
    // Performance mode drops the outline here, in the overload that builds its own style. A
    // TextStyle passed in ready-made keeps the outline it carries.
    style.outline = (!_performance_mode() && outline > 0) ? outline : 0.0;
    style.outline_color = {0.06, 0.05, 0.05, 0.85};
    _txt(canvas, baseline, text, style, may_cut, measured);
}

void ArenaView::_txt(Canvas& canvas, Vec2 baseline, const std::string& text, const TextStyle& look, bool may_cut,
                     double measured) {
    // Lines with a limited width are recorded in letzte_zeilen, which paint_pass empties at its
    // start; texts drawn with width -1 stay out. A negative `measured` means the caller has no
    // width at hand and it is measured here.
    if (look.width > 0) {
        DrawnTextLine line;
        line.text = text;
        line.breite = look.width;
        line.groesse = look.size;
        line.kuerzt_sich = may_cut;
        line.gemessen = measured >= 0 ? measured : canvas.text_width(text, look.size);
        line.position = baseline;
        letzte_zeilen.push_back(std::move(line));
    }
    // The strip's lines, counters and floating texts come back frame after
    // frame: their outlined glyphs are drawn once and kept as pictures.
    canvas.text_cached(baseline, text, look);
}

void ArenaView::_draw_bottom_fade(Canvas& canvas, double strength) {
    // Twelve bands lie 4 units apart but are 4.1 high, so that no seam shows between them.
    // Darkness grows with the square of k: the sixth band has a quarter of the strength, the last
    // one all of it.
    for (int i = 0; i < 12; ++i) {
        const double k = (i + 1) / 12.0;
        canvas.rect({0, 98.0 + 4 * i, STAGE_W, 4.1}, {0.015, 0.012, 0.012, strength * k * k});
    }
}

std::string ArenaView::_format_playtime(double seconds) {
    // Zero, negative and NaN times fail the comparison and become 0. The cap at 9e15 keeps the
    // conversion to int64_t within range.
    const int64_t total = seconds > 0 ? int64_t(std::trunc(std::min(seconds, 9e15))) : 0;
    // Hours wrap at 24 because whole days are written in front: 90061 seconds give "1d 01:01:01".
    const int64_t h = (total / 3600) % 24, m = (total / 60) % 60, s = total % 60;
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", (long long)h, (long long)m, (long long)s);
    if (total >= 86400) return std::to_string(total / 86400) + "d " + clock;
    return clock;
}

// Up to four digits the number is written out with the separators of the chosen language; from
// 10000 in either direction it takes the short form in lower case.
std::string ArenaView::format_combat_counter(int64_t value) {
    if (value >= 10000 || value <= -10000) {
        std::string t = compact(value);
        // The cast matters: std::tolower is undefined for negative char values, which bytes of
        // non-ASCII text can be.
        for (char& ch : t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return t;
    }
    return services::NumberFormat::tausender(value, "", number_language());
}

// Negative totals are shown as 0. The tooltip is built from the same clamped values as the two
// texts, so they agree.
CombatCounters ArenaView::combat_counters(const sim::WorldSnapshot& w, const sim::EconomySnapshot& e) {
    CombatCounters c;
    c.deaths_total = std::max<int64_t>(0, w.deaths);
    c.deaths_wave = std::max<int64_t>(0, w.wave_deaths);
    c.kills = std::max<int64_t>(0, e.kills_total);
    c.death_text = "D: " + format_combat_counter(c.deaths_total);
    c.kill_text = "K: " + format_combat_counter(c.kills);
    c.tooltip = vtrf("Deaths in this wave / total: %s / %s\nKills total: %s",
                     {sim::FormatArg::of(format_combat_counter(c.deaths_wave)),
                      sim::FormatArg::of(format_combat_counter(c.deaths_total)),
                      sim::FormatArg::of(format_combat_counter(c.kills))});
    return c;
}

void ArenaView::_draw_combat_counters(Canvas& canvas, Vec2 origin, double s, double x, double y,
                                      const MeasuredCounters& m) {
    const CombatCounters& c = m.c;
    // T is the top of the two small icons, 8 units above the text baseline; skull and crossed
    // blades are placed from it.
    const double T = y - 8;
    const double dw = m.death_w;
    const double kw = m.kill_w;
    canvas.rect({x, T, 6, 5}, SKULL);
    canvas.rect({x + 1, T + 5, 4, 2}, SKULL);
    canvas.rect({x + 1, T + 2, 1, 1}, SKULL_EYES);
    canvas.rect({x + 4, T + 2, 1, 1}, SKULL_EYES);
    _txt(canvas, {x + 8, y}, c.death_text, TextAlign::Left, dw + 1, 10, DEATHS_TEXT, true, 2, dw);
    // The second icon follows the measured first text: with x = 12 and a text 20 wide the blades
    // start at 43 and the kill text at 51.
    const double b = x + 8 + dw + 3;
    canvas.line({b, T}, {b + 6, T + 7}, BLADE, 1, false);
    canvas.line({b + 6, T}, {b, T + 7}, BLADE, 1, false);
    canvas.rect({b, T + 5, 2, 1}, BLADE_GRIP);
    canvas.rect({b + 4, T + 5, 2, 1}, BLADE_GRIP);
    _txt(canvas, {b + 8, y}, c.kill_text, TextAlign::Left, kw + 1, 10, KILLS_TEXT, true, 2, kw);
    const double cw = m.width();
    // The tooltip area is in widget pixels, so the strip's units are scaled and shifted by the
    // origin. The pending flag is raised just when area or text differ from the last pass, not on
    // each drawing.
    const Rect want{origin.x + x * s, origin.y + (T - 1) * s, cw * s, 10 * s};
    if (!(want == tooltip_rect_) || tooltip_text_ != c.tooltip) {
        tooltip_rect_ = want;
        tooltip_text_ = c.tooltip;
        tooltip_pending_ = true;
    }
}

double ArenaView::_weissblitz(int key) const {
    if (!fx_ok()) return 0.0;
    const auto it = st_.hit_time.find(key);
    if (it == st_.hit_time.end()) return 0.0;
    // Full white while the stored hit time lies 0.1 or more above HIT_TIME - WEISS_ZEIT, then a
    // linear fade to 0 at that threshold.
    return clamp01((it->second - (HIT_TIME - WEISS_ZEIT)) / 0.1);
}

// Takes the longest line that leaves room for the play time and the counters. With room 200,
// widths 150, 90 and 40 and 80 for the rest, the full line needs 230 and fails; the short one
// needs 170 and is taken.
ArenaView::StatusChoice ArenaView::choose_status_line(double room, double full_w, double short_w, double minimal_w,
                                                      double least_playtime_w, double counters_w) {
    StatusChoice c;
    const double widths[] = {full_w, short_w, minimal_w, 0.0};
    // Index 3 means no line at all. It is also the answer when not even the play time and the
    // counters fit.
    c.line = 3;
    for (int i = 0; i < 4; ++i) {
        if (widths[i] + least_playtime_w <= room) {
            c.line = i;
            break;
        }
    }
    // Before falling to the minimal line or none, the play time is given up if that saves the
    // short line. With room 150, short 90, rest 80 and counters 50, the first test fails at 170,
    // but 90 + 50 + 6 = 146 fits.
    if (c.line >= 2 && short_w + counters_w + 6 <= room) {
        c.line = 1;
        c.playtime = false;
    }
    return c;
}

// ---------------------------------------------------------------- the pass

void ArenaView::paint_pass(Canvas& canvas) {
    // 1. Start afresh.
    letzte_zeilen.clear();
    const double share = port_.offline_anteil();
    // 2. Stage transform with the camera shake of the moment.
    st_.compute_stage(fx_shake_offset());
    const Transform shaken = st_.buehne.as_transform();
    canvas.set_transform(shaken);
    Fighter::begin_frame();
    // The picture caches let go of copies all the time (and of a whole
    // league's at a league change), which leaves free pages all through the
    // heap; about once a second they go back to the system (a fraction of a
    // millisecond), so that the resident size follows what the caches hold.
    if (Fighter::frame_number() % RETURN_FREE_EVERY_PASSES == 0) platform::return_free_memory();
    const Texture flare = Fighter::_mask("fx_flare");
    // 4. Backdrop and scenery.
    _draw_scenery(canvas);
    // Set again so that the units do not depend on whatever transform the scenery leaves behind;
    // the same is done after the strip and after the power drawings.
    canvas.set_transform(shaken);
    // 5. Loot boxes behind every unit.
    _draw_kiri(canvas);
    // 6. Fallen foes.
    draw_fallen(canvas);
    // 7. Heroes, back rank first.
    const PartyView party = port_.party();
    draw_heroes(canvas, party);
    // 8. The companion pet.
    _draw_pet(canvas, party);
    // 9. Foes.
    draw_foes(canvas);
    // 10. The status strip, without the shake.
    const sim::WorldSnapshot w = port_.world();
    const sim::EconomySnapshot e = port_.economy();
    // Catching up: the stage, the party, the foes and the strip are drawn
    // while the catch-up runs in slices under them (it sends no fight
    // events, so there are no effects to draw); its bar takes the status
    // line's place.
    if (share < 1.0) {
        // With the status line off, the strip still draws its fade, path bar, counters and gold.
        // The bar below therefore asks for no second fade.
        draw_status_strip(canvas, w, e, false);
        canvas.set_transform(shaken);
        draw_catch_up(canvas, share, false);
        return;
    }
    draw_status_strip(canvas, w, e);
    canvas.set_transform(shaken);
    // 11. Flights; 12. impact sparks.
    draw_flights(canvas, flare);
    draw_sparks(canvas, flare);
    // 13. Procedural effects and particles.
    _draw_vfx(canvas, flare);
    // 14. Power drawings; 15. comets; 16. chest and loot bubble.
    _draw_power(canvas);
    canvas.set_transform(shaken);
    _draw_kometen(canvas);
    _draw_blasen(canvas);
    // 17. Floating texts.
    draw_pops(canvas);
    // 18. Done: the effect layer, the HUD and the revive layer lie above.
}

void ArenaView::draw_catch_up(Canvas& canvas, double share, bool fade) {
    if (fade) _draw_bottom_fade(canvas, 0.58);
    canvas.rect({12, 128, 180, 4}, {0.10, 0.09, 0.08, 0.92});
    canvas.rect({12, 128, 180 * clamp01(share), 4}, Color::hex("d9a441"));
    // Cut off, not rounded, so the text does not claim the end too early: a share of 0.999 shows
    // 99.
    const int64_t percent = int64_t(std::trunc(clamp01(share) * 100.0));
    _txt(canvas, {12, 122}, vtrf("Catching up %d %%", {sim::FormatArg::of(percent)}), TextAlign::Left, 180, 10,
         Color::hex("f2eee4"), true, 2);
}

void ArenaView::draw_fallen(Canvas& canvas) {
    const Transform base = canvas.transform();
    for (const FallenFoeRecord& f : _fallen) {
        const double a = f.age;
        double death = a / DEATH_TIME;
        bool scaled = false;
        if (fx_ok() && a >= 0) {
            // With effects on, the pop replaces the fall. A record older than POP_PLATZ is skipped
            // here although it may still be in the list.
            if (a >= POP_PLATZ) continue;
            death = 0.0;
            if (a < POP_QUETSCH) {
                // First the foe is pressed flat about its feet: u eases from 0 to 1, which ends at
                // 1.28 times the width and 0.76 times the height.
                const double u = std::sin(a / POP_QUETSCH * PI / 2);
                canvas.set_transform(scaled_about(base, f.pos, 1 + 0.28 * u, 1 - 0.24 * u));
            } else {
                // Then it shrinks about the middle of its body. The scales start from the 1.28 and
                // 0.76 just reached, so the size does not jump between the two phases.
                const double v = (a - POP_QUETSCH) / POP_QUETSCH;
                canvas.set_transform(scaled_about(base, f.pos - Vec2{0, f.height / 2}, lerp(1.28, 0.15, v),
                                                  lerp(0.76, 0.15, v)));
            }
            scaled = true;
        }
        UnitDraw u;
        u.pos = f.pos;
        u.height = f.height;
        u.body = f.boss ? Color::hex("8a4a4a") : Color::hex("6e5a5a");
        u.hp_frac = 1.0;  // no bar for the fallen
        u.class_id = f.kind.empty() ? "klinge" : f.kind;
        u.facing = -1;
        u.hero_id = f.sprite;
        u.down = true;
        u.death_progress = death;
        st_.draw_unit(canvas, u);
        // The next record must start from the plain stage transform again, or the scalings would
        // pile up.
        if (scaled) canvas.set_transform(base);
    }
}

void ArenaView::draw_heroes(Canvas& canvas, const std::vector<sim::PartySnapshot>& party) {
    // Back rank first; the heroes are put in order by reference, not copied.
    std::vector<const sim::PartySnapshot*> order;
    order.reserve(party.size());
    for (const sim::PartySnapshot& h : party) order.push_back(&h);
    // The sort is stable: within a rank the party's own order remains, so overlapping heroes do
    // not swap places from pass to pass.
    std::stable_sort(order.begin(), order.end(), [this](const auto* a, const auto* b) {
        return st_.hinten_hero(*a) && !st_.hinten_hero(*b);
    });
    int auras = 0;
    // Emptied before the heroes are drawn, so no mark of the last pass outlives it.
    st_.down_marks.clear();
    const double clock = st_.motion_time;
    for (const sim::PartySnapshot* hp : order) {
        const sim::PartySnapshot& h = *hp;
        const int key = int(h.slot);
        auto u = st_.hero_unit(h.slot);
        if (!u) continue;
        const Vec2 P = u->pos;
        const double H = u->height;
        st_.draw_hover(canvas, key, P, H);
        // A true result means the canvas has been changed for the click effect and must be set
        // back with klick_pop_aus further down. The `continue` above comes before this call, so it
        // cannot skip the reset.
        const bool swollen = st_.klick_pop_an(canvas, key, P);
        // At most two auras are drawn per pass, counted in drawing order, so back-rank heroes
        // claim them first.
        if (auras < 2 && st_.berserker_active(h)) {
            st_.draw_berserker_aura(canvas, P, H, key);
            ++auras;
        }
        const auto out = st_.out_age.find(key);
        const double out_age = out == st_.out_age.end() ? 0.0 : out->second;
        // A hero who is out is still drawn as a unit until 2.0 have passed; a missing age counts
        // as 0, so the ghost waits for a recorded one.
        if (h.is_out && out_age >= 2.0) st_.draw_grave_ghost(canvas, P, H, out_age);
        else st_.draw_unit(canvas, *u);
        if (h.is_down && !h.is_out) st_.draw_down_state(canvas, h, P, H);
        if (swollen) st_.klick_pop_aus(canvas);
        if (h.power_ready && !h.is_down) {
            const Vec2 m{P.x, P.y - H - 18};
            canvas.disc(m, 3.6, {0.15, 0.11, 0.02, 0.75});
            // The dot pulses between 0.44 and 1.0 opacity, roughly once a second (2 * PI / 0.006
            // is about 1047 ms).
            canvas.disc(m, 2.6, {1.0, 0.84, 0.22, 0.72 + 0.28 * std::sin(double(now_ms()) * 0.006)});
            const Vec2 C = P - Vec2{0, 0.55 * H};
            for (int k = 0; k < LADE_FUNKEN; ++k) {
                // The sparks spiral inward to the hero's middle. k / 5.0 staggers them, so they do
                // not arrive together. Halfway, at q = 0.5, a spark is 12 units out, 1.6 in radius
                // and at 0.45 opacity.
                const double q = fract(clock * 0.9 + k / 5.0);
                const double th = k * 2 * PI / 5 + clock * 1.7;
                canvas.disc(C + Vec2{std::cos(th), std::sin(th)} * (24 * (1 - q)), 1 + 1.2 * q,
                            {1.0, 0.78, 0.3, 0.9 * q});
            }
        }
    }
}

void ArenaView::draw_foes(Canvas& canvas) {
    const int64_t focus = port_.focus_slot();
    std::vector<sim::FoeRecord> order = port_.foes();
    // Back-rank foes come first and are covered by the others. A boss counts as front rank
    // whatever hinten_foe says, so it is not hidden behind the front row.
    std::stable_sort(order.begin(), order.end(), [this](const auto& a, const auto& b) {
        return (st_.hinten_foe(a) && !a.is_boss) && !(st_.hinten_foe(b) && !b.is_boss);
    });
    for (const sim::FoeRecord& f : order) {
        const std::string kind = ArenaState::kampfart(f);
        // insert() reports whether the kind is new, so each kind is logged once per set and not in
        // every pass.
        if (_gezeichnete_kampfarten.insert(kind).second) {
            qInfo("[combat-kind] drawn: %s", kind.c_str());
            if (std::find(ATTACK_KINDS.begin(), ATTACK_KINDS.end(), kind) == ATTACK_KINDS.end())
                qWarning("Unknown enemy combat kind: %s", kind.c_str());
        }
        const int key = 1000 + int(f.slot);
        auto u = st_.foe_unit(f.slot);
        if (!u) continue;
        u->weiss = _weissblitz(key);
        const Vec2 P = u->pos;
        // The rings for focus and event are drawn before the unit, so the foe stands on top of
        // them. Both can show at once, as the event ring has the larger radius.
        if (f.slot == focus) {
            canvas.ellipse_outline(P - Vec2{0, 2}, 11, 11, 24, {1.0, 0.35, 0.25, 0.85}, 1.2);
            canvas.ellipse_outline(P - Vec2{0, 2}, 9.4, 9.4, 24, {1.0, 0.35, 0.25, 0.5}, 1.2);
        }
        if (f.ereignis && !f.ereignis->empty()) {
            canvas.ellipse_outline(P - Vec2{0, 2}, 13, 13, 24, event_colour(*f.ereignis), 1.8);
        }
        st_.draw_hover(canvas, key, P, u->height);
        const bool swollen = st_.klick_pop_an(canvas, key, P);
        st_.draw_unit(canvas, *u);
        if (swollen) st_.klick_pop_aus(canvas);
    }
}

void ArenaView::_draw_pet(Canvas& canvas, const std::vector<sim::PartySnapshot>& party) {
    const std::optional<PetChoice> pet = hooks_.active_pet ? hooks_.active_pet() : std::nullopt;
    const sim::PartySnapshot* rear = nullptr;
    double rear_x = 0.0;
    bool walks = false;
    // Finds the standing hero farthest left, whom the pet follows, and whether some standing hero
    // is walking. If all are down there is no one to follow and no pet is drawn.
    for (const auto& h : party) {
        if (h.is_down) continue;
        const double x = st_.hero_pos(h.slot).x;
        if (rear == nullptr || x < rear_x) {
            rear = &h;
            rear_x = x;
        }
        const auto m = st_.moving.find(int(h.slot));
        walks = walks || (m != st_.moving.end() && m->second && st_.gang_laeuft(int(h.slot)));
    }
    if (!pet || rear == nullptr) return;
    const std::string picture = walks && !pet->walk_sprite.empty() ? pet->walk_sprite : pet->sprite;
    // Kept at 1 or more, because the frame count is a divisor and a modulus below.
    const int frames = std::max(1, walks && pet->walk_frames > 0 ? pet->walk_frames : pet->frames);
    if (pet->id.empty() || pet->id == "none" || picture.empty() || !Assets::exists(picture)) {
        // Forgetting the key as well makes the next valid choice load its picture again, even if
        // it is the same pet as before.
        pet_key_.clear();
        pet_tex_.reset();
        return;
    }
    const std::string key = pet->id + "|" + picture;
    // The picture is loaded when pet or picture changes, for example from standing to walking. A
    // failed load is not repeated until the key changes.
    if (key != pet_key_) {
        pet_key_ = key;
        pet_tex_ = Assets::load(picture);
    }
    if (!pet_tex_ || pet_tex_->height() <= 0) return;
    const double frame_w = double(pet_tex_->width()) / frames;
    const double drawn_w = 27.0 * frame_w / pet_tex_->height();
    // A pet with a single frame has no animation, so it bobs by up to 1.6 units instead.
    const double bob = frames == 1 ? std::sin(st_.motion_time * 4) * 1.6 : 0.0;
    // The pet keeps 34 units behind the hero but does not leave the stage on the left: with the
    // hero at 30 and a width of 27 its feet stay at 13.5.
    const Vec2 feet{std::max(rear_x - 34, drawn_w / 2), st_.hero_pos(rear->slot).y + bob};
    // Without a valid rate it runs at 8 frames per unit of motion time: at 1.3 that is step 10,
    // which in a strip of four is frame 2.
    const int frame = int(st_.motion_time * (pet->fps > 0 ? pet->fps : 8.0)) % frames;
    canvas.texture_rect(pet_tex_, {feet.x - drawn_w / 2, feet.y - 27, drawn_w, 27},
                        {frame * frame_w, 0, frame_w, double(pet_tex_->height())}, Color::white());
}

void ArenaView::draw_status_strip(Canvas& canvas, const sim::WorldSnapshot& w, const sim::EconomySnapshot& e,
                                  bool status_line) {
    const double s = st_.stage_scale();
    const Vec2 origin{st_.stage_ox(st_.window_w, s), st_.stage_oy(s)};
    // The strip uses its own transform without the shake and leaves it set; paint_pass puts the
    // shaken one back afterwards.
    canvas.set_transform({origin, {s, s}});
    if (!strip_texts_) strip_texts_ = std::make_shared<StripTexts>();
    StripTexts& kept = *strip_texts_;
    const StripTexts::Measure measure = StripTexts::measure(canvas);
    // 1. Texts; 2. harmony.
    const bool harmony = e.harmony_band > 0;
    // Rounded, because the difference is rarely exact in binary: 1.15 - 1 gives slightly less than
    // 0.15 and would be cut to 14.
    const int64_t harmony_percent = harmony ? int64_t(std::round((e.harmony_multiplier - 1) * 100)) : 0;
    const StripTexts::Lines& lines = kept.lines.get(
        {measure, w.is_boss, w.is_midboss, w.wave, w.waves_per_league, w.league_name, harmony,
         harmony ? e.harmony_material : std::string(), harmony_percent},
        [&] {
            StripTexts::Lines l;
            const std::string fight = w.is_boss      ? vtr("BOSS")
                                      : w.is_midboss ? vtr("CHAMPION")
                                                     : vtrf("Wave %d/%d", {sim::FormatArg::of(w.wave),
                                                                           sim::FormatArg::of(w.waves_per_league)});
            l.shrt = vtr(w.league_name) + " · " + fight;
            l.full = l.shrt;
            if (harmony) l.full += "   " + vtr(e.harmony_material) + " +" + std::to_string(harmony_percent) + "%";
            l.minimal = w.is_boss ? vtr("BOSS") : std::to_string(w.wave) + "/" + std::to_string(w.waves_per_league);
            l.full_w = canvas.text_width(l.full, 10);
            l.short_w = canvas.text_width(l.shrt, 10);
            l.minimal_w = canvas.text_width(l.minimal, 10);
            return l;
        });
    // Cutting to whole seconds keeps the key the same between two seconds, so the text is not
    // measured anew in each pass.
    const double playtime_s = std::trunc(e.playtime);
    const int64_t playtime_key = playtime_s > 0 ? int64_t(std::min(playtime_s, 9e15)) : 0;
    const StripTexts::Playtime& times = kept.playtime.get({measure, playtime_key}, [&] {
        StripTexts::Playtime t;
        t.shrt = _format_playtime(playtime_s);
        t.lng = vtr("Playtime") + " " + t.shrt;
        t.short_w = canvas.text_width(t.shrt, 10);
        t.long_w = canvas.text_width(t.lng, 10);
        t.gap_short_w = canvas.text_width("   " + t.shrt, 10);
        t.gap_long_w = canvas.text_width("   " + t.lng, 10);
        return t;
    });
    // 3. Boss-path bar.
    const Vec2 dock = st_.dock_kante();
    // The bar starts at 10 and ends 4 units before the dock: with the dock at 150 it is 136 wide.
    // The lower limit keeps it at 40 when the dock is far left.
    const double bar_w = std::clamp(dock.x - 4 - 10, 40.0, STAGE_W - CTRL_MARGIN - 20);
    const Rect bar{10, WEGBALKEN_Y, bar_w, 3};
    _draw_bottom_fade(canvas, 0.45);
    canvas.rect(bar, {0.10, 0.08, 0.07, 0.82});
    const double progress = clamp01(_weg_zum_boss());
    canvas.rect({bar.x, bar.y, bar_w * progress, bar.h}, PATH_DONE);
    for (double m : w.midboss_markers) {
        // A marker is 2 wide and centred on its place, and stands 2 units out above and below the
        // bar.
        canvas.rect({bar.x + bar_w * m - 1, bar.y - 2, 2, 7}, progress >= m ? MARK_PASSED : MARK_AHEAD);
    }
    // 4. Space.
    const double left = 12 + std::max(0.0, -origin.x / s);
    const double room = std::max(0.0, std::min(bar.right(), dock.x) - left);
    const MeasuredCounters& counters =
        kept.counters.get({measure, w.deaths, w.wave_deaths, e.kills_total}, [&] {
            MeasuredCounters m;
            m.c = combat_counters(w, e);
            m.death_w = canvas.text_width(m.c.death_text, 10);
            m.kill_w = canvas.text_width(m.c.kill_text, 10);
            return m;
        });
    const double cw = counters.width();
    // 5. Line choice.
    const double least = times.gap_short_w + cw + 6;
    const StatusChoice choice =
        choose_status_line(room, lines.full_w, lines.short_w, lines.minimal_w, least, cw);
    static const std::string no_line;
    const std::string* const choices[] = {&lines.full, &lines.shrt, &lines.minimal, &no_line};
    const double choice_w[] = {lines.full_w, lines.short_w, lines.minimal_w, 0.0};
    const std::string* line = choices[choice.line];
    double line_w = choice_w[choice.line];
    // 6. Baselines.
    bool own_line = false;
    double line_y = STATUS_BASELINE;
    // On mobile, if no line fits beside the rest, the minimal one moves up by one font height. It
    // then takes no room from the play time and counters on the baseline.
    if (st_.mobile && choice.line == 3) {
        line = &lines.minimal;
        line_w = lines.minimal_w;
        own_line = true;
        line_y = STATUS_BASELINE - QFontMetricsF(BundledFont::font(10)).height();
    }
    // 7. Strip busy with the HUD's toast.
    const int64_t now = now_ms();
    // Either the caller turned the status line off or the HUD's toast is using the strip; in both
    // cases the status line and the subline are left out.
    const bool busy = !status_line || band_aktuell(band_im_streifen_zeit, now);
    // 8. Status line.
    if (!line->empty() && !busy) {
        _txt(canvas, {left, line_y}, *line, TextAlign::Left, room, 10, STRIP_TEXT, true, 2, line_w);
    }
    // 9. Play time: the long form, else the short one, with the gap after a
    // shared line.
    const double lead = own_line ? 0.0 : line_w;
    const std::string* pt = choice.playtime ? &times.lng : nullptr;
    double pt_room = own_line ? times.long_w : times.gap_long_w;
    // With room 200, a line of 90, counters of 50 and times of 70 and 45, the long form needs 216,
    // the short one 191, so the short one is drawn. If that fails too, the play time is left out.
    if (pt && lead + cw + 6 + pt_room > room) {
        pt = &times.shrt;
        pt_room = own_line ? times.short_w : times.gap_short_w;
    }
    double pt_w = 0.0;
    // -1 stands for no play time; the counters below read it to decide whether they end at the
    // right edge or 5 units before the time.
    _zeit_rechts = -1;
    if (pt && lead + cw + 6 + pt_room <= room) {
        pt_w = pt == &times.lng ? times.long_w : times.short_w;
        _txt(canvas, {left, STATUS_BASELINE}, *pt, TextAlign::Right, room, 10, STRIP_TEXT, false, 2, pt_w);
        _zeit_rechts = int(std::lround(left + room));
    }
    // 10. Counters.
    const double right_end = _zeit_rechts >= 0 ? (left + room) - pt_w - 5 : left + room;
    // The counters are right-aligned but do not start before the strip's left edge, even when the
    // room is too small.
    const double counters_x = std::max(left, right_end - cw);
    _draw_combat_counters(canvas, origin, s, counters_x, STATUS_BASELINE, counters);
    // The gold change stands on the gold line, right-aligned to just left
    // of the gold figure, and the subline gives way to it while it shows.
    // (Above the figure it would sit on the play time, which ends at the
    // same right edge.)
    const double coin_x = std::min(bar.right() - 39, STAGE_W - CTRL_MARGIN - 42);
    const bool delta_shows = _gold_delta_left > 0 && _gold_delta != 0;
    static const Measured no_delta;
    const Measured& delta = !delta_shows ? no_delta : kept.delta.get({measure, _gold_delta}, [&] {
        Measured d;
        // Just the plus sign is added by hand; a negative number brings its own sign.
        d.text = _gold_delta > 0 ? "+" + compact(_gold_delta) : compact(_gold_delta);
        d.w = canvas.text_width(d.text, 10);
        return d;
    });
    const double delta_w = delta.w;
    const double delta_x = coin_x - 4 - delta_w;
    // 11. Subline.
    if (!busy) {
        const bool below_best = w.stage_now < w.best_stage;
        const Measured& sub = kept.sub.get(
            {measure, w.waves_per_league, w.wave, below_best, below_best ? w.best_league_no : 0,
             below_best ? w.best_wave_no : 0, e.honor_title},
            [&] {
                Measured m;
                const int64_t marks = w.waves_per_league > 0 ? w.waves_per_league : 8;
                // The current wave counts as filled: wave 3 of 8 gives three filled marks and five
                // open ones.
                for (int64_t i = 0; i < marks; ++i) m.text += i < w.wave ? "◆" : "◇";
                // The best stage is named while the party fights below it; on the
                // record itself the line leaves it out.
                if (below_best)
                    m.text += "  " + vtrf("Record %d-%d", {sim::FormatArg::of(w.best_league_no),
                                                           sim::FormatArg::of(w.best_wave_no)});
                const std::string title = e.honor_title.empty() ? "Ronin" : e.honor_title;
                m.text += "  " + title_sign(title) + " " + vtr(title);
                m.w = canvas.text_width(m.text, 9);
                return m;
            });
        double sub_w = std::max(20.0, room - 47);
        // The subline ends 4 units before the gold change. With that at 120 it gets at most 104 of
        // width, and at 0 it is not drawn.
        if (delta_shows) sub_w = std::min(sub_w, std::max(0.0, delta_x - 4 - 12));
        if (sub_w > 0) _txt(canvas, {12, 141}, sub.text, TextAlign::Left, sub_w, 9, SUBLINE_TEXT, true, 2, sub.w);
    }
    // 13. Publish the strip for the HUD.
    const double strip_right = std::min(std::max(left, right_end - cw), coin_x) - 4;
    const QPoint at = pos();
    // The area is given in pixels and shifted by pos(), unlike the tooltip area, which stays
    // relative to the view. An empty strip gets width 0, not a negative one.
    leiste_px = {at.x() + origin.x + left * s, at.y() + origin.y + 108 * s, std::max(0.0, strip_right - left) * s, 36 * s};
    leiste_zeit = now;
    // 14. Gold; 15. its change.
    const Measured& gold = kept.gold.get({measure, e.gold}, [&] {
        Measured g;
        g.text = compact(e.gold);
        g.w = canvas.text_width(g.text, 9);
        return g;
    });
    _txt(canvas, {coin_x, 141}, gold.text, TextAlign::Left, 35, 9, COL_GOLD, true, 2, gold.w);
    if (delta_shows) {
        // It rises 4 u while it fades, staying below the play time's line.
        const double a = clamp01(_gold_delta_left / GOLD_DELTA_TIME);
        const Color c = _gold_delta > 0 ? Color{0.45, 0.9, 0.52, a} : Color{1.0, 0.35, 0.3, a};
        // Its room is measured from this very text: it grows with it.
        _txt(canvas, {delta_x, 141 - (1 - a) * 4}, delta.text, TextAlign::Left, delta_w + 1, 10, c, true, 3, delta_w);
    }
}

void ArenaView::draw_flights(Canvas& canvas, const Texture& flare) {
    for (const FlightRecord& f : _flug) {
        if (f.is_melee()) continue;
        const Color K = _fern_farbe(f);
        // A flight still waiting shows its charge instead: c grows from 0 to 1 as the delay runs
        // out, and the glow grows with its square. With no charge time nothing is drawn until the
        // launch.
        if (f.delay > 0) {
            if (fx_ok() && flare && f.lade > 0) {
                const double c = 1 - f.delay / std::max(0.001, f.lade);
                const double half = 3 + 9 * c * c;
                canvas.texture_full(flare, {f.von.x - half, f.von.y - half, 2 * half, 2 * half},
                                    K.alpha(0.35 + 0.5 * c));
                canvas.disc(f.von, 1 + 1.6 * c, {1.0, 1.0, 0.95, 0.5 + 0.5 * c});
            }
            continue;
        }
        const double prog = 1 - f.t / fx::FLUG_ZEIT;
        const Vec2 N = f.von + (f.nach - f.von) * prog;
        // Beams need effects; with them off, a beam is drawn like the other projectiles.
        if (f.art != "beam" || !fx_ok()) {
            _draw_projektil(canvas, f, K, prog);
            continue;
        }
        const Vec2 d = f.nach - f.von;
        // Start and target may coincide; the small minimum avoids a division by zero.
        const double len = std::max(1e-6, d.length());
        const Vec2 D = d / len;
        const Vec2 Dp{-D.y, D.x};
        const Color L = f.feindlich ? Color{1.0, 0.26, 0.4, 1} : Color{0.28, 0.76, 1.0, 1};
        // The beam's brightness swells and fades with the flight: 0 at the start, full halfway, 0
        // on arrival.
        const double wv = std::sin(PI * prog);
        canvas.line(N - D * 20, N, K.alpha(0.22), 7, true);
        canvas.disc(N, 6.5, K.alpha(0.28));
        canvas.line(f.von, N, L.alpha(0.18 * wv), 24, true);
        canvas.line(f.von, N, L.alpha(0.72 * wv), 12, true);
        canvas.line(f.von, N, {0.94, 0.99, 1.0, wv}, 3.5, true);
        for (int side : {-1, 1}) {
            std::vector<Vec2> pts;
            for (int i = 0; i <= 8; ++i) {
                // Two mirrored strands wind around the beam. The factor sin(PI * i / 8) is 0 at
                // both ends, so they meet at the origin and at the head; in between they swing out
                // by 2 to 6 units.
                pts.push_back(f.von + (N - f.von) * (i / 8.0) +
                              Dp * (side * std::sin(PI * i / 8.0) * (4 + 2 * std::sin(18 * prog + i))));
            }
            canvas.polyline(pts, L.lightened(0.35).alpha(0.8 * wv), 2, true);
        }
        canvas.disc(N, 8, L.alpha(0.85));
        canvas.disc(N, 3.2, Color::white());
    }
}

void ArenaView::draw_sparks(Canvas& canvas, const Texture& flare) {
    if (!flare) return;
    for (const SparkRecord& sp : _sparks) {
        const double f = sp.t / fx::SPARK_TIME;
        // The spark grows while it fades: f falls from 1 to 0, and a critical one goes from 13.5
        // to 22.5 in radius.
        const double r = (sp.crit ? 18.0 : 10.0) * (1.25 - 0.5 * f);
        const Color col = sp.crit ? Color::hex("ffd460") : sp.feindlich ? Color{1.0, 0.42, 0.42, 1} : Color{1.0, 0.93, 0.8, 1};
        canvas.texture_full(flare, {sp.pos.x - r, sp.pos.y - r, 2 * r, 2 * r}, col.alpha(f * (sp.crit ? 0.85 : 0.3)));
        const double q = 0.45 * r;
        canvas.texture_full(flare, {sp.pos.x - q, sp.pos.y - q, 2 * q, 2 * q},
                            {1.0, 0.98, 0.9, f * (sp.crit ? 0.98 : 0.6)});
    }
}

void ArenaView::draw_pops(Canvas& canvas) {
    for (const PopRecord& p : _pops) {
        if (p.verdeckt) continue;  // no free place in its band this pass
        const int z = p.size > 0 ? p.size : 9;
        const double w = p.w > 0 ? p.w : canvas.text_width(p.text, z);
        // Opaque for the first half of its life, then fading slowly at first: with a quarter of
        // the life left the opacity is still 0.875.
        const double a = 1 - Ease::in_cubic(std::clamp(2 * (1 - p.life / POP_LIFE) - 1, 0.0, 1.0));
        double x = popup_x(p.pos.x, w);
        double y = p.pos.y;
        double size = z;
        if (fx_ok() && !p.ohne_aufpoppen) {
            const double k = std::clamp(p.age / 0.26, 0.0, 1.0);
            if (k < 1) {
                const double r = 1 - k;
                // It appears up to 55 % larger and settles by the cube of what remains of the
                // 0.26. Rounding to whole sizes keeps down the number of different pictures that
                // text_cached has to hold.
                size = std::max<double>(z, std::round(z * (1 + 0.55 * r * r * r)));
                // Re-centred while it is bigger, but kept inside the stage.
                const double big = canvas.text_width(p.text, size);
                x = popup_x(x + w / 2, big);
                // A small bounce, up in the first half and down in the second. It is 0 at both
                // ends, so the text settles on its proper line.
                y -= 3 * std::sin(2 * PI * k) * r;
            }
        }
        // The wide rim is drawn first, at the same place and size, so that the normal text lies on
        // top of it.
        if (p.wichtig) {
            TextStyle rim;
            rim.size = size;
            // Drawn opaque once and faded as a whole: the fading alpha is
            // the picture's opacity, not part of its colours.
            rim.color = {0.42, 0.2, 0.02, 0.9 * a};
            rim.outline = 6;
            rim.outline_color = {0.42, 0.2, 0.02, 1.0};
            _txt(canvas, {x, y}, p.text, rim);
        }
        _txt(canvas, {x, y}, p.text, TextAlign::Left, -1, size, p.color.times_alpha(a), false, 3);
    }
}

}  // namespace qv::view
