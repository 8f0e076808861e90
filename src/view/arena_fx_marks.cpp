// Floating texts (merging, placement, rising, spacing), particles, loot
// boxes, the chest and its bubble, comets, effect records and the step that
// ages them all.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "services/number_format.h"
#include "view/arena_constants.h"
#include "view/arena_fx.h"
#include "view/ease.h"
#include "view/view_tr.h"

namespace qv::view {

using namespace arena;

namespace {
const Color BLASE_GRAD[4] = {Color::hex("b8b5ad"), Color::hex("7fc47a"), Color::hex("6ea8e8"),
                             Color::hex("f5b62b")};
constexpr double FPS_HINTERGRUND_TEILCHEN = 2;
}  // namespace

// ---- floating texts

double ArenaFx::pop_anker_x(double x, double w) {
    return std::clamp(x, 10.0, std::max(10.0, STAGE_W - CTRL_MARGIN - w / 2));
}
double ArenaFx::popup_x(double middle, double w) {
    return std::clamp(middle - w / 2, 2.0, std::max(2.0, STAGE_W - w - 2));
}
double ArenaFx::pop_unter_band(double left, double w, double y, const Rect& band, double above, double below) {
    if (band.empty()) return y;
    const Rect r{left, y - above, w, above + below};
    const bool meets = r.x < band.right() && band.x < r.right() && r.y < band.bottom() && band.y < r.bottom();
    return meets ? band.bottom() + above : y;
}
bool ArenaFx::band_aktuell(int64_t stamp_ms, int64_t now) { return stamp_ms > 0 && now - stamp_ms <= 250; }

double ArenaFx::pop_ceiling() const {
    const double s = st_.stage_scale();
    double c = std::max(fx::POP_CEILING, 136 - 60 - 16 * GROESSENFAKTOR);
    // Below the top HUD only in a view that has a size; a scale of 0 (a
    // private view of a tool) would divide by zero.
    if (s > 0) {
        const double oy = std::max(0.0, st_.window_h - STAGE_H * s);
        c = std::max(c, (HUD_H + 14 - oy) / s);
    }
    return c;
}

void ArenaFx::pop(Vec2 p, const std::string& text, Color c, int ziel, int64_t dmg, bool wichtig,
                  int size, PopLane lane) {
    int sz = size > 0 ? size : (wichtig ? 12 : 9);
    const double s = st_.stage_scale();
    // The floor of 12 screen px needs a real scale; a scale of 0 leaves it out.
    if (s > 0) sz = std::max(sz, int(std::ceil(POP_MIN_PX / std::max(s, 0.01))));
    if (ziel >= 0) {
        for (auto& q : pops) {
            if (q.ziel == ziel && q.welle == last_wave_key && q.size == sz && q.wichtig == wichtig &&
                q.age <= POP_MERGE_TIME) {
                q.sum += dmg;
                q.text = std::string(wichtig ? "\u2726" : "") + services::NumberFormat::compact(q.sum);
                q.w = measure(q.text, sz);
                q.pos.x = pop_anker_x(q.pos.x, q.w);
                q.anker_x = q.pos.x;
                q.life = POP_LIFE;
                pops_schritt(0);
                return;
            }
        }
    }
    // A banner shown again (the same wave started once more) replaces the
    // one still on the stage instead of standing beside it.
    if (lane == PopLane::Banner) {
        pops.erase(std::remove_if(pops.begin(), pops.end(),
                                  [&](const PopRecord& q) { return q.lane == PopLane::Banner && q.text == text; }),
                   pops.end());
    }
    const double w = measure(text, sz);
    const double ceiling = pop_ceiling() + std::max(0, sz - 12);
    double floor_y = st_.foot_y() - 8;
    // Crossed bounds (a ceiling below the foot-line limit) resolve to the limit.
    const double lo = ceiling <= floor_y ? ceiling : floor_y;
    auto clamp_y = [&](double y) { return std::clamp(y, lo, floor_y); };
    Vec2 at{pop_anker_x(p.x, w), clamp_y(p.y)};
    for (int tries = 0; tries < 12; ++tries) {
        at = {pop_anker_x(at.x, w), clamp_y(at.y)};
        bool clash = false;
        for (const auto& q : pops) {
            if (std::abs(q.pos.x - at.x) < (q.w + w) / 2 + 4 && std::abs(q.pos.y - at.y) < 10) {
                clash = true;
                break;
            }
        }
        if (!clash) break;
        const double step = (0.6 * w + 6) * (tries / 2 + 1);
        at = {p.x + (tries % 2 == 0 ? step : -step), p.y - 12.0 * (tries / 2)};
    }
    at = {pop_anker_x(at.x, w), clamp_y(at.y)};
    PopRecord r;
    r.pos = at;
    r.text = text;
    r.color = c;
    r.w = w;
    r.size = sz;
    r.wichtig = wichtig;
    r.ziel = ziel;
    r.sum = dmg;
    r.welle = last_wave_key;
    r.lane = lane;
    // A banner belongs over the middle of the stage; the others where the
    // placement above put them.
    r.anker_x = lane == PopLane::Banner ? pop_anker_x(p.x, w) : at.x;
    pops.push_back(std::move(r));
    while (int(pops.size()) > POP_MAX) pops.erase(pops.begin());
    pops_schritt(0);
}

std::pair<double, double> ArenaFx::pop_lane(PopLane lane, int size, const PopSpace& space, const PopExtent& extent) {
    const auto [a, d] = extent(size);
    const double a12 = extent(12).first;
    const double ceiling = space.ceiling + std::max(0, size - 12);
    // Above the status strip and at the foot-line limit at the most.
    const double floor = std::min(space.floor, STRIP_TOP - d - POP_GAP);
    double lo = ceiling, hi = floor;
    switch (lane) {
    case PopLane::Banner:
        // In the sky: the box ends above the highest box of the other bands.
        lo = space.top + a;
        hi = space.ceiling - a12 - d - 2 * POP_GAP;
        if (hi < lo) hi = lo;
        return {lo, hi};
    case PopLane::Power: hi = std::min(floor, ceiling + POP_LANE_H); break;
    case PopLane::Loot: lo = std::max(ceiling, floor - POP_LANE_H); break;
    case PopLane::Unit: break;
    }
    if (lo > hi) lo = hi;
    return {lo, hi};
}

double ArenaFx::pop_drawn_size(const PopRecord& p, bool pop_in) {
    const double size = p.size > 0 ? p.size : 9;
    if (!pop_in || p.ohne_aufpoppen || p.age >= 0.26) return size;
    const double r = 1 - std::clamp(p.age / 0.26, 0.0, 1.0);
    return std::max(size, std::round(size * (1 + 0.55 * r * r * r)));
}

double ArenaFx::pop_largest_size(const PopRecord& p, bool pop_in) {
    const double size = p.size > 0 ? p.size : 9;
    if (!pop_in || p.ohne_aufpoppen || p.age >= 0.26) return size;
    return std::max(size, std::round(size * 1.55));
}

ArenaFx::PopShape ArenaFx::pop_shape(const PopRecord& p, const PopExtent& extent, bool pop_in) {
    const double size = p.size > 0 ? p.size : 9;
    // Through its whole pop-in a text keeps the room of its largest size, so
    // its growth never runs into a neighbour placed beside it.
    const double drawn = pop_largest_size(p, pop_in);
    const double w = p.w * drawn / size;
    // While it pops in, its baseline swings by up to 3 either way.
    const double bob = pop_in && !p.ohne_aufpoppen && p.age < 0.26 ? 3.0 : 0.0;
    const auto [a, d] = extent(drawn);
    return {w, a, bob, a + d + 2 * bob};
}

Rect ArenaFx::pop_box_at(const PopShape& shape, Vec2 pos) {
    return {popup_x(pos.x, shape.w), pos.y - shape.a - shape.bob, shape.w, shape.h};
}

Rect ArenaFx::pop_box(const PopRecord& p, const PopExtent& extent, bool pop_in) {
    return pop_box_at(pop_shape(p, extent, pop_in), p.pos);
}

void ArenaFx::lay_out_pops(std::vector<PopRecord>& pops, const PopSpace& space, const PopExtent& extent,
                           bool pop_in) {
    std::vector<PopRecord*> order;
    for (auto& q : pops) order.push_back(&q);
    // Banners newest first, then callouts, loot finds and unit texts, each
    // oldest first.
    auto rank = [](PopLane l) {
        return l == PopLane::Banner ? 0 : l == PopLane::Power ? 1 : l == PopLane::Loot ? 2 : 3;
    };
    std::stable_sort(order.begin(), order.end(), [&](const PopRecord* a, const PopRecord* b) {
        if (rank(a->lane) != rank(b->lane)) return rank(a->lane) < rank(b->lane);
        return a->lane == PopLane::Banner && a->age < b->age;
    });
    std::vector<Rect> taken = space.obstacles;
    std::vector<Rect> in_row[2];  // per box size: the taken boxes that reach into a row
    // One place of a row: its x, its sideways cost, and per box size the
    // grown box's left and right edge there.
    struct RowPlace {
        double x, cost_x;
        double left[2], right[2];
    };
    std::vector<RowPlace> places;
    auto grown = [](Rect r) { return Rect{r.x - POP_GAP, r.y - POP_GAP, r.w + 2 * POP_GAP, r.h + 2 * POP_GAP}; };
    auto free_at = [&](const Rect& box) {
        const Rect g = grown(box);
        for (const Rect& t : taken) {
            if (g.x < t.right() && t.x < g.right() && g.y < t.bottom() && t.y < g.bottom()) return false;
        }
        return true;
    };
    for (PopRecord* q : order) {
        const auto [lo, hi] = pop_lane(q->lane, q->size, space, extent);
        const Vec2 want{pop_anker_x(q->anker_x >= 0 ? q->anker_x : q->pos.x, q->w), std::clamp(q->pos.y, lo, hi)};
        q->pos = want;
        q->verdeckt = false;
        // The nearest free place in the band: upward and downward in steps
        // of 2, sideways in steps of 8, the shortest way first. While it pops
        // in, each place is tried with the text's grown box first; where only
        // its own size finds room, it shows there without the growth.
        const bool was_calm = q->ohne_aufpoppen;
        // The box's size with and without the growth, measured once: a text
        // with no room tries some thousand places.
        PopShape shapes[2];
        for (const bool calm : {false, true}) {
            q->ohne_aufpoppen = calm;
            shapes[calm] = pop_shape(*q, extent, pop_in);
        }
        q->ohne_aufpoppen = was_calm;
        auto fits_at = [&](Vec2 at) {
            q->pos = at;
            for (const bool calm : {was_calm, true}) {
                q->ohne_aufpoppen = calm;
                if (free_at(pop_box_at(shapes[calm], at))) return true;
                if (calm) break;
            }
            return false;
        };
        bool placed = fits_at(want);
        if (!placed) {
            // The cheapest free place, of equal costs the first made: the
            // place a walk through them sorted by cost would stop at. Only
            // places cheaper than the best so far are tried, and there is
            // no sorting: a text with no room tries some thousand places on
            // every step. So a row is passed over when even its nearest
            // place costs no less than the best so far; in a row only the
            // boxes that reach into its height are looked at; and places
            // the stage edge clamps to the x of the one before are not
            // tried again (the same place, the same cost).
            bool found = false;
            double best_cost = 0.0;
            Vec2 best_at;
            // The places of a row are the same in every row: their x, their
            // sideways cost and the grown box's left and right edge for both
            // sizes, worked out once per text.
            places.clear();
            double last_x = std::numeric_limits<double>::quiet_NaN();
            for (double dx = -STAGE_W; dx <= STAGE_W; dx += 8) {
                const double x = pop_anker_x(want.x + dx, q->w);
                if (x == last_x) continue;
                last_x = x;
                RowPlace place{x, std::abs(x - want.x), {}, {}};
                for (const bool calm : {false, true}) {
                    const Rect g = grown(pop_box_at(shapes[calm], {x, want.y}));
                    place.left[calm] = g.x;
                    place.right[calm] = g.right();
                }
                places.push_back(place);
            }
            for (double y = lo; y <= hi + 1e-9; y += 2) {
                const double dy = std::abs(y - want.y);
                if (found && !(dy < best_cost)) continue;
                for (const bool calm : {false, true}) {
                    in_row[calm].clear();
                    const Rect g = grown(pop_box_at(shapes[calm], {want.x, y}));
                    for (const Rect& t : taken) {
                        if (g.y < t.bottom() && t.y < g.bottom()) in_row[calm].push_back(t);
                    }
                }
                const auto free_in_row = [&](const RowPlace& place) {
                    for (const bool calm : {was_calm, true}) {
                        bool free = true;
                        for (const Rect& t : in_row[calm]) {
                            if (place.left[calm] < t.right() && t.x < place.right[calm]) {
                                free = false;
                                break;
                            }
                        }
                        if (free) return true;
                        if (calm) break;
                    }
                    return false;
                };
                for (const RowPlace& place : places) {
                    const double cost = dy + place.cost_x;
                    if (found && !(cost < best_cost)) continue;
                    if (free_in_row(place)) {
                        found = true;
                        best_cost = cost;
                        best_at = {place.x, y};
                    }
                }
            }
            // Taken again, so the text holds that place's state.
            if (found) placed = fits_at(best_at);
        }
        if (placed) {
            taken.push_back(pop_box(*q, extent, pop_in));
        } else {
            q->pos = want;
            q->ohne_aufpoppen = was_calm;
            q->verdeckt = true;
        }
    }
}

ArenaFx::PopSpace ArenaFx::pop_space() const {
    PopSpace space;
    const double s = st_.stage_scale();
    space.ceiling = pop_ceiling();
    space.floor = st_.foot_y() - 8;
    // The stage's top edge, or the top HUD's lower edge where that lies lower.
    space.top = 2.0;
    if (s > 0) space.top = std::max(space.top, (HUD_H - st_.stage_oy(s)) / s + 2);
    const auto& b = st_.buehne;
    const auto to_stage = [&](const Rect& px) {
        return Rect{(px.x - view_pos.x - b.ox) / s, (px.y - view_pos.y - b.oy) / s, px.w / s, px.h / s};
    };
    if (s > 0 && !meldeband_px.empty() && band_aktuell(meldeband_zeit, now_ms))
        space.obstacles.push_back(to_stage(meldeband_px));
    if (s > 0 && band_aktuell(health_line_ms, now_ms)) {
        if (!health_line_px.empty()) space.obstacles.push_back(to_stage(health_line_px));
        if (!heal_row_px.empty()) space.obstacles.push_back(to_stage(heal_row_px));
    }
    return space;
}

void ArenaFx::pops_schritt(double dt) {
    const double base_ceiling = pop_ceiling();
    for (auto it = pops.rbegin(); it != pops.rend(); ++it) {
        it->life -= dt;
        it->age += dt;
        const double t = 1 - clamp01(it->life / POP_LIFE);
        // Banners keep to their band in the sky, which the layout sets.
        const double ceiling = it->lane == PopLane::Banner ? -1e9 : base_ceiling + std::max(0, it->size - 12);
        it->pos.y = std::max(ceiling, it->pos.y - 74 * (1 - Ease::out_cubic(t)) * dt);
    }
    pops.erase(std::remove_if(pops.begin(), pops.end(), [](const PopRecord& r) { return r.life <= 0; }),
               pops.end());

    // Every text in its band, clear of the others, of the HUD's toast band
    // and health readout and of the status strip.
    lay_out_pops(pops, pop_space(), [this](double size) { return extent(size); }, st_.settings.fx);

    const double limit = st_.foot_y() - 8;
    pops.erase(std::remove_if(pops.begin(), pops.end(), [&](const PopRecord& r) { return r.pos.y > limit + 1e-9; }),
               pops.end());
}

// ---- particles

void ArenaFx::teilchen_spawn(Vec2 p, int count, Color c, double force, int direction) {
    if (st_.settings.performance) count = std::max(1, int(std::ceil(count * 0.5)));
    if (background_fps) count = std::min(count, int(FPS_HINTERGRUND_TEILCHEN));
    for (int i = 0; i < count; ++i) {
        const double a = rng.randf() * 2 * PI;
        const double k = 0.4 + 0.6 * rng.randf();
        Vec2 v{std::cos(a) * k * force, std::sin(a) * k * force};
        if (direction != 0) v.x = std::abs(v.x) * direction + 0.35 * force * direction;
        v.y = -std::abs(v.y) - 0.25 * force;
        ParticleRecord r;
        r.pos = p;
        r.v = v;
        r.dauer = r.t = 0.3 + 0.18 * rng.randf();
        r.gr = 2.0 + 2.0 * rng.randf();
        r.farbe = c;
        teilchen.push_back(r);
    }
    if (int(teilchen.size()) > TEILCHEN_MAX)
        teilchen.erase(teilchen.begin(), teilchen.begin() + (int(teilchen.size()) - TEILCHEN_MAX));
}

// ---- loot

void ArenaFx::on_loot_kept(int64_t grade, int64_t foe_slot) {
    double min_x = 1e18;
    for (const auto& h : st_.port().party()) {
        if (h.is_down || h.is_out) continue;
        min_x = std::min(min_x, st_.hero_pos(h.slot).x + 22);
    }
    const double tx = std::min(STAGE_W - 12, min_x > 1e17 ? 24.0 : min_x);
    const Vec2 to{tx, st_.foot_y() + 1};
    KiriRecord k;
    k.to = to;
    k.from = foe_slot >= 0 ? st_.foe_pos(foe_slot) : to + Vec2{18, 0};
    double wait = 0;
    for (const auto& f : flug) {
        if (foe_slot >= 0 && !f.hit.enemy && f.hit.key == 1000 + int(foe_slot)) {
            wait = f.landing_in();
            break;
        }
    }
    k.age = -wait;
    k.ancient = grade >= 3;
    kiri.push_back(k);
    while (int(kiri.size()) > fx::KIRI_MAX) kiri.erase(kiri.begin());
    if (hooks.redraw) hooks.redraw();
}

void ArenaFx::on_offline_loot(int64_t loot_kept, int64_t loot_grade, int64_t unseen_loot) {
    if (loot_kept > 0 && unseen_loot > 0) on_loot_kept(loot_grade, -1);
}

void ArenaFx::on_offline_loot(const nlohmann::json& report) {
    if (!report.is_object()) return;
    auto whole = [&](const char* key) -> int64_t {
        const auto it = report.find(key);
        if (it == report.end() || !it->is_number()) return 0;
        const double v = it->get<double>();
        return std::isfinite(v) ? int64_t(std::clamp(v, -1e15, 1e15)) : 0;
    };
    on_offline_loot(whole("loot_kept"), whole("loot_grade"), st_.port().unseen_loot());
}

Vec2 ArenaFx::blasen_anker() const {
    bool any = false;
    Vec2 best{24, st_.foot_y()};
    for (const auto& h : st_.port().party()) {
        if (h.is_down || h.is_out) continue;
        const Vec2 p = st_.hero_pos(h.slot);
        if (!any || p.x > best.x) best = p;
        any = true;
    }
    const double max_x = STAGE_W - CTRL_MARGIN - 2 * fx::BLASE_W - 8;
    return {std::clamp(best.x + 16, 4.0, max_x), best.y - 34};
}

void ArenaFx::on_loot_found(int64_t grade, const std::string& kind) {
    const int g = int(std::clamp<int64_t>(grade, 0, 3));
    blase = LootBubble{kind, g, 0.0};
    truhe_zeit = fx::TRUHE_ZEIT;
    if (grade_names.empty()) grade_names = st_.port().loot_grade_names();
    const std::string grade_name =
        grade >= 0 && grade < int64_t(grade_names.size()) ? grade_names[std::size_t(grade)] : "";
    const std::string kind_name = kind == "blade" ? "Blade" : kind == "guard" ? "Guard" : "Charm";
    const services::PieceName name = piece_name(grade_name, kind_name);
    std::string text = tr("%s %s found");
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name.grade);
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name.base);
    const double w = measure(text, 12);
    const Vec2 anchor = blasen_anker();
    pop(anchor + Vec2{74 + w / 2, -11}, text, BLASE_GRAD[g], -1, 0, true, 0, PopLane::Loot);
}

