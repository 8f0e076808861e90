// The backdrop on a recording canvas over fixture pictures in a temporary
// package: variants, tiles, decor layouts, the scene table and its fades,
// the layout file's failures, grass, props and a chosen backdrop.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <fstream>

#include "services/cosmetics.h"
#include "view/assets.h"
#include "view/qt_canvas.h"
#include "view/recording_canvas.h"
#include "view/scenery.h"

namespace qv::view {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

void picture(const fs::path& p, int w, int h, QColor c) {
    fs::create_directories(p.parent_path());
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    ASSERT_TRUE(img.save(QString::fromStdString(p.string())));
}

void text(const fs::path& p, const std::string& t) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << t;
}

class SceneryTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("qv-scenery-" + std::to_string(::getpid()));
        fs::remove_all(root);
        picture(root / "assets/bg/bg_japan_2d.png", 100, 50, Qt::darkGreen);
        picture(root / "assets/bg/bg_hafen_nacht.png", 100, 50, Qt::darkBlue);
        picture(root / "assets/bg/bg_boss_halle.png", 100, 50, Qt::darkRed);
        picture(root / "assets/props/laterne.png", 20, 40, Qt::yellow);
        picture(root / "assets/props/fels.png", 30, 20, Qt::gray);
        picture(root / "assets/maps/holz/boden_1.png", 200, 724, Qt::darkYellow);
        picture(root / "assets/maps/holz/wave_2.png", 200, 724, Qt::darkCyan);
        picture(root / "assets/maps/holz/boss.png", 200, 724, Qt::darkMagenta);
        picture(root / "assets/maps/meister/wave_8.png", 200, 724, Qt::black);
        picture(root / "assets/maps/holz/deko_1.png", 10, 20, Qt::green);
        picture(root / "assets/maps/holz/deko_2.png", 10, 10, Qt::blue);
        Assets::set_root(root);
        services::Cosmetics::setup({});
    }
    void TearDown() override {
        Assets::set_root({});
        services::Cosmetics::setup({});
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static json layouts_file() {
        return json{{"leagues",
                     {{"holz",
                       {{"sprites", {{"1", "assets/maps/holz/deko_1.png"}, {"2", "assets/maps/holz/deko_2.png"}}},
                        {"waves", {{"1", {{"layouts", json::array({json::array({json::array({1, 10, 100})}),
                                                                   json::array({json::array({2, 30, 50})})})}}}}}}}}}};
    }
    fs::path root;
};

TEST(SceneryVariants, LeagueAndHonourPickTheWorld) {
    EXPECT_EQ(Scenery::world_variant(0, 1), 5);
    EXPECT_EQ(Scenery::world_variant(3, 0), 3);
    EXPECT_EQ(Scenery::world_variant(2, 2), 4);
    EXPECT_EQ(Scenery::world_variant(7, 3), 6);
    EXPECT_EQ(Scenery::world_colours(4).grass, Color::hex("4f7b67"));
    EXPECT_EQ(Scenery::world_colours(0).sky_top, Color::hex("17252d"));
}

TEST(SceneryVariants, WorldPicturesAreColourAdjustedOnce) {
    QImage img(1, 1, QImage::Format_ARGB32);
    img.setPixelColor(0, 0, QColor::fromRgbF(0.5f, 0.25f, 0.0f, 1.0f));
    const QColor c = Scenery::adjusted_world(img).pixelColor(0, 0);
    const auto step = [](double v) { return 0.5 + (v * 1.22 - 0.5) * 1.04; };
    const double r = step(0.5), g = step(0.25), b = step(0.0), m = (r + g + b) / 3;
    EXPECT_NEAR(c.redF(), m + (r - m) * 0.95, 1.0 / 255);
    EXPECT_NEAR(c.greenF(), m + (g - m) * 0.95, 1.0 / 255);
    EXPECT_NEAR(c.blueF(), std::max(0.0, m + (b - m) * 0.95), 1.0 / 255);
}

