// Power drawing on a recording canvas: the ribbon, the painted sheets, the
// comets, the cosmetic hue shift, the beam's phases and uses, the foe
// specials, the record choice and the flipbook fallback.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "services/cosmetics.h"
#include "view/arena_constants.h"
#include "view/assets.h"
#include "view/power_art.h"
#include "view/power_drawing.h"
#include "view/recording_canvas.h"

namespace qv::view {
namespace {

namespace fs = std::filesystem;

PowerRecord record(const std::string& kind, double p, int variant = 0) {
    PowerRecord r;
    r.kind = kind;
    r.variant = variant;
    r.t = arena::POWER_TIME * (1 - p);
    r.from = 100;
    r.to = 200;
    return r;
}

// A temporary package with the painted sheets and fixture flipbook frames.
class PowerPackage : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("qv-powers-" + std::to_string(::getpid()));
        fs::create_directories(root / "assets/vfx");
        QImage fire(6 * 215, 124, QImage::Format_ARGB32_Premultiplied);
        fire.fill(Qt::red);
        fire.save(QString::fromStdString((root / "assets/vfx/fire_painted.png").string()));
        QImage ice(6 * 215, 200, QImage::Format_ARGB32_Premultiplied);
        ice.fill(Qt::cyan);
        ice.save(QString::fromStdString((root / "assets/vfx/ice_painted.png").string()));
        // Twelve of 24 frames of a "shoot" spell; frames of a "ground" spell
        // whose opaque area ends at 3/4 of the picture's height.
        fs::create_directories(root / "assets/vfx/spell");
        for (int i = 0; i < 24; i += 2) {
            QImage f(32, 16, QImage::Format_ARGB32_Premultiplied);
            f.fill(QColor(i * 10, 0, 0));
            f.save(QString::fromStdString((root / ("assets/vfx/spell/shot_" + std::to_string(i) + ".png")).string()));
        }
        QImage g(40, 40, QImage::Format_ARGB32_Premultiplied);
        g.fill(Qt::transparent);
        for (int y = 5; y < 30; ++y)
            for (int x = 0; x < 40; ++x) g.setPixelColor(x, y, Qt::green);
        g.save(QString::fromStdString((root / "assets/vfx/spell/ground_0.png").string()));
        Assets::set_root(root);
        PowerArt::forget_sheets();
        painter.hooks.frame_path = [](const std::string& id, int i) {
            return "assets/vfx/spell/" + id + "_" + std::to_string(i) + ".png";
        };
        painter.hooks.family = [](const std::string& id) {
            return id == "shot" ? std::string("shoot") : id == "ground" ? std::string("ground") : std::string("aura");
        };
    }
    void TearDown() override {
        PowerArt::forget_sheets();
        Assets::set_root({});
        services::Cosmetics::setup({});
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
    PowerPainter painter;
};

TEST(PowerRibbon, TwoPointsInvisibleAndCoincidentPointsSkipped) {
    RecordingCanvas c;
    const std::vector<Vec2> two = {{0, 0}, {10, 0}};
    PowerArt::ribbon(c, two, 4, Color::white());
    EXPECT_TRUE(c.ops.empty());
    const std::vector<Vec2> pts = {{0, 0}, {10, 0}, {10, 0}, {20, 0}, {30, 0}};
    PowerArt::ribbon(c, pts, 4, Color::white());
    // Four segments, one of them degenerate.
    ASSERT_EQ(c.ops.size(), 3u);
    // Thickest in the middle: 2 w at the middle point, nothing at the ends.
    const DrawOp& first = c.ops[0];
    EXPECT_NEAR(first.points[0].y, 0.0, 1e-12);
    EXPECT_NEAR(std::fabs(first.points[1].y), 4 * std::sin(PI / 4), 1e-9);
}

TEST_F(PowerPackage, FireSheetLoopsThreeTimesIceSheetHoldsItsLastFrame) {
    std::vector<int> fire, ice;
    for (int i = 0; i < 36; ++i) {
        const double p = (i + 0.5) / 36;
        RecordingCanvas c;
        ASSERT_TRUE(PowerArt::draw_base(c, "feuer", p, 1, {108, 80}, {200, 80}, 110));
        ASSERT_EQ(c.of_kind(OpKind::Texture).size(), 1u);
        fire.push_back(int(c.of_kind(OpKind::Texture)[0]->src.x / 215));
        RecordingCanvas d;
        ASSERT_TRUE(PowerArt::draw_base(d, "frost", p, 1, {108, 80}, {200, 80}, 110));
        ice.push_back(int(d.of_kind(OpKind::Texture)[0]->src.x / 215));
    }
    // Frame 0 begins a loop three times.
    int loops = 0;
    for (std::size_t i = 0; i < fire.size(); ++i) loops += fire[i] == 0 && (i == 0 || fire[i - 1] != 0);
    EXPECT_EQ(loops, 3);
    EXPECT_EQ(*std::max_element(fire.begin(), fire.end()), 5);
    EXPECT_TRUE(std::is_sorted(ice.begin(), ice.end()));
    for (int i = 0; i < 36; ++i) {
        if ((i + 0.5) / 36 >= 5.0 / 6) {
            EXPECT_EQ(ice[i], 5) << i;
        } else {
            EXPECT_LT(ice[i], 5) << i;
        }
    }
    RecordingCanvas at;
    PowerArt::draw_base(at, "frost", 5.0 / 6, 1, {108, 80}, {200, 80}, 110);
    EXPECT_EQ(at.of_kind(OpKind::Texture)[0]->src.x, 5 * 215);
}

TEST(PowerArtComets, StarfallDropsSixCometsThirteenApartEmberOne) {
    const auto landing_discs = [](int index) {
        RecordingCanvas c;
        // p = 1: every comet has landed (its disc sits on its landing point).
        PowerArt::draw_arcane(c, index, 1.0, 1.0, {108, 80}, {200, 80}, 110);
        std::vector<double> xs;
        for (const DrawOp* op : c.of_kind(OpKind::Disc)) xs.push_back(op->points[0].x);
        return xs;
    };
    const auto star = landing_discs(5);
    ASSERT_EQ(star.size(), 6u);
    for (std::size_t k = 0; k < star.size(); ++k) EXPECT_NEAR(star[k], 200 + (k - 2.5) * 13, 1e-9);
    const auto ember = landing_discs(3);
    ASSERT_EQ(ember.size(), 1u);
    EXPECT_NEAR(ember[0], 200, 1e-9);
}

TEST_F(PowerPackage, HueShiftChangesOnlyTheArcaneColours) {
    const auto colours = [](const std::string& kind) {
        RecordingCanvas c;
        PowerPainter p;
        p.draw_one(c, record(kind, 0.5), 110);
        std::vector<Color> out;
        for (const auto& op : c.ops) out.push_back(op.color);
        return out;
    };
    const auto arcane_before = colours("spirit_orbs");
    const auto base_before = colours("ameya");
    const auto beam_before = colours("beam");
    fs::create_directories(root / "data");
    std::ofstream(root / "data/kosmetik.json") << R"({"faehigkeitsfarben": [{"id": "halb", "hue_shift": 0.5}]})";
    const fs::path user = root / "user";
    fs::create_directories(user);
    services::Cosmetics::setup({root, user, nullptr, nullptr});
    ASSERT_TRUE(services::Cosmetics::select("faehigkeitsfarben", "halb"));
    const auto arcane_after = colours("spirit_orbs");
    ASSERT_EQ(arcane_after.size(), arcane_before.size());
    EXPECT_NE(arcane_after[0], arcane_before[0]);
    EXPECT_NEAR(arcane_after[0].a, arcane_before[0].a, 1e-12);
    EXPECT_EQ(colours("ameya"), base_before);
    EXPECT_EQ(colours("beam"), beam_before);
}

TEST(BeamPhases, ChargeTipImpactAndEnd) {
    EXPECT_EQ(beam_time_alpha(1.0), 0.0);
    EXPECT_EQ(beam_time_alpha(0.05), 0.0);
    EXPECT_EQ(beam_time_alpha(0.5), 1.0);
    EXPECT_EQ(beam_spatial_alpha(0.0), 0.0);
    EXPECT_EQ(beam_spatial_alpha(0.32), 1.0);
    EXPECT_NEAR(beam_spatial_alpha(0.16), 0.5, 1e-12);

    const auto draw = [](double p, int variant) {
        RecordingCanvas c;
        PowerPainter painter;
        painter.draw_one(c, record("beam", p, variant), 110);
        return c;
    };
    // Until p = 0.12 only the charge: a spinning arc and a disc at the caster.
    for (double p : {0.01, 0.06, 0.12}) {
        RecordingCanvas c = draw(p, 0);
        EXPECT_EQ(c.ops.size(), 2u) << p;
        EXPECT_EQ(c.of_kind(OpKind::Line).size(), 0u);
        // A sky beam adds its target marker.
        EXPECT_EQ(draw(p, 1).ops.size(), 3u) << p;
    }
    // At 0.44 the tip has reached the target and the impact ring starts at 7.
    RecordingCanvas tip;
    PowerPainter::draw_beam(tip, record("beam", 0.44), 0.44, {108, 80}, {200, 80}, 110);
    const auto lines = tip.of_kind(OpKind::Line);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_NEAR(lines[0]->points[1].x, 200, 1e-9);
    bool ring7 = false;
    for (const DrawOp* op : tip.of_kind(OpKind::Polyline)) {
        if (op->points.size() == 32) ring7 = std::fabs(op->points[0].x - (200 + 7)) < 1e-9;
    }
    EXPECT_TRUE(ring7);
    // At 1 nothing shows: every drawn alpha is 0.
    for (const auto& op : draw(1.0, 0).ops) EXPECT_EQ(op.color.a, 0.0);
}

TEST(BeamPhases, UsesGiveHorizontalVerticalWiderHorizontal) {
    const auto body = [](int variant) {
        RecordingCanvas c;
        PowerPainter painter;
        painter.draw_one(c, record("thunder_lance", 0.6, variant), 110);
        return *c.of_kind(OpKind::Line)[1];  // the second body line has width W
    };
    const DrawOp h0 = body(0), v1 = body(1), h2 = body(2);
    EXPECT_EQ(h0.width, 26);
    EXPECT_EQ(h0.points[0].y, h0.points[1].y);
    EXPECT_EQ(v1.width, 34);
    EXPECT_EQ(v1.points[0].x, v1.points[1].x);
    EXPECT_EQ(h2.width, 30);
    EXPECT_EQ(h2.points[0].y, h2.points[1].y);
    EXPECT_EQ(body(3).width, 26);
    EXPECT_EQ(PowerPainter::beam_color("thunder_lance", false), (Color{1.0, 0.78, 0.24, 1.0}));
}

TEST(PowerPass, FoeBeamRedMirroredAfterDelayListBeforeSingle) {
    PowerPainter painter;
    PowerRecord foe = record("moon_beam", 0.5);
    foe.enemy = true;
    foe.from = -400;
    foe.to = -300;
    foe.delay = 0.1;
    std::vector<PowerRecord> none, enemies{foe};
    RecordingCanvas waiting;
    painter.draw_onto(waiting, {none, enemies}, 110, {5, 7}, 2);
    EXPECT_TRUE(waiting.ops.empty());
    enemies[0].delay = 0;
    RecordingCanvas c;
    painter.draw_onto(c, {none, enemies}, 110, {5, 7}, 2);
    ASSERT_FALSE(c.ops.empty());
    for (const auto& op : c.ops) EXPECT_EQ(op.transform, (Transform{{5, 7}, {-2, 2}}));
    const Color body = c.of_kind(OpKind::Line)[1]->color;
    EXPECT_EQ((Color{body.r, body.g, body.b, 1.0}), (Color{1.0, 0.25, 0.34, 1.0}));
    EXPECT_EQ(c.transform(), (Transform{{5, 7}, {2, 2}}));
    // Drawn under the mirror, the foe at stage x 400 shoots towards x 300.
    const auto first = c.ops[0].transform.apply(c.ops[0].points.empty() ? Vec2{} : c.ops[0].points[0]);
    EXPECT_GT(first.x, 5 + 2 * 300);

    // _power alone only while _powers is empty.
    PowerPainter single;
    const PowerRecord newest = record("beam", 0.5);
    RecordingCanvas one;
    single.draw_onto(one, {none, none, &newest}, 110);
    const std::size_t n_single = one.ops.size();
    EXPECT_GT(n_single, 0u);
    std::vector<PowerRecord> powers{record("beam", 0.5), record("beam", 0.5)};
    powers[0].from = 10;
    powers[1].from = 20;
    RecordingCanvas list;
    single.draw_onto(list, {powers, none, &newest}, 110);
    EXPECT_EQ(list.ops.size(), 2 * n_single);
    EXPECT_NEAR(list.ops.front().points[0].x, 18, 1e-9);  // oldest first: from 10 + 8
}

TEST_F(PowerPackage, FlipbookPlaysTheFramesThatExistEvenly) {
    std::vector<qint64> shown;
    for (int i = 0; i < 24; ++i) {
        PowerRecord r = record("feuer", (i + 0.5) / 24);
        r.spell_fx = "shot";
        RecordingCanvas c;
        painter.draw_one(c, r, 110);
        ASSERT_EQ(c.of_kind(OpKind::Texture).size(), 1u) << i;
        const DrawOp* op = c.of_kind(OpKind::Texture)[0];
        EXPECT_EQ(op->dst, (Rect{100, 55, 108, 50}));  // caster 108 to target 200
        shown.push_back(op->texture);
    }
    ASSERT_EQ(painter.spell_textures("shot").size(), 12u);
    // Each of the 12 frames shows for exactly two of the 24 steps, in order.
    for (int i = 0; i < 24; i += 2) {
        EXPECT_EQ(shown[i], shown[i + 1]);
        if (i > 0) {
            EXPECT_NE(shown[i], shown[i - 1]);
        }
    }
    // A ground flipbook lands the lower edge of its opaque area on the foot line.
    PowerRecord g = record("feuer", 0.3);
    g.spell_fx = "ground";
    RecordingCanvas gc;
    painter.draw_one(gc, g, 110);
    const DrawOp* op = gc.of_kind(OpKind::Texture)[0];
    EXPECT_NEAR(op->dst.y, 110 - 78 + 78 * (1 - 30.0 / 40), 1e-9);
    // The pixel sheet that loads ends the record without drawing here.
    painter.hooks.pixel_sheet_loads = [](const std::string&) { return true; };
    RecordingCanvas none;
    painter.draw_one(none, g, 110);
    EXPECT_TRUE(none.ops.empty());
    // Effects off, or a family the flipbook does not know: the procedural art.
    painter.hooks.pixel_sheet_loads = nullptr;
    painter.fx = false;
    RecordingCanvas off;
    painter.draw_one(off, g, 110);
    EXPECT_EQ(off.of_kind(OpKind::Texture).size(), 1u);
    EXPECT_EQ(off.of_kind(OpKind::Texture)[0]->texture_w, 6 * 215);
}

}  // namespace
}  // namespace qv::view