std::pair<double, double> ArenaFx::beute_lage(double age, double length) {
    const double k = clamp01(length > 0 ? age / length : 1.0);
    return {fx::BEUTE_STEIG * Ease::out_cubic(k), 1 - smoothstep(0.4, 1.0, k)};
}

double ArenaFx::weg_zum_boss() const {
    const auto w = st_.port().world();
    if (w.is_boss) return 1.0;
    const double wave = double(w.wave), enc = double(w.encounter);
    const double per = double(std::max<int64_t>(1, w.encounters_per_wave));
    const double waves = double(std::max<int64_t>(1, w.waves_per_league > 0 ? w.waves_per_league : 8));
    return clamp01(((wave - 1) + (enc - 1) / per) / waves);
}

void ArenaFx::komet_start(const std::string& art, Vec2 ziel, double age, double gross, bool is_foe) {
    kometen.push_back({art, ziel, age, gross, is_foe});
    while (int(kometen.size()) > fx::KOMET_MAX) kometen.erase(kometen.begin());
    if (hooks.redraw) hooks.redraw();
}

// ---- effect records

bool ArenaFx::is_ground_kind(std::string_view art) {
    static constexpr std::string_view GROUND[] = {"komet", "staubwolke", "bossrauch", "schockwelle",
                                                  "wellenring", "pixelexplosion", "pixelexplosion_boss",
                                                  "lichtsaeule", "goldkuppel", "heilkreis", "nachglut",
                                                  "nachfrost"};
    return std::find(std::begin(GROUND), std::end(GROUND), art) != std::end(GROUND);
}