TEST_F(SceneryTest, TilesMirrorOddNumbersAndAlternateTheirLayouts) {
    text(root / "data/kulisse_layouts.json", layouts_file().dump());
    Scenery s;
    SceneryLayer layer;
    ASSERT_TRUE(layer.read("assets/maps/holz/boden_1.png", false));
    SceneryFrame f;
    const double w = 200 * (205.0 / 724);
    f.left = -0.5 * w;
    f.right = 2.2 * w;
    RecordingCanvas c;
    const json layouts = s.kulisse_layouts("holz", 1);
    ASSERT_EQ(layouts.size(), 2u);
    s.draw_bg_layer(c, f, layer, 0.0, 205, 1.0, 1.0, 0.0, Color::white(), &layouts, "holz");
    const auto tex = c.of_kind(OpKind::Texture);
    // Tiles -1, 0, 1, 2, each followed by its decor.
    ASSERT_EQ(tex.size(), 8u);
    const int wp = int(std::lround(w));
    const qint64 plain = layer.at(wp, 205, false, Color::white())->cacheKey();
    const qint64 mirror = layer.at(wp, 205, true, Color::white())->cacheKey();
    EXPECT_EQ(tex[0]->texture, mirror);
    // The copies stand on whole pixels (the recording canvas draws 1:1) and
    // meet edge to edge: a copy ending at a fractional pixel left a seam.
    EXPECT_EQ(tex[0]->dst.x, std::round(-w));
    for (size_t i = 0; i + 2 < tex.size(); i += 2) {
        EXPECT_EQ(tex[i]->dst.x + tex[i]->dst.w, tex[i + 2]->dst.x) << i;
        EXPECT_EQ(tex[i + 2]->dst.x, std::round(tex[i + 2]->dst.x)) << i;
    }
    EXPECT_EQ(tex[2]->texture, plain);
    EXPECT_EQ(tex[4]->texture, mirror);
    EXPECT_EQ(tex[6]->texture, plain);
    // Layout of tile n mod 2: tile -1 and 1 show sprite 2, tiles 0 and 2 sprite 1; decor is never mirrored.
    const double k = 205.0 / 724;
    EXPECT_EQ(tex[1]->texture_h, 10);
    EXPECT_EQ(tex[3]->texture_h, 20);
    EXPECT_EQ(tex[5]->texture_h, 10);
    EXPECT_EQ(tex[7]->texture_h, 20);
    // Sprite 1 at x 10, 100 map px high standing on row 584 (no foot key).
    EXPECT_NEAR(tex[3]->dst.x, 10 * k, 1e-9);
    EXPECT_NEAR(tex[3]->dst.y, 136 - 205 + (584 - 100) * k, 1e-9);
    EXPECT_NEAR(tex[3]->dst.w, 50 * k, 1e-9);
}

TEST_F(SceneryTest, SceneTable) {
    Scenery s;
    SceneryFrame f;
    // First scene shows at once; boden before wave.
    f.wave = 1;
    s.sync_wave_scene(f);
    ASSERT_TRUE(s.map_to);
    EXPECT_EQ(s.map_to->path, "assets/maps/holz/boden_1.png");
    EXPECT_EQ(s.map_blend, 1.0);
    EXPECT_FALSE(s.map_from);
    // No boden_2: the finished wave picture; a change cross-fades.
    f.wave = 2;
    s.sync_wave_scene(f);
    EXPECT_EQ(s.map_to->path, "assets/maps/holz/wave_2.png");
    EXPECT_EQ(s.map_from->path, "assets/maps/holz/boden_1.png");
    EXPECT_EQ(s.map_blend, 0.0);
    s.step(0.4, false);
    EXPECT_NEAR(s.map_blend, 0.4, 1e-12);
    // A change during the fade drops the outgoing scene and fades from the current one.
    f.boss_wave = true;
    s.sync_wave_scene(f);
    EXPECT_EQ(s.map_to->path, "assets/maps/holz/boss.png");
    EXPECT_EQ(s.map_from->path, "assets/maps/holz/wave_2.png");
    EXPECT_EQ(s.map_blend, 0.0);
    s.step(1.0, true);
    EXPECT_EQ(s.map_blend, 1.0);
    EXPECT_FALSE(s.map_from);  // released
    // League index 6 uses the master folder; wave 9 without boss.png shows wave 8.
    f.league_index = 6;
    f.wave = 9;
    s.sync_wave_scene(f);
    EXPECT_EQ(s.map_to->path, "assets/maps/meister/wave_8.png");
    // A scene that cannot load leaves the current one, and is not tried again for the key.
    f.league_index = 1;
    f.wave = 3;
    s.sync_wave_scene(f);
    EXPECT_EQ(s.map_to->path, "assets/maps/meister/wave_8.png");
    picture(root / "assets/maps/eisen/wave_3.png", 20, 724, Qt::white);
    Assets::forget();
    s.sync_wave_scene(f);
    EXPECT_EQ(s.map_to->path, "assets/maps/meister/wave_8.png");
}

