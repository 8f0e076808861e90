// The battle view's backdrop and power drawings in the live view over the
// baked package: the league scene behind the fighters on the raised foot
// line, the scene cross-fade driven by the view's step, the power pass under
// the stage transform, and looks chosen through Cosmetics (skin, backdrop,
// pet). Renders to renders/arena_scenery_*.png and renders/arena_cosmetics_*.png.
#include <gtest/gtest.h>

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <filesystem>
#include <set>

#include "fake_sim_port.h"
#include "services/cosmetics.h"
#include "view/arena_view.h"
#include "view/assets.h"
#include "view/cosmetic_pet.h"
#include "view/power_drawing.h"
#include "view/qt_canvas.h"
#include "view/recording_canvas.h"
#include "view/scenery.h"

namespace fs = std::filesystem;

namespace qv::view {
namespace {

using testing::FakeSimPort;

struct Scene {
    FakeSimPort port;
    QWidget window;
    ArenaView* view = nullptr;
    explicit Scene(int w = 480, int h = 220, ArenaHooks hooks = {}) {
        testing::stage_fight(port);
        window.resize(w, h);
        view = new ArenaView(port, std::move(hooks), &window);
        view->setGeometry(0, 0, w, h);
        view->enter_scene();
    }
    QImage render(const std::string& name = "") {
        QImage img(view->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(13, 15, 13));
        {
            QPainter painter(&img);
            QtCanvas canvas(painter);
            view->paint_pass(canvas);
        }
        if (!name.empty()) {
            fs::create_directories(QV_RENDER_DIR);
            img.save(QString::fromStdString((fs::path(QV_RENDER_DIR) / (name + ".png")).string()));
        }
        return img;
    }
    // Pixel rectangle of a stage rectangle under the pass's transform.
    QRect pixels(const Rect& r) const {
        const StageTransform& t = view->state().buehne;
        return QRect(int(t.ox + r.x * t.s), int(t.oy + r.y * t.s), int(r.w * t.s), int(r.h * t.s));
    }
};

class ArenaLooks : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::set_root(QV_PACKAGE_DIR);
        user = fs::temp_directory_path() / ("qv-arena-looks-" + std::to_string(::getpid()));
        fs::remove_all(user);
        fs::create_directories(user);
        services::Cosmetics::setup({QV_PACKAGE_DIR, user, [] { return int64_t{0}; }, [] { return 6.0 * 3600; }});
    }
    void TearDown() override {
        services::Cosmetics::setup({});
        Assets::set_root({});
        std::error_code ec;
        fs::remove_all(user, ec);
    }
    fs::path user;
};

int distinct_colours(const QImage& img, const QRect& r) {
    std::set<QRgb> seen;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); y += 2)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); x += 2)
            seen.insert(img.pixel(x, y));
    return int(seen.size());
}

