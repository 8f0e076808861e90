// The effect catalogues: lookups as one table, sheet loading from fixtures
// written here (including the sheets the loader must refuse), frame choice,
// hit-freeze, the beam strips, the shot arc and the icon cut.
#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "view/assets.h"
#include "view/beam_art.h"
#include "view/icon_atlas.h"
#include "view/image_ops.h"
#include "view/pixel_fx_catalog.h"
#include "view/recording_canvas.h"
#include "view/vfx_projektil.h"

namespace fs = std::filesystem;

namespace qv::view {

namespace {

// A private package folder for sheet fixtures; the package root comes back
// when the fixture ends.
class SheetFixture : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side out of each other's files. Tests
    // within one process share this path one after another, which works because TearDown removes
    // the folder each time.
    fs::path dir = fs::temp_directory_path() / ("qv_fx_sheets_" + std::to_string(::getpid()));
    void SetUp() override {
        // The ofstream in write() creates files but no folders, so "t" must exist before the first
        // sheet is written.
        fs::create_directories(dir / PixelFxCatalog::ROOT / "t");
        Assets::set_root(dir);
    }
    void TearDown() override {
        // The asset root is shared by the whole process, so it has to point back at the package
        // before the next test runs. TearDown also runs after a failed ASSERT in the test body.
        Assets::set_root(QV_PACKAGE_DIR);
        // With an error_code the removal reports a failure instead of throwing, so a leftover
        // folder does not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Writes "t/<name>" with the pixelfx object and a picture of w x h whose
    // cell `opaque_cell` has an opaque pixel row at `opaque_row`.
    void write(const std::string& name, const std::string& pixelfx, int w, int h,
               int cell_w = 0, int opaque_cell = -1, int opaque_row = 0, int columns = 1) {
        // The text goes in unquoted and unchecked, which lets a case pass something other than an
        // object. The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test loads it.
        std::ofstream(dir / PixelFxCatalog::json_path("t/" + name))
            << R"({"meta": {"pixelfx": )" << pixelfx << "}}";
        QImage img(w, h, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels. Without the fill, stray opaque ones could shift
        // the measured ground offsets.
        img.fill(Qt::transparent);
        if (opaque_cell >= 0 && cell_w > 0) {
            // Cells count row by row from 0, and cell_w serves as the height too, so marked cells
            // must be square. Cell 5 in 4 columns of 10 starts at (10, 10), and row 8 in it is
            // picture row 18.
            const int x0 = (opaque_cell % columns) * cell_w, y0 = (opaque_cell / columns) * cell_w;
            for (int x = 0; x < cell_w; ++x) img.setPixel(x0 + x, y0 + opaque_row, 0xffff0000);
        }
        img.save(QString::fromStdString((dir / PixelFxCatalog::texture_path("t/" + name)).string()));
    }
};

}  // namespace

TEST(FxCatalogs, LookupTable) {
    struct Case {
        std::string got, want;
    };
    // For "klinge" the number wraps round three entries in both directions: 3 gives the answer of
    // 0, and -1 gives the answer of 2. A plain % would leave -1 negative. An empty string on the
    // right means that no effect is assigned.
    const Case cases[] = {
        {PixelFxCatalog::for_spell(""), ""},
        {PixelFxCatalog::for_spell("beam_nothing"), ""},
        {PixelFxCatalog::for_spell("ground_lava_rift"), "nature/quake"},
        {PixelFxCatalog::for_spell("shoot_fireball"), "fire/fireball"},
        {PixelFxCatalog::for_spell("comet_poison"), "nature/poison-cloud"},
        {PixelFxCatalog::for_projectile("feuer"), ""},
        {PixelFxCatalog::for_projectile("pfeil"), "projectiles/arrow"},
        {PixelFxCatalog::for_projectile("bogen"), "projectiles/arrow"},
        {PixelFxCatalog::melee_for_class("klinge", 0), "melee/sword-slash"},
        {PixelFxCatalog::melee_for_class("klinge", 1), "melee/double-slash"},
        {PixelFxCatalog::melee_for_class("klinge", 2), "melee/dagger-flurry"},
        {PixelFxCatalog::melee_for_class("klinge", 3), "melee/sword-slash"},
        {PixelFxCatalog::melee_for_class("klinge", -1), "melee/dagger-flurry"},
        {PixelFxCatalog::melee_for_class("waechter", 1), "impacts/ground-slam"},
        {PixelFxCatalog::melee_for_class("speer", 2), "melee/spin-slash"},
        {PixelFxCatalog::melee_for_class("bogen", 0), ""},
        {PixelFxCatalog::hit(true), "impacts/crit-hit"},
        {PixelFxCatalog::hit(false), "impacts/hit-spark"},
        {PixelFxCatalog::json_path("fire/meteor"), "assets/vfx/pixelfx/fire/meteor.json"},
        {PixelFxCatalog::texture_path("fire/meteor"), "assets/vfx/pixelfx/fire/meteor.png"},
        {std::string(BeamArt::style("frost", 1)), "water"},
        {std::string(BeamArt::style("nagi", 7)), "nature"},
        {std::string(BeamArt::style("nagi", -3)), "wind"},
        {std::string(BeamArt::style("beam", 0)), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

    const auto ids = PixelFxCatalog::ids();
    // An ASSERT, because front() and back() below need a list that is not empty. The cache test
    // expects the same 34, so a new sheet changes both places.
    ASSERT_EQ(ids.size(), 34u);
    EXPECT_EQ(ids.front(), "impacts/hit-spark");
    EXPECT_EQ(ids.back(), "pickups/coin-spin");
    EXPECT_DOUBLE_EQ(PixelFxCatalog::scale("impacts/crit-hit"), 1.88);
    EXPECT_DOUBLE_EQ(PixelFxCatalog::scale("no/such"), 1.0);
    // The extra parentheses keep the macro from splitting the braced colour at its commas.
    EXPECT_EQ(PixelFxCatalog::modulate("nature/tornado"), (Color{1.45, 1.45, 1.45, 1}));
    // Both ids sit under "spawn/" yet differ, so being grounded belongs to the single id and not
    // to its folder.
    EXPECT_TRUE(PixelFxCatalog::is_grounded("spawn/poof"));
    EXPECT_FALSE(PixelFxCatalog::is_grounded("spawn/coin-drop"));
    // The fallback bottom offset when the sheet holds none.
    EXPECT_DOUBLE_EQ(PixelFxCatalog::ground_bottom_offset("impacts/ground-slam", {}, 0.5), 43);
    EXPECT_DOUBLE_EQ(PixelFxCatalog::ground_bottom_offset("melee/thrust", {}, 0.5), 0);
}

TEST_F(SheetFixture, LoadSheetReadsRatesAndRefusesUnusableSheets) {
    // Four frames in two columns make two rows of 8, hence 16 x 16. The rate is left out here and
    // given as 0 in the next sheet, since the two are treated differently.
    write("nofps", R"({"frameSize": [8, 8], "pivot": [4, 4], "frames": 4, "columns": 2})", 16, 16);
    write("fps0", R"({"frameSize": [8, 8], "pivot": [4, 4], "frames": 4, "columns": 2, "fps": 0,
                      "act": {"hits": [{"freeze": -0.2}]}})", 16, 16);
    const auto nofps = PixelFxCatalog::load_sheet("t/nofps");
    ASSERT_FALSE(nofps.empty());
    EXPECT_DOUBLE_EQ(nofps.fps, 30);
    EXPECT_DOUBLE_EQ(nofps.duration, 4.0 / 30);
    const auto fps0 = PixelFxCatalog::load_sheet("t/fps0");
    ASSERT_FALSE(fps0.empty());
    // A rate of 0 becomes 1, not the 30 used for a missing rate, so the duration never comes from
    // a division by zero.
    EXPECT_DOUBLE_EQ(fps0.fps, 1);
    // The negative freeze of -0.2 is raised to 0; a sheet with no "act" gives 0 as well.
    EXPECT_DOUBLE_EQ(PixelFxCatalog::hit_freeze(fps0), 0.0);
    EXPECT_DOUBLE_EQ(PixelFxCatalog::hit_freeze(nofps), 0.0);

    struct Bad {
        const char* name;
        const char* pixelfx;
        int w, h;
    };
    // The picture has to match the grid. "short" needs 8 / 4 = 2 rows, 16 pixels, but is 8 high;
    // "wide" needs 2 * 8 = 16 pixels across but has 24, so surplus width is refused too.
    const Bad bad[] = {
        {"frames0", R"({"frameSize": [8, 8], "pivot": [4, 4], "frames": 0, "columns": 2})", 16, 16},
        {"frames1", R"({"frameSize": [8, 8], "pivot": [4, 4], "frames": 1})", 8, 8},
        {"noframes", R"({"frameSize": [8, 8], "pivot": [4, 4], "columns": 2})", 16, 16},
        {"short", R"({"frameSize": [8, 8], "pivot": [4, 4], "frames": 8, "columns": 4})", 32, 8},
        {"wide", R"({"frameSize": [8, 8], "pivot": [4, 4], "frames": 4, "columns": 2})", 24, 16},
        {"cols0", R"({"frameSize": [8, 8], "pivot": [4, 4], "frames": 4, "columns": 0})", 16, 16},
        {"side0", R"({"frameSize": [0, 8], "pivot": [4, 4], "frames": 4, "columns": 2})", 16, 16},
        {"pivot1", R"({"frameSize": [8, 8], "pivot": [4], "frames": 4, "columns": 2})", 16, 16},
        {"notobj", R"([1, 2])", 16, 16},
    };
    for (const auto& b : bad) {
        write(b.name, b.pixelfx, b.w, b.h);
        // An empty sheet is how the loader reports a refusal. The name is added to the message
        // because all rows fail on this same line.
        EXPECT_TRUE(PixelFxCatalog::load_sheet(std::string("t/") + b.name).empty()) << b.name;
    }
    EXPECT_TRUE(PixelFxCatalog::load_sheet("t/absent").empty());
    // Written directly, since write() would wrap the text in a well-formed outer object.
    std::ofstream(dir / PixelFxCatalog::json_path("t/broken")) << "{meta";
    EXPECT_TRUE(PixelFxCatalog::load_sheet("t/broken").empty());
}

TEST_F(SheetFixture, FrameRegionAndGroundOffsets) {
    // 12 frames of 10 x 10 in 4 columns (3 rows), pivot y 6; frame 5 has an
    // opaque row at 8, the rest is transparent.
    fs::create_directories(dir / PixelFxCatalog::ROOT / "spawn");
    const std::string meta = R"({"frameSize": [10, 10], "pivot": [5, 6], "frames": 12, "columns": 4, "fps": 30})";
    write("twelve", meta, 40, 30, 10, 5, 8, 4);
    const auto s = PixelFxCatalog::load_sheet("t/twelve");
    ASSERT_FALSE(s.empty());
    EXPECT_DOUBLE_EQ(s.duration, 0.4);
    EXPECT_EQ(PixelFxCatalog::frame_region(s, 0.0), (Rect{0, 0, 10, 10}));
    // Frame 1 starts at progress 1/30 / 0.4 = 1/12. Stepping back by 1e-9 stays just inside frame
    // 0 and clear of rounding at the border.
    EXPECT_EQ(PixelFxCatalog::frame_index(s, 1.0 / 30 / 0.4 - 1e-9), 0);
    // 0.45 * 12 = 5.4 gives frame 5, which is column 1, row 1.
    EXPECT_EQ(PixelFxCatalog::frame_region(s, 0.45), (Rect{10, 10, 10, 10}));  // frame 5
    // 1.0 * 12 = 12 would be one past the end, so it is held at 11: column 3, row 2. Negative
    // progress is held at frame 0 in the same way.
    EXPECT_EQ(PixelFxCatalog::frame_region(s, 1.0), (Rect{30, 20, 10, 10}));  // frame 11
    EXPECT_EQ(PixelFxCatalog::frame_region(s, -3.0), (Rect{0, 0, 10, 10}));
    EXPECT_TRUE(s.ground_bottom_offsets.empty());  // "t/..." is not a grounded id

    // The same picture as a grounded sheet: frame 5 reaches row 9 (lower
    // edge) minus the pivot's 6, the transparent frames give 0.
    std::filesystem::copy_file(dir / PixelFxCatalog::json_path("t/twelve"),
                               dir / PixelFxCatalog::json_path("spawn/poof"));
    // Both files are exact copies, so any difference from the first sheet comes from the id alone.
    std::filesystem::copy_file(dir / PixelFxCatalog::texture_path("t/twelve"),
                               dir / PixelFxCatalog::texture_path("spawn/poof"));
    const auto g = PixelFxCatalog::load_sheet("spawn/poof");
    // One offset per frame; the ASSERT protects the indexing below.
    ASSERT_EQ(g.ground_bottom_offsets.size(), 12u);
    EXPECT_EQ(g.ground_bottom_offsets[5], 3);
    EXPECT_EQ(g.ground_bottom_offsets[0], 0);
    // Progress 0.45 picks frame 5 here just as in frame_region, so offset and picture stay in
    // step.
    EXPECT_DOUBLE_EQ(PixelFxCatalog::ground_bottom_offset("spawn/poof", g, 0.45), 3);
    EXPECT_DOUBLE_EQ(PixelFxCatalog::ground_bottom_offset("spawn/poof", g, 0.0), 0);
}

TEST(FxCatalogs, EveryPackagedSheetLoadsAndTheCacheBrightensOnce) {
    Assets::set_root(QV_PACKAGE_DIR);
    PixelFxCache cache;
    for (const auto& id : PixelFxCatalog::ids()) {
        const auto& s = cache.get(id);
        ASSERT_FALSE(s.empty()) << id;
        // Compares both ways: grounded sheets must carry offsets, and the others must have none.
        EXPECT_EQ(s.ground_bottom_offsets.empty(), !PixelFxCatalog::is_grounded(id)) << id;
    }
    // A brightening sheet keeps only its brightened picture, made once from
    // the decoded one; the others keep theirs as decoded.
    const Color m = PixelFxCatalog::modulate("nature/tornado");
    // With a factor of 1 the brightened and decoded pictures would be equal, and the comparison
    // below would prove nothing.
    ASSERT_NE(m.r, 1.0);
    // The next two checks compare the handles, not the pixels: atlas() and get() must hand out one
    // and the same picture.
    const Texture a = cache.atlas("nature/tornado");
    EXPECT_EQ(a, cache.get("nature/tornado").texture);
    EXPECT_EQ(a, cache.atlas("nature/tornado"));
    // load_sheet goes past the cache and returns the picture unbrightened. One multiplication by
    // 1.45 must reproduce the cached one; a second pass would amount to about 2.1.
    const PixelFxSheet decoded = PixelFxCatalog::load_sheet("nature/tornado");
    EXPECT_EQ(*a, ImageOps::multiplied(*decoded.texture, m.r, m.g, m.b));
    EXPECT_EQ(cache.get("nature/tornado").ground_bottom_offsets, decoded.ground_bottom_offsets);
    EXPECT_EQ(*cache.atlas("melee/thrust"), *PixelFxCatalog::load_sheet("melee/thrust").texture);
    EXPECT_GT(PixelFxCatalog::hit_freeze(cache.get("impacts/ground-slam")), 0.0);
    EXPECT_TRUE(cache.get("").empty());
    // Repeated requests and the empty id above add no entries, so the count stays at one per
    // catalogue id.
    EXPECT_EQ(cache.size(), 34u);
}

TEST(FxCatalogs, ArcLiftAndShotDrawing) {
    // 50 apart: lower clamp 5; 300 apart: upper clamp 14.
    EXPECT_NEAR(VfxProjektil::bahn({0, 100}, {50, 100}, 0.5).y, 95.0, 1e-9);
    // Smaller y is higher on screen: halfway along the lift is complete, so 100 - 14 = 86. At
    // progress 0 the shot still sits on its start point.
    EXPECT_NEAR(VfxProjektil::bahn({0, 100}, {300, 100}, 0.5).y, 86.0, 1e-9);
    EXPECT_NEAR(VfxProjektil::bahn({0, 100}, {300, 100}, 0.0).y, 100.0, 1e-9);
    // Halfway is the top of the arc, where the path runs level, so the direction is purely
    // sideways.
    const Vec2 r = VfxProjektil::richtung({0, 0}, {100, 0}, 0.5);
    EXPECT_NEAR(r.x, 1.0, 1e-9);
    EXPECT_NEAR(r.y, 0.0, 1e-9);
    // Normalising a zero vector would divide by zero, so equal end points need a direction of
    // their own.
    const Vec2 still = VfxProjektil::richtung({5, 5}, {5, 5}, 0.5);  // no length: a unit vector still
    EXPECT_NEAR(still.length(), 1.0, 1e-9);

    FlightRecord orb;
    orb.von = {100, 100};
    orb.nach = {300, 100};
    orb.art = "feuer";
    auto discs = [](const RecordingCanvas& c) { return int(c.of_kind(OpKind::Disc).size()); };
    RecordingCanvas full, light;
    VfxProjektil::draw(full, orb, {1, 0.5, 0.1, 1}, false, 0.6);
    // The flag set to true halves the after-images from 4 to 2 and leaves the three discs at the
    // head alone.
    VfxProjektil::draw(light, orb, {1, 0.5, 0.1, 1}, true, 0.6);
    EXPECT_EQ(discs(full), 4 + 3);   // one per after-image and three at the head
    EXPECT_EQ(discs(light), 2 + 3);
    FlightRecord arrow = orb;
    arrow.art = "pfeil";
    RecordingCanvas a;
    VfxProjektil::draw(a, arrow, {1, 0.88, 0.55, 1}, false, 0.6);
    EXPECT_EQ(a.of_kind(OpKind::Polygon).size(), 1u);  // the tip
    EXPECT_EQ(discs(a), 1);  // the glow only
}

TEST(FxCatalogs, BeamStripsGrowAndTheTornadoTravels) {
    // The start and target are 200 apart, 136 is the ground height, and 200 x 40 is the picture
    // size, passed in so that no file is needed.
    const auto mid = BeamArt::place("ice", "frost", 0.5, {100, 80}, {300, 80}, 136, 200, 40);
    EXPECT_DOUBLE_EQ(mid.rect.w, 200);           // full reach between 0.4 and 0.72
    EXPECT_DOUBLE_EQ(mid.rect.h, 30);            // min(30, 200 * 40 / 200)
    EXPECT_DOUBLE_EQ(mid.rect.bottom(), 137);    // frost lies on the ground
    EXPECT_DOUBLE_EQ(mid.alpha, 1.0);
    const auto left = BeamArt::place("wind", "nagi", 0.5, {300, 80}, {100, 80}, 136, 200, 20);
    // The shot runs from 300 to 100, so the full 200 wide strip has its left edge at the target,
    // and the width stays positive.
    EXPECT_DOUBLE_EQ(left.rect.x, 100);          // grows to the left
    // Unlike frost, the wind strip is centred on the flight height of 80 instead of resting on the
    // ground.
    EXPECT_DOUBLE_EQ(left.rect.y + left.rect.h / 2, 80);
    // The tornado does not stretch from the start point: at progress 0 it stands around x = 100,
    // still fully transparent.
    const auto tw = BeamArt::place("tornado", "nagi", 0.0, {100, 80}, {300, 80}, 136, 200, 20);
    EXPECT_DOUBLE_EQ(tw.rect.x, 100 - 19.5);
    EXPECT_DOUBLE_EQ(tw.alpha, 0.0);
    EXPECT_EQ(BeamArt::place("ice", "frost", 1.0, {}, {}, 0, 1, 1).frame, 4);

    // draw() needs the packaged pictures, so the root is set here and does not depend on which
    // test ran before.
    Assets::set_root(QV_PACKAGE_DIR);
    RecordingCanvas c;
    EXPECT_TRUE(BeamArt::draw(c, "frost", 0, 0.5, {100, 80}, {300, 80}, 136));
    // "beam" has no style in the lookup table, and draw() reports that by returning false.
    EXPECT_FALSE(BeamArt::draw(c, "beam", 0, 0.5, {100, 80}, {300, 80}, 136));
}

TEST(FxCatalogs, IconsAreCutFromTheAtlas) {
    Assets::set_root(QV_PACKAGE_DIR);
    // Drops icons kept from earlier tests, so the cut below is made from the atlas of this root.
    IconAtlas::forget();
    const Texture atlas = Assets::load(std::string(IconAtlas::PATH));
    ASSERT_TRUE(atlas);
    const int w = atlas->width() / 4;
    const Texture guard = IconAtlas::icon("guard");  // cell 5: column 1, row 1
    ASSERT_TRUE(guard);
    EXPECT_EQ(guard->size(), QSize(w, atlas->height() / 4));
    // One cell right and one down from the same spot in the icon. Using w for both axes relies on
    // square cells.
    EXPECT_EQ(guard->pixel(w / 2, w / 2), atlas->pixel(w + w / 2, w + w / 2));
    // A second request returns the icon already cut, not a new copy.
    EXPECT_EQ(IconAtlas::icon("guard"), guard);
    EXPECT_FALSE(IconAtlas::icon("comet"));
    // Cells are numbered from 0 row by row in a 4 x 4 grid, so the last one is 3 * 4 + 3 = 15.
    EXPECT_EQ(IconAtlas::cell("settings"), 15);
}

// A call before the asset folder is known finds nothing, and a later call
// with the folder set still cuts the sheet: the miss is not kept.
TEST(FxCatalogs, AnIconAskedBeforeTheAssetFolderIsSetIsFoundLater) {
    Assets::set_root("");
    // Without this, a "guard" icon kept from an earlier test could answer the next call, and the
    // expected miss would not happen.
    IconAtlas::forget();
    EXPECT_FALSE(IconAtlas::icon("guard"));
    // No forget() in between on purpose: if the miss had been stored, the next lookup would fail.
    Assets::set_root(QV_PACKAGE_DIR);
    EXPECT_TRUE(IconAtlas::icon("guard"));
}

}  // namespace qv::view