TEST_F(SceneryTest, LayoutFileFailures) {
    {
        // Missing: nothing found, looked for again on the next use.
        Scenery s;
        EXPECT_TRUE(s.kulisse_layouts("holz", 1).empty());
        EXPECT_FALSE(s.kulisse_textur("holz", 1));
        text(root / "data/kulisse_layouts.json", layouts_file().dump());
        EXPECT_EQ(s.kulisse_layouts("holz", 1).size(), 2u);
        EXPECT_TRUE(s.kulisse_textur("holz", 1));
        EXPECT_FALSE(s.kulisse_textur("holz", 7));
    }
    {
        // Not an object: no decor, and not read again.
        text(root / "data/kulisse_layouts.json", "[1, 2]");
        Scenery s;
        EXPECT_TRUE(s.kulisse_layouts("holz", 1).empty());
        text(root / "data/kulisse_layouts.json", layouts_file().dump());
        EXPECT_TRUE(s.kulisse_layouts("holz", 1).empty());
        EXPECT_FALSE(s.kulisse_textur("holz", 1));
    }
    {
        // Own foot row; malformed entries skipped.
        json d = layouts_file();
        d["foot"] = 600;
        text(root / "data/kulisse_layouts.json", d.dump());
        Scenery s;
        RecordingCanvas c;
        s.draw_kulisse(c, "holz", json::array({json::array({1, 0, 100}), json::array({1, 0}), "x", json::array({9, 0, 5})}),
                       0, 0, 1, Color::white());
        ASSERT_EQ(c.ops.size(), 1u);
        EXPECT_EQ(c.ops[0].dst, (Rect{0, 500, 50, 100}));
    }
}

TEST_F(SceneryTest, WorldPicturesBeyondTheFirstAreReadAtTheirFirstUse) {
    Scenery s;
    s.load();
    const Scenery& seen = s;
    ASSERT_FALSE(seen.world(1).empty()) << "the first picture sets the foot line: read at start";
    EXPECT_TRUE(seen.world(5).empty()) << "present in the package, not read yet";
    const std::size_t at_start = s.layer_bytes();
    // The drawing asks for the picture it shows (the league maps take the
    // stage here, so a direct ask reads it).
    EXPECT_FALSE(s.world(5).empty());
    EXPECT_FALSE(seen.world(5).empty());
    EXPECT_GT(s.layer_bytes(), at_start);
    EXPECT_TRUE(s.world(6).empty()) << "a picture the package lacks stays empty";
}

TEST_F(SceneryTest, GrassPropsAndHall) {
    Scenery s;
    s.load();
    EXPECT_TRUE(s.painted_backdrop_loaded());
    SceneryFrame f;
    f.foot = 109.384;
    const auto grass_blades = [&](int league, double hall) {
        s.halle = hall;
        SceneryFrame g = f;
        g.league_index = league;
        RecordingCanvas c;
        s.draw_grass_strip(c, g, Scenery::world_variant(league, 0));
        return c.of_kind(OpKind::Line).size();
    };
    EXPECT_EQ(grass_blades(0, 0.0), 72u);
    EXPECT_EQ(grass_blades(4, 0.0), 0u);  // variant 4: no grass
    EXPECT_EQ(grass_blades(0, 1.0), 0u);  // under the full hall
    EXPECT_EQ(grass_blades(0, 0.5), 72u);

    // Two props: lantern with its glow and rock, lower edges on the ground line.
    RecordingCanvas props;
    s.draw_feste_requisiten(props, f);
    const auto tex = props.of_kind(OpKind::Texture);
    ASSERT_EQ(tex.size(), 2u);
    EXPECT_EQ(tex[0]->dst, (Rect{66, 76, 30, 60}));
    EXPECT_EQ(tex[1]->dst.bottom(), 136);
    EXPECT_EQ(props.of_kind(OpKind::Disc).size(), 3u);
    // Fewer than two: none.
    fs::remove(root / "assets/props/fels.png");
    Assets::forget();
    Scenery one;
    one.load();
    RecordingCanvas none;
    one.draw_feste_requisiten(none, f);
    EXPECT_TRUE(none.ops.empty());
}

TEST_F(SceneryTest, WorldPictureWithHallWhenNoMapScene) {
    fs::remove_all(root / "assets/maps");
    Assets::forget();
    Scenery s;
    s.load();
    SceneryFrame f;
    f.boss_wave = true;
    s.start(true);
    RecordingCanvas c;
    s.draw(c, f);
    // The world picture fades by the hall's share; the hall is drawn over it.
    bool hall = false;
    for (const DrawOp* op : c.of_kind(OpKind::Texture)) {
        if (op->color.a == 0.8 && op->dst.y == 136 - 205 + 20 * 205.0 / 724) hall = true;
        if (op->dst.y == 136 - 205) {
            EXPECT_EQ(op->color.a, 0.0);
        }
    }
    EXPECT_TRUE(hall);
    s.step(0.4, false);
    EXPECT_NEAR(s.halle, 0.5, 1e-12);
}