void ArenaFx::vfx_spawn(Vec2 p, const std::string& art, double life, std::optional<Color> farbe,
                        std::optional<double> gross) {
    if (!(life > 0)) return;
    VfxRecord r;
    r.pos = is_ground_kind(art) ? Vec2{p.x, st_.foot_y()} : p;
    r.t = r.dauer = life;
    r.art = art;
    r.farbe = farbe;
    r.gross = gross;
    vfx.push_back(std::move(r));
    while (int(vfx.size()) > VFX_MAX) vfx.erase(vfx.begin());
}

bool ArenaFx::vfx_spawn_pixel(Vec2 p, const std::string& id) {
    const auto& s = pixelfx(id);
    if (s.empty() || !(s.duration > 0)) return false;
    VfxRecord r;
    r.pos = PixelFxCatalog::is_grounded(id) ? Vec2{p.x, st_.foot_y()} : p;
    r.t = r.dauer = s.duration;
    r.art = "pixelfx";
    r.sheet = id;
    r.scale = PixelFxCatalog::scale(id);
    vfx.push_back(std::move(r));
    while (int(vfx.size()) > VFX_MAX) vfx.erase(vfx.begin());
    return true;
}

bool ArenaFx::pixelfx_active() const {
    for (const auto& r : vfx) {
        if (r.art == "pixelfx") return true;
    }
    for (const auto& f : flug) {
        if (f.is_melee() || f.delay > 0) continue;
        if (!PixelFxCatalog::for_spell(f.spell_fx).empty() || !PixelFxCatalog::for_projectile(f.art).empty())
            return true;
    }
    for (const auto& p : powers) {
        if (!PixelFxCatalog::for_spell(p.spell_fx).empty()) return true;
    }
    return false;
}

