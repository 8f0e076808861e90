// The baked effect art and scenery against the rules the art checks impose:
// spell flipbooks complete with transparency, pixel sheets whose atlases
// match their metadata with the licence notes, comets, painted sheets,
// icons, props cut out and not placeholders, world pictures and map scenes.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace qv::view {

namespace {
// What to check comes mostly from the lists in the baked manifest: manifest_list fetches one by
// name, and each test builds paths from its entries, decodes the pictures with load and compares
// sizes, frame counts or alpha with fixed rules. The expected list sizes are written into the
// tests, so adding or removing art in a counted list means changing the number here as well.
// Nothing is written, and the tests can run in any order.
const fs::path ASSETS = fs::path(QV_PACKAGE_DIR) / "assets";

// Absent and undecodable files stay null through the conversion, so isNull() works on the result.
QImage load(const fs::path& p) { return QImage(QString::fromStdString(p.string())).convertToFormat(QImage::Format_ARGB32); }

json manifest_list(const char* name) {
    std::ifstream in(ASSETS / "manifest.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const json doc = json::parse(s.str(), nullptr, false);
    // An unreadable manifest yields a null value of size 0, which fails the callers' size checks
    // instead of letting their loops pass over nothing.
    return doc.is_object() ? doc["lists"][name] : json();
}
}  // namespace

TEST(BakedEffects, SpellFlipbooksHave24EqualFramesWithTransparency) {
    const json ids = manifest_list("spell_flipbooks");
    ASSERT_EQ(ids.size(), 20u);
    for (const auto& idj : ids) {
        const std::string id = idj;
        // The folder is named after the part of the id before its first underscore: an id
        // "fire_ball" would be looked up under fire/fire_ball.
        const std::string family = id.substr(0, id.find('_'));
        QSize size;
        bool transparent = false, filled = false;
        for (int f = 0; f < 24; ++f) {
            // "frame_00.png" takes 13 bytes with its terminator, so 16 are enough for the
            // two-digit numbers used here.
            char name[16];
            std::snprintf(name, sizeof name, "frame_%02d.png", f);
            const QImage img = load(ASSETS / "vfx/g498" / family / id / name);
            ASSERT_FALSE(img.isNull()) << id << " " << f;
            // The first frame sets the size that the other 23 must match.
            if (f == 0) size = img.size();
            EXPECT_EQ(img.size(), size) << id << " " << f;
            // One frame with a clear top left corner is enough, as the flag carries over from
            // frame to frame.
            transparent = transparent || qAlpha(img.pixel(0, 0)) < 3;
            // The search stops at the first visible pixel, and once one is found later frames
            // aren't scanned at all.
            for (int y = 0; y < img.height() && !filled; y += 2) {
                for (int x = 0; x < img.width() && !filled; x += 2) filled = qAlpha(img.pixel(x, y)) > 0;
            }
        }
        EXPECT_TRUE(transparent && filled) << id;
    }
}

TEST(BakedEffects, PixelSheetAtlasesMatchTheirMetadata) {
    const json ids = manifest_list("pixel_sheets");
    ASSERT_EQ(ids.size(), 34u);
    for (const auto& idj : ids) {
        const std::string id = idj;
        std::ifstream in(ASSETS / "vfx/pixelfx" / (id + ".json"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const json doc = json::parse(s.str(), nullptr, false);
        ASSERT_TRUE(doc.is_object()) << id;
        const json& m = doc["meta"]["pixelfx"];
        const int frames = m["frames"], columns = m["columns"];
        const int w = m["frameSize"][0], h = m["frameSize"][1];
        EXPECT_GT(frames, 1) << id;
        EXPECT_EQ(m["pivot"].size(), 2u) << id;
        const QImage img = load(ASSETS / "vfx/pixelfx" / (id + ".png"));
        EXPECT_EQ(img.width(), columns * w) << id;
        // The number of rows is rounded up, so the last one may be partly filled: 10 frames in 4
        // columns give (10 + 3) / 4 = 3 rows. The division must happen before the multiplication
        // by h.
        EXPECT_EQ(img.height(), (frames + columns - 1) / columns * h) << id;
    }
    EXPECT_TRUE(fs::exists(ASSETS / "vfx/pixelfx/LICENSE"));
    EXPECT_TRUE(fs::exists(ASSETS / "vfx/pixelfx/NOTICE.md"));
}

TEST(BakedEffects, CometsPaintedSheetsBeamsAndIcons) {
    for (const auto& n : manifest_list("comets")) {
        const QImage img = load(ASSETS / "vfx/kometen" / (n.get<std::string>() + ".png"));
        ASSERT_FALSE(img.isNull()) << n;
        // A comet strip has ten frames, so its width must split evenly.
        EXPECT_EQ(img.width() % 10, 0) << n;
    }
    // Checked after the loop, this also rules out an empty list, over which the loop would have
    // tested nothing.
    EXPECT_EQ(manifest_list("comets").size(), 7u);
    EXPECT_EQ(load(ASSETS / "vfx/fire_painted.png").size(), QSize(1290, 124));
    EXPECT_EQ(load(ASSETS / "vfx/ice_painted.png").size(), QSize(1290, 200));
    int beams = 0;
    // Only pictures count; other files in the folder, such as import descriptions, add 0.
    for (const auto& e : fs::directory_iterator(ASSETS / "vfx/beams_hd")) beams += e.path().extension() == ".png";
    EXPECT_EQ(beams, 25);
    for (const char* e : {"fire", "ice", "wind", "comet", "slash"}) {
        EXPECT_FALSE(load(ASSETS / "elements" / (std::string(e) + ".png")).isNull()) << e;
    }
    const QImage atlas = load(ASSETS / "ui/arena_icons_v2.png");
    EXPECT_EQ(atlas.width(), atlas.height());
    // The atlas is cut into four columns and rows, so its side must divide by 4 for cells of whole
    // pixels.
    EXPECT_EQ(atlas.width() % 4, 0);
}

TEST(BakedEffects, PropsAreCutOutAndNoPlaceholders) {
    const json names = manifest_list("props");
    ASSERT_EQ(names.size(), 9u);
    for (const auto& nj : names) {
        const QImage img = load(ASSETS / "props" / (nj.get<std::string>() + ".png"));
        ASSERT_FALSE(img.isNull()) << nj;
        int opaque = 0, visible = 0, magenta = 0;
        for (int y = 0; y < img.height(); y += 2) {
            for (int x = 0; x < img.width(); x += 2) {
                const QRgb p = img.pixel(x, y);
                // Two thresholds are used: nearly solid pixels (alpha 199 and up) measure how much
                // of the frame is filled, while visible ones (above 153) are the base for the
                // colour share.
                opaque += qAlpha(p) > 0.78 * 255;
                if (qAlpha(p) > 0.6 * 255) {
                    ++visible;
                    // Magenta here means red and blue each at least 41 above green, as in (200,
                    // 100, 180).
                    magenta += (qRed(p) - qGreen(p)) > 0.16 * 255 && (qBlue(p) - qGreen(p)) > 0.16 * 255;
                }
            }
        }
        // Each second pixel in both directions was sampled, hence the halved sides. A 200 by 200
        // prop has 10000 samples, of which at most 8000 may be opaque; a picture that still has
        // its background would exceed that.
        EXPECT_LE(double(opaque) / ((img.width() / 2) * (img.height() / 2)), 0.8) << nj;
        EXPECT_LT(double(magenta) / std::max(1, visible), 0.05) << nj;
    }
}

TEST(BakedEffects, WorldPicturesHallAndMapScenes) {
    for (const char* n : {"bg_fern", "bg_japan_2d", "bg_japan_autumn", "bg_japan_temple", "bg_winter_pass",
                          "bg_hafen_nacht", "bg_bambuswald", "bg_vulkanfestung", "bg_kirschburg", "bg_boss_halle"}) {
        const QImage img = load(ASSETS / "bg" / (std::string(n) + ".png"));
        ASSERT_FALSE(img.isNull()) << n;
        EXPECT_EQ(img.height(), 724) << n;
    }
    for (const char* lg : {"holz", "eisen", "silber", "gold", "meister"}) {
        // An absent picture has height 0, so this covers existence too.
        EXPECT_EQ(load(ASSETS / "maps" / lg / "boss.png").height(), 724) << lg;
        for (int w = 1; w <= 8; ++w) {
            EXPECT_TRUE(fs::exists(ASSETS / "maps" / lg / ("boden_" + std::to_string(w) + ".png"))) << lg << w;
        }
    }
}

TEST(BakedEffects, SkinSetsAndPetsOfTheManifest) {
    const json skins = manifest_list("skins");
    ASSERT_GE(skins.size(), 1u);
    for (const auto& entry : skins) {
        // Only the first word of an entry is the sprite's name.
        const std::string sprite = entry.get<std::string>().substr(0, entry.get<std::string>().find(' '));
        // A skin counts only with all five states.
        for (const char* s : {"idle", "walk", "attack", "hit", "die"}) {
            EXPECT_TRUE(fs::exists(ASSETS / "fighters" / (sprite + "_" + s + ".png"))) << sprite << " " << s;
        }
    }
    const json pets = manifest_list("pets");
    ASSERT_GE(pets.size(), 1u);
    for (const auto& entry : pets) {
        // A pet entry is five fields separated by spaces: id, standing strip, its frame count,
        // walking strip, its frame count. The paths are relative to the assets folder.
        std::istringstream fields(entry.get<std::string>());
        std::string id, stand, walk;
        int stand_n = 0, walk_n = 0;
        fields >> id >> stand >> stand_n >> walk >> walk_n;
        const QImage a = load(ASSETS / stand), b = load(ASSETS / walk);
        ASSERT_FALSE(a.isNull()) << id;
        ASSERT_FALSE(b.isNull()) << id;
        // Frames are square, so 4 frames of 64 pixels need a width of 256. If a count can't be
        // read it is 0, and no real picture passes.
        EXPECT_EQ(a.width(), a.height() * stand_n) << id;
        EXPECT_EQ(b.width(), b.height() * walk_n) << id;
    }
}

}  // namespace qv::view