int differing(const QImage& a, const QImage& b, const QRect& r) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(a.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(a.width() - 1, r.right()); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST_F(ArenaLooks, LeagueScenePaintedBehindTheFightersOnTheRaisedFootLine) {
    Scene s;
    ASSERT_NE(s.view->scenery(), nullptr);
    ASSERT_TRUE(s.view->scenery()->painted_backdrop_loaded());
    EXPECT_NEAR(s.view->state().foot_y(), 109.384, 0.01);
    const QImage img = s.render("arena_scenery_live");
    // The wood league's third wave, shown at once.
    ASSERT_TRUE(s.view->scenery()->map_to.has_value());
    EXPECT_TRUE(s.view->scenery()->map_to->path.starts_with("assets/maps/holz/"));
    EXPECT_NE(s.view->scenery()->map_to->path.find("_3.png"), std::string::npos);
    EXPECT_FALSE(s.view->scenery()->map_from.has_value());
    EXPECT_EQ(s.view->_map_blend, 1.0);
    // A painted picture above the foot line, not a plain sky.
    const double foot = s.view->state().foot_y();
    EXPECT_GT(distinct_colours(img, s.pixels({0, -30, 480, foot + 25})), 200);
    s.render("arena_scenery_live_large");

    Scene large(1200, 700);
    const QImage big = large.render("arena_scenery_1200x700");
    EXPECT_GT(distinct_colours(big, large.pixels({0, -30, 480, large.view->state().foot_y() + 25})), 200);
}

// A framed window shows no desktop: at 1200 x 700 the stage's pictures end
// well below the window's top, and the sky goes on up to it, in the colour of
// the picture's top edge. The companion leaves that space unpainted.
TEST_F(ArenaLooks, FramedWindowSkyReachesTheTopEdge) {
    auto top_row_painted = [](const QImage& img, int y) {
        int n = 0;
        for (int x = 0; x < img.width(); x += 4) n += qAlpha(img.pixel(x, y)) == 255 && img.pixel(x, y) != qRgb(13, 15, 13);
        return n * 4 >= img.width() - 4;
    };
    ArenaHooks framed;
    framed.framed = [] { return true; };
    Scene f(1200, 700, framed);
    const QImage img = f.render("arena_scenery_framed_1200x700");
    const int picture_top = f.pixels({0, -69, 10, 1}).top();
    ASSERT_GT(picture_top, 40);  // the case this is about: room above the picture
    for (const int y : {0, picture_top / 2, picture_top - 2}) EXPECT_TRUE(top_row_painted(img, y)) << "row " << y;
    // Seamless: just above the picture's top edge the colour is the edge's.
    const QRgb above = img.pixel(600, picture_top - 3), edge = img.pixel(600, picture_top + 2);
    EXPECT_LE(std::abs(qRed(above) - qRed(edge)) + std::abs(qGreen(above) - qGreen(edge)) +
                  std::abs(qBlue(above) - qBlue(edge)),
              24);

    ArenaHooks companion;
    companion.framed = [] { return false; };
    Scene c(1200, 700, companion);
    EXPECT_FALSE(top_row_painted(c.render(), 0));
}

TEST_F(ArenaLooks, SceneChangeCrossFadesOverTheStepAndReleasesTheOutgoingScene) {
    Scene s;
    s.render();
    const std::string first = s.view->scenery()->map_to->path;
    s.port.world_rec.wave = 4;
    s.render();
    ASSERT_TRUE(s.view->scenery()->map_from.has_value());
    EXPECT_EQ(s.view->scenery()->map_from->path, first);
    EXPECT_EQ(s.view->_map_blend, 0.0);
    s.view->_on_sim(0.6);
    EXPECT_NEAR(s.view->_map_blend, 0.6, 1e-9);
    s.render("arena_scenery_fading");
    EXPECT_TRUE(s.view->scenery()->map_from.has_value());
    s.view->_on_sim(0.5);
    s.render();
    EXPECT_FALSE(s.view->scenery()->map_from.has_value());
    EXPECT_EQ(s.view->_map_blend, 1.0);
}

// The march scroll approaches its speed exponentially (rate 4 a second) and,
// once the march ends, stops: below a thousandth of a unit a second it is
// still, so the scroll holds and the kept backdrop serves the frames after.
TEST_F(ArenaLooks, MarchScrollSlowsExponentiallyAndThenStops) {
    Scene s;
    ArenaView& v = *s.view;
    const double full = ArenaView::SCROLL_SPEED * ArenaView::MARCH_SCROLL;
    s.port.march = true;
    for (int i = 0; i < 40; ++i) v._on_sim(0.05);
    EXPECT_NEAR(v.state().scroll_v, full * (1 - std::exp(-8.0)), 1e-6);
    s.port.march = false;
    for (int i = 0; i < 10; ++i) v._on_sim(0.05);
    const double slowing = full * (1 - std::exp(-8.0)) * std::exp(-2.0);
    EXPECT_NEAR(v.state().scroll_v, slowing, 1e-6);  // still the approach
    // Without the stop the speed would go on moving the scroll for about 8 s
    // (until a step's share fell below the scroll's last bit).
    double last = v._scroll, moving_until = 0.5;
    for (int i = 0; i < 200; ++i) {
        v._on_sim(0.05);
        if (v._scroll != last) moving_until = 0.5 + 0.05 * (i + 1);
        last = v._scroll;
    }
    EXPECT_EQ(v.state().scroll_v, 0.0);
    // It stops within a step of ln(speed / bound) / 4 s after the march.
    EXPECT_NEAR(moving_until, std::log(full / ArenaView::SCROLL_SETTLED) / 4, 0.06);
}

// In a translucent window the backdrop is shown from a kept picture while it
// does not change. Every frame leaves the pixels that drawing it leaves: while
// it stands still, and on the frames after a march, a resize, a new scene
// (its cross-fade) and a step of the fade, where a stale picture would show,
// and while the camera shakes.
TEST_F(ArenaLooks, KeptBackdropLeavesThePixelsOfDrawingIt) {
    FakeSimPort port;
    testing::stage_fight(port);
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(480, 220);
    auto* view = new ArenaView(port, {}, &window);
    view->setGeometry(0, 0, 480, 220);
    view->enter_scene();
    struct Restore {
        ~Restore() { ArenaView::keep_backdrop = true; }
    } restore;
    auto shot = [&](bool keep) {
        ArenaView::keep_backdrop = keep;
        return view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    auto frames_alike = [&](const std::string& what) {
        const QImage drawn = shot(false);
        ASSERT_FALSE(drawn.isNull());
        for (int i = 0; i < 4; ++i) {
            const QImage kept = shot(true);
            EXPECT_TRUE(kept == drawn) << what << ", frame " << i << ": "
                                       << differing(kept, drawn, kept.rect()) << " pixels differ";
        }
    };
    frames_alike("standing");
    const KeptLayer& layer = view->backdrop_layer();
    EXPECT_EQ(layer.made(), 1);  // on the third frame alike
    EXPECT_EQ(layer.hits(), 1);
    view->_scroll += 13.25;
    frames_alike("marched");
    EXPECT_EQ(layer.made(), 2);
    window.resize(600, 260);
    view->setGeometry(0, 0, 600, 260);
    frames_alike("resized");
    port.world_rec.wave = 4;
    frames_alike("new scene");
    ASSERT_TRUE(view->scenery()->map_from.has_value());
    view->_on_sim(0.4);
    frames_alike("fading");
    EXPECT_EQ(layer.made(), 5);
    EXPECT_EQ(layer.hits(), 5);

    // A shaking stage moves the backdrop by whole pixels: the picture made
    // before the shake serves every shaken frame, and the frames still show
    // what drawing them shows.
    const QImage calm = shot(true);
    view->_cam_shake = ArenaView::SHAKE_MAX;
    for (double t : {0.013, 0.029, 0.061}) {
        view->state().motion_time = t;
        EXPECT_FALSE(shot(true) == calm) << "at " << t << " the shake moved nothing";
        frames_alike("shaking");
    }
    EXPECT_EQ(layer.made(), 5);
    EXPECT_EQ(layer.hits(), 6 + 3 * 5);
}

PowerRecord power(const std::string& kind, double p, double from, double to) {
    PowerRecord r;
    r.kind = kind;
    r.t = 0.55 * (1 - p);
    r.from = from;
    r.to = to;
    return r;
}

TEST_F(ArenaLooks, PowerPassDrawsUnderTheStageTransformOnTheFootLine) {
    Scene s;
    ArenaView& v = *s.view;
    v.state().compute_stage();
    const Transform stage = v.state().buehne.as_transform();
    const double foot = v.state().foot_y();
    // Nothing to draw: nothing drawn.
    RecordingCanvas empty;
    empty.set_transform(stage);
    v._draw_power(empty);
    EXPECT_TRUE(empty.ops.empty());

    // The newest power alone: a beam from its caster at the foot line - 30.
    v._power = power("beam", 0.5, 100, 300);
    RecordingCanvas single;
    single.set_transform(stage);
    v._draw_power(single);
    ASSERT_FALSE(single.ops.empty());
    bool at_origin = false;
    for (const DrawOp& op : single.ops) {
        EXPECT_EQ(op.transform, stage);
        for (Vec2 p : op.points) at_origin = at_origin || (std::abs(p.x - 108) < 1e-6 && std::abs(p.y - (foot - 30)) < 1e-6);
    }
    EXPECT_TRUE(at_origin);
    // With the list filled, the list is drawn and the single power is not.
    v._powers = {*v._power};
    RecordingCanvas list;
    list.set_transform(stage);
    v._draw_power(list);
    EXPECT_EQ(list.ops.size(), single.ops.size());

    // A foe special once its delay ran out: mirrored about the stage origin.
    v._powers.clear();
    v._power.reset();
    PowerRecord foe = power("moon_beam", 0.5, -400, -300);
    foe.enemy = true;
    foe.delay = 0.05;
    v._enemy_powers = {foe};
    RecordingCanvas waiting;
    waiting.set_transform(stage);
    v._draw_power(waiting);
    EXPECT_TRUE(waiting.ops.empty());
    v._enemy_powers[0].delay = 0;
    RecordingCanvas mirrored;
    mirrored.set_transform(stage);
    v._draw_power(mirrored);
    ASSERT_FALSE(mirrored.ops.empty());
    const Transform flipped{stage.offset, {-stage.scale.x, stage.scale.y}};
    for (const DrawOp& op : mirrored.ops) EXPECT_EQ(op.transform, flipped);

    // The picture: the hero beam over the fight.
    v._enemy_powers.clear();
    v._power = power("beam", 0.5, 100, 300);
    s.render("arena_power_beam");
}

TEST_F(ArenaLooks, SkinBackdropAndPetChosenThroughCosmeticsShowInTheArena) {
    ArenaHooks plain;
    Scene before(480, 220, plain);
    const QImage base = before.render("arena_cosmetics_before");
    EXPECT_FALSE(cosmetic_pet().has_value());

    // The temple court and the tanuki are free; five hours of play unlock
    // the crimson armour.
    ASSERT_TRUE(services::Cosmetics::select(services::Cosmetics::KULISSEN, "tempelhof"));
    ASSERT_TRUE(services::Cosmetics::select(services::Cosmetics::HAUSTIERE, "tanuki"));
    EXPECT_TRUE(fs::exists(user / "kosmetik.cfg"));
    const std::optional<PetChoice> pet = cosmetic_pet();
    ASSERT_TRUE(pet.has_value());
    EXPECT_EQ(pet->id, "tanuki");
    EXPECT_EQ(pet->frames, 4);
    EXPECT_EQ(pet->walk_frames, 6);

    ArenaHooks hooks;
    hooks.active_pet = [] { return cosmetic_pet(); };
    Scene after(480, 220, hooks);
    RecordingCanvas rec;
    after.view->paint_pass(rec);
    const QImage dressed = after.render("arena_cosmetics_backdrop_pet");
    // The chosen backdrop stops the map scenes and changes the sky.
    EXPECT_FALSE(after.view->scenery()->map_to.has_value());
    const QRect sky = after.pixels({200, -30, 80, 40});
    EXPECT_GT(differing(base, dressed, sky), sky.width() * sky.height() / 2);
    // The pet's strip is drawn, 27 units tall.
    const Texture strip = Assets::load(pet->sprite);
    ASSERT_TRUE(strip);
    bool pet_drawn = false;
    for (const DrawOp* op : rec.of_kind(OpKind::Texture))
        pet_drawn = pet_drawn || (op->texture_w == strip->width() && std::abs(op->dst.h - 27) < 1e-6);
    EXPECT_TRUE(pet_drawn);

    // The skin acts on the next frame, on the crimson ronin alone.
    ASSERT_TRUE(services::Cosmetics::select(services::Cosmetics::SKINS, "kurenai", "crimson_ronin"));
    EXPECT_EQ(services::Cosmetics::skin_sprite("crimson_ronin"), "skin_kurenai_ronin");
    const QImage chosen = after.render("arena_cosmetics_chosen");
    const double foot = after.view->state().foot_y();
    const Vec2 hero = after.view->state().hero_pos(0);
    const QRect figure = after.pixels({hero.x - 14, foot - 50, 28, 52});
    EXPECT_GT(differing(dressed, chosen, figure), 40);
    EXPECT_EQ(differing(dressed, chosen, sky), 0);
}

}  // namespace
}  // namespace qv::view
