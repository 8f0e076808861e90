// Backdrop and scenery of the battle view: the view hands its league,
// honour, wave, scroll, hall share and scene blend to the Scenery, which
// holds the pictures (loaded once at start-up, kept pre-scaled) and the scene
// pair. The hall share and the blend advance in the view's per-tick step; the
// scenery starts a fade when it sets a new scene and releases the outgoing
// scene once the step has brought the blend to 1.
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "view/arena_constants.h"
#include "services/cosmetics.h"
#include "view/arena_view.h"
#include "view/qt_canvas.h"
#include "view/scenery.h"

namespace qv::view {

void ArenaView::_load_scenery() {
    if (!scenery_) scenery_ = std::make_shared<Scenery>();
    scenery_->load(st_.stage_scale());
    // The painted world picture raises the foot line onto its path.
    st_.painted_backdrop = scenery_->painted_backdrop_loaded();
}

void ArenaView::_draw_scenery(Canvas& canvas) {
    if (!scenery_) {
        // A view whose start-up never ran: only the ground band.
        scenery_ = std::make_shared<Scenery>();
    }
    Scenery& sc = *scenery_;
    SceneryFrame f;
    const auto [left, right] = st_.sicht_x();
    f.left = left;
    f.right = right;
    f.foot = st_.foot_y();
    f.mobile = hooks_.mobile || st_.mobile;
    f.performance = _performance_mode();
    f.league_index = int(std::clamp<int64_t>(_league_index, 0, 1 << 20));
    f.honour = int(std::clamp<int64_t>(_ehre, -(1 << 20), 1 << 20));
    f.region_fraction = _region_fraction;
    f.boss_wave = _boss_wave;
    const int64_t wave = port_.world().wave;
    f.wave = wave > 0 ? int(std::min<int64_t>(wave, 1 << 20)) : 1;
    f.scroll = _scroll;
    f.league_tint = fx().liga_farbe();
    if (hooks_.framed && hooks_.framed()) {
        const double s = st_.stage_scale();
        if (s > 0) f.sky_to = -st_.stage_oy(s) / s - 1;
    }
    // The step's blends are the view's; the scenery draws with them.
    sc.halle = _halle;
    sc.map_blend = _map_blend;
    if (_map_blend >= 1.0) sc.map_from.reset();
    // The backdrop moves with the camera's shake by whole device pixels, so
    // that its kept picture serves a shaking stage too: the picture is made
    // without the shake, with a margin that the shake moves into the window.
    const Transform shaken = canvas.transform();
    const double s = st_.stage_scale();
    Transform still{{st_.stage_ox(st_.window_w, s), st_.stage_oy(s)}, {s, s}};
    auto* qt = dynamic_cast<QtCanvas*>(&canvas);
    const QPaintDevice* device = qt ? qt->painter().device() : nullptr;
    const double ratio = device && device->devicePixelRatioF() > 0 ? device->devicePixelRatioF() : 1.0;
    QPoint shift;
    int margin = 0;
    if (shaken.scale == still.scale && s > 0) {
        shift = QPoint(int(std::lround((shaken.offset.x - still.offset.x) * ratio)),
                       int(std::lround((shaken.offset.y - still.offset.y) * ratio)));
        // The largest shake: the camera's sway on both axes and a kick.
        margin = int(std::ceil(SHAKE_MAX * (std::sqrt(2.0) + 1.0) * s * ratio)) + 1;
        f.reach = margin / ratio / s + 1;
    } else {
        still = shaken;  // a transform of the caller's own: drawn as it is
    }
    auto* on_clear = backdrop_on_clear_ ? qt : nullptr;
    if (on_clear) {
        // Everything the backdrop's pixels depend on.
        LayerKey key;
        key.add(f.left).add(f.right).add(f.foot).add(f.mobile).add(f.performance).add(f.league_index);
        key.add(f.honour).add(f.region_fraction).add(f.boss_wave).add(f.wave).add(f.scroll).add(f.league_tint);
        key.add(f.sky_to).add(f.reach).add(still).add(&sc).add(sc.halle).add(sc.map_blend).add(sc.scene_key);
        key.add(sc.map_to.has_value()).add(sc.map_to ? std::string_view(sc.map_to->path) : std::string_view{});
        key.add(sc.map_from.has_value()).add(sc.map_from ? std::string_view(sc.map_from->path) : std::string_view{});
        const services::CosmeticsEntry& chosen = services::Cosmetics::active_kulisse_ref();
        key.add(std::string_view(chosen.bild)).add(services::Cosmetics::color(chosen.modulate));
        canvas.set_transform(still);
        backdrop_layer_.draw(*on_clear, key, [&](Canvas& c) { sc.draw(c, f); }, shift, margin);
    } else {
        canvas.set_transform({still.offset + Vec2{shift.x() / ratio, shift.y() / ratio}, still.scale});
        sc.draw(canvas, f);
    }
    canvas.set_transform(shaken);
    // A new scene restarts the blend (at 0, or at 1 for the first one).
    _map_blend = sc.map_blend;
    _map_outgoing = sc.map_from.has_value();
}

}  // namespace qv::view