TEST_F(SceneryTest, ChosenBackdropWithHallAndNoMapScene) {
    text(root / "data/kosmetik.json", R"({"kulissen": [{"id": "hafen", "bild": "assets/bg/bg_hafen_nacht.png", "modulate": [0.5, 1, 1]}]})");
    fs::create_directories(root / "user");
    services::Cosmetics::setup({root, root / "user", nullptr, nullptr});
    ASSERT_TRUE(services::Cosmetics::select("kulissen", "hafen"));
    Scenery s;
    s.load();
    s.start(true);
    s.halle = 0.5;
    SceneryFrame f;
    RecordingCanvas c;
    s.draw(c, f);
    EXPECT_FALSE(s.map_to);  // map scenes are not consulted
    const auto tex = c.of_kind(OpKind::Texture);
    ASSERT_FALSE(tex.empty());
    // The chosen picture (its tint is in its copy) fading with the hall, then the hall over it.
    EXPECT_EQ(tex[0]->texture_w, int(std::lround(100 * 205.0 / 50)));
    EXPECT_NEAR(tex[0]->color.a, 0.8 * 0.5, 1e-9);
    bool hall = false;
    for (const DrawOp* op : tex) hall = hall || (std::fabs(op->color.a - 0.4) < 1e-9 && op->dst.y > 136 - 205);
    EXPECT_TRUE(hall);
    // The standard look again: the map scene on the next frame.
    ASSERT_TRUE(services::Cosmetics::select("kulissen", "standard"));
    RecordingCanvas next;
    s.draw(next, f);
    ASSERT_TRUE(s.map_to);
    EXPECT_EQ(s.map_to->path, "assets/maps/holz/boden_1.png");
}

}  // namespace
}  // namespace qv::view

namespace qv::view {
namespace {

// The baked package: every league's first wave and boss scene and a world
// picture, at the companion size, to renders/scenery_<name>.png.
TEST(SceneryBaked, PaintsTheLeagueScenesBehindTheFootLine) {
    Assets::set_root(QV_PACKAGE_DIR);
    services::Cosmetics::setup({});
    Scenery s;
    s.load();
    ASSERT_TRUE(s.painted_backdrop_loaded());
    ASSERT_GE(s.props().size(), 2u);
    fs::create_directories(QV_RENDER_DIR);
    for (int league = 0; league < 5; ++league) {
        for (bool boss : {false, true}) {
            Scenery scene;
            scene.load();
            SceneryFrame f;
            f.league_index = league;
            f.region_fraction = league / 5.0;
            f.boss_wave = boss;
            f.wave = boss ? 9 : 1;
            f.foot = 136 - 205 * 94.0 / 724;
            f.scroll = 37;
            QImage img(480, 220, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::magenta);
            {
                QPainter painter(&img);
                QtCanvas canvas(painter);
                canvas.set_transform({{0, 74}, {1, 1}});
                scene.draw(canvas, f);
                canvas.line({0, f.foot}, {480, f.foot}, {1, 1, 1, 0.5}, 1);
            }
            const std::string name = "scenery_" + std::string(Scenery::MAP_LIGEN[league]) + (boss ? "_boss" : "_1");
            img.save(QString::fromStdString((fs::path(QV_RENDER_DIR) / (name + ".png")).string()));
            // The painted scene covers the whole stage (y from -34 on): no background shows.
            int bare = 0;
            for (int y = 40; y < 220; y += 5)
                for (int x = 0; x < 480; x += 5) bare += img.pixelColor(x, y) == QColor(Qt::magenta);
            EXPECT_EQ(bare, 0) << name;
        }
    }
    Assets::set_root({});
}

}  // namespace
}  // namespace qv::view

namespace qv::view {
namespace {

TEST(SceneryLayerCopies, ColourBakedInOriginalDroppedAndReadAgainOnResize) {
    const fs::path root = fs::temp_directory_path() / ("qv-layer-" + std::to_string(::getpid()));
    picture(root / "assets/bg/p.png", 40, 20, QColor(200, 100, 50));
    Assets::set_root(root);
    SceneryLayer l;
    ASSERT_TRUE(l.read("assets/bg/p.png", false));
    const Texture a = l.at(20, 10, false, {0.5, 1, 1, 0.3});
    ASSERT_TRUE(a);
    EXPECT_FALSE(l.picture);  // only the copies stay
    EXPECT_EQ(a->size(), QSize(20, 10));
    EXPECT_NEAR(a->pixelColor(5, 5).red(), 100, 1);
    EXPECT_EQ(l.at(20, 10, false, {0.5, 1, 1, 1.0}), a);  // alpha is not part of the copy
    const Texture m = l.at(20, 10, true, {0.5, 1, 1, 1});
    EXPECT_NE(m, a);
    // A new size reads the file again.
    EXPECT_EQ(l.at(40, 20, false, Color::white())->pixelColor(1, 1), QColor(200, 100, 50));
    fs::remove(root / "assets/bg/p.png");
    Assets::forget();
    EXPECT_FALSE(l.at(10, 5, false, Color::white()));
    Assets::set_root({});
    fs::remove_all(root);
}

}  // namespace
}  // namespace qv::view