// ---- the step

void ArenaFx::step(double dt) {
    if (!(dt > 0)) return;
    // Flights: the release wait first, then the flight; landed hits are
    // shown after the list is updated (an impact may add flights' effects).
    std::vector<HitRecord> landed;
    for (auto it = flug.begin(); it != flug.end();) {
        double left = dt;
        if (it->delay > 0) {
            const double d = std::min(it->delay, left);
            it->delay -= d;
            left -= d;
        }
        if (it->delay <= 0) it->t -= left;
        if (it->t <= 0) {
            landed.push_back(std::move(it->hit));
            it = flug.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& h : landed) impact(h);

    for (auto& s : sparks) s.t -= dt;
    std::erase_if(sparks, [](const SparkRecord& s) { return s.t <= 0; });
    for (auto& r : vfx) r.t -= dt;
    std::erase_if(vfx, [](const VfxRecord& r) { return r.t <= 0; });
    for (auto& p : teilchen) {
        p.pos = p.pos + p.v * dt;
        p.v.y += 320 * dt;
        p.t -= dt;
    }
    std::erase_if(teilchen, [](const ParticleRecord& p) { return p.t <= 0; });
    pops_schritt(dt);
    for (auto& k : kiri) k.age += dt;
    std::erase_if(kiri, [](const KiriRecord& k) { return k.age > fx::KIRI_TIME; });
    if (blase) {
        blase->age += dt;
        if (blase->age > fx::BLASE_ZEIT) blase.reset();
    }
    truhe_zeit = std::max(0.0, truhe_zeit - dt);
    for (auto& k : kometen) k.age += dt;
    std::erase_if(kometen, [](const CometRecord& k) { return k.age > fx::KOMET_ZEIT; });
    for (auto& f : fallen) f.age += dt;
    std::erase_if(fallen, [](const FallenFoeRecord& f) { return f.age > DEATH_TIME + 1.0; });

    auto age_power = [&](PowerRecord& p) {
        if (p.delay > 0) {
            p.delay -= dt;
            return;
        }
        p.t -= dt;
        if (is_beam_power(p.kind) && 1 - p.t / POWER_TIME >= 0.44) beam_impact(p);
    };
    for (auto& p : powers) age_power(p);
    for (auto& p : enemy_powers) age_power(p);
    std::erase_if(powers, [](const PowerRecord& p) { return p.t <= 0; });
    std::erase_if(enemy_powers, [](const PowerRecord& p) { return p.t <= 0; });
    if (power) {
        power->t -= dt;
        if (power->t <= 0) power.reset();
    }
    flash = std::max(0.0, flash - dt);
    wipe = std::max(0.0, wipe - dt);
}

void ArenaFx::clear_overlays() {
    flash = 0;
    wipe = 0;
    power.reset();
    powers.clear();
    enemy_powers.clear();
}

}  // namespace qv::view
