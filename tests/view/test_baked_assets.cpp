// The baked tree against the rules the game's art checks impose: foot line,
// walk strips that move, figure and id coverage, boss extents, masks; and a
// second bake that writes the same bytes.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "view/fighter.h"
#include "view/image_ops.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace qv::view {

namespace {
// Checks run against files already baked on disk: load decodes a picture, the tests measure its
// pixels, and read_json supplies the manifest, the import descriptions and the game data. hero_ids
// and foe_ids turn the data under QV_SOURCE_DIR into the sprite names that must have strips, so a
// new hero or foe widens the checks without an edit here. Tests are independent of each other and
// leave ASSETS unwritten; the one that bakes does so into a temporary folder. Many loops gather
// offenders in a list and expect it empty, so one run names them together.
const fs::path ASSETS = fs::path(QV_PACKAGE_DIR) / "assets";

// Parsing runs with exceptions off, so an absent or malformed file comes back as a discarded value
// rather than a throw. is_object() is false for that value, which is why tests assert it before
// indexing.
json read_json(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return json::parse(s.str(), nullptr, false);
}

// A file that is absent or won't decode gives a null image, and the conversion keeps it null, so
// callers can still test isNull(). ARGB32 is not premultiplied, so colours read from
// half-transparent pixels are not darkened by their alpha.
QImage load(const fs::path& p) { return QImage(QString::fromStdString(p.string())).convertToFormat(QImage::Format_ARGB32); }

// Scaled to 0..1, so thresholds below are fractions of full opacity. x and y must lie inside the
// image.
double alpha(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)) / 255.0; }

std::vector<std::string> hero_ids() {
    std::vector<std::string> ids;
    std::vector<fs::path> files{fs::path(QV_SOURCE_DIR) / "data/heroes.json"};
    // Add-on heroes count like the base ones: each entry of the dlc folder is read as a document
    // with its own heroes array. Directory order is unspecified, so callers must not rely on the
    // order of the ids.
    for (const auto& e : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "data/dlc")) files.push_back(e.path());
    for (const auto& f : files) {
        const json doc = read_json(f);
        for (const auto& h : doc["heroes"]) ids.push_back(h["id"]);
    }
    return ids;
}

// The set folds together sprites that several archetypes or leagues share. "foe" is put in by
// hand, so its strips are required whether or not the data names it.
std::set<std::string> foe_ids() {
    std::set<std::string> ids{"foe"};
    const json l = read_json(fs::path(QV_SOURCE_DIR) / "data/leagues.json");
    EXPECT_TRUE(l.is_object());
    for (const auto& a : l["foe_archetypes"]) {
        // An archetype may carry a single sprite, a list of them, both or neither; both keys are
        // optional and both are gathered.
        if (a.contains("sprite")) ids.insert(a["sprite"].get<std::string>());
        if (a.contains("sprites")) {
            for (const auto& s : a["sprites"]) ids.insert(s.get<std::string>());
        }
    }
    for (const auto& lg : l["leagues"]) ids.insert(lg["boss_sprite"].get<std::string>());
    ids.erase("");
    return ids;
}
}  // namespace

TEST(BakedAssets, EveryFighterStandsOnTheFootLine) {
    int counted = 0;
    std::vector<std::string> off;
    for (const auto& e : fs::directory_iterator(ASSETS / "fighters")) {
        // The folder also holds .import descriptions, which are not pictures.
        if (e.path().extension() != ".png") continue;
        const QImage img = load(e.path());
        ASSERT_FALSE(img.isNull()) << e.path();
        ++counted;
        int foot = -1;
        // Rows are scanned from the bottom up, and the first one with a visible pixel ends both
        // loops through foot. The scan spans the whole strip, so the lowest point of any frame
        // decides. Only each third column is sampled.
        for (int y = img.height() - 1; y >= 0 && foot < 0; --y) {
            for (int x = 0; x < img.width(); x += 3) {
                if (alpha(img, x, y) > 0.1) {
                    foot = y;
                    break;
                }
            }
        }
        // A strip with nothing visible leaves foot at -1 and stops here.
        ASSERT_GE(foot, 0) << e.path();
        // The row is rescaled to a 256-pixel frame so that strips of different heights share one
        // rule. In a 512-pixel strip a foot at 480 gives 480 * 256 / 512 = 240, exactly on the
        // line; the tolerance of 8 then means 16 of its own rows, 464 to 496.
        const double row = foot * 256.0 / img.height();
        if (std::abs(row - 240) > 8) off.push_back(e.path().filename().string() + " at " + std::to_string(foot));
    }
    // Without this an empty folder would pass, as the loop would have nothing to object to.
    EXPECT_GE(counted, 1);
    EXPECT_TRUE(off.empty()) << ::testing::PrintToString(off);
}

TEST(BakedAssets, WalkStripsMove) {
    std::vector<std::string> stiff;
    int checked = 0;
    for (const auto& e : fs::directory_iterator(ASSETS / "fighters")) {
        const std::string name = e.path().filename().string();
        // "_walk.png" is nine characters long. The length test must come first, because size() - 9
        // would wrap around for a shorter name.
        if (name.size() < 9 || name.substr(name.size() - 9) != "_walk.png") continue;
        const QImage img = load(e.path());
        // Frames are square and lie side by side, so the height is the frame side and the width
        // divided by it the number of frames.
        const int K = img.height(), N = img.width() / K;
        if (N < 2) continue;
        ++checked;
        double movement = 0;
        // Frame 0 is compared with its neighbour and with the frame halfway through, and the
        // larger difference counts. A slow walk may barely change from one frame to the next yet
        // differ clearly half a cycle later. With 8 frames these are frames 1 and 4; with 2 frames
        // both are frame 1.
        for (int other : {1, N / 2}) {
            int counted = 0, differ = 0;
            for (int y = 0; y < K; y += 2) {
                for (int x = 0; x < K; x += 2) {
                    const double a0 = alpha(img, x, y), a1 = alpha(img, other * K + x, y);
                    // Only pixels visible in at least one of the two frames count, so a wide empty
                    // margin can't dilute the share.
                    if (a0 > 0.1 || a1 > 0.1) {
                        ++counted;
                        // The comparison adds 0 or 1. Only alpha is compared, so a change of
                        // colour inside an unchanged outline is not movement.
                        differ += std::abs(a0 - a1) > 0.35;
                    }
                }
            }
            movement = std::max(movement, double(differ) / std::max(1, counted));
        }
        // At least 4 percent of the counted pixels must change: of 2000, 80 are enough (0.04) and
        // 79 are not (0.0395).
        if (movement < 0.04) stiff.push_back(name);
    }
    EXPECT_GT(checked, 20);
    EXPECT_TRUE(stiff.empty()) << ::testing::PrintToString(stiff);
}

TEST(BakedAssets, FiguresAndIdsHaveTheirStrips) {
    int figures = 0;
    std::vector<std::string> missing;
    for (const auto& e : fs::directory_iterator(ASSETS / "fighters")) {
        const std::string name = e.path().filename().string();
        if (name.size() < 9 || name.substr(name.size() - 9) != "_idle.png") continue;
        const std::string id = name.substr(0, name.size() - 9);
        // "foe" is left out here but still checked below, since foe_ids() contains it. Names with
        // a capital letter are skipped as well.
        if (id == "foe" || id == "npc" || std::any_of(id.begin(), id.end(), ::isupper)) continue;
        ++figures;
        // This pass starts from the idle strips on disk and asks for less: a figure that no data
        // file names needs no die strip.
        for (const char* s : {"walk", "attack"}) {
            if (!fs::exists(ASSETS / "fighters" / (id + "_" + s + ".png"))) missing.push_back(id + "_" + s);
        }
    }
    EXPECT_GE(figures, 20);
    const auto heroes = hero_ids();
    EXPECT_GT(heroes.size(), 1u);
    std::vector<std::string> ids(heroes.begin(), heroes.end());
    for (const auto& f : foe_ids()) ids.push_back(f);
    // This pass starts from the data instead, so it also catches an id with no strip at all, which
    // the folder scan could not see. An id found by both passes may appear twice in missing.
    for (const auto& id : ids) {
        for (const char* s : {"idle", "walk", "attack", "die"}) {
            if (!fs::exists(ASSETS / "fighters" / (id + "_" + s + ".png"))) missing.push_back(id + "_" + s);
        }
    }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

TEST(BakedAssets, HeroStripsHaveSquareFramesAndBossesTheirExtents) {
    for (const auto& id : hero_ids()) {
        const QImage img = load(ASSETS / "fighters" / (id + "_idle.png"));
        // This also catches an absent strip: a null image has height 0, while its width of 0 would
        // satisfy the next check.
        EXPECT_EQ(img.height(), 256) << id;
        EXPECT_EQ(img.width() % 256, 0) << id;
    }
    // The extents kept in Fighter are compared with the art, so redrawing a boss means updating
    // the tables too. Each sprite in OBEN_JE needs an entry in RECHTS_JE, because at() throws for
    // an unknown key.
    for (const auto& [sprite, top] : Fighter::OBEN_JE) {
        const QImage img = load(ASSETS / "fighters" / (sprite + "_idle.png"));
        ASSERT_EQ(img.height(), 512) << sprite;
        const auto box = ImageOps::opaque_bounds(img, QRect(0, 0, 512, 512));
        ASSERT_TRUE(box) << sprite;
        // Extents are fractions of the frame side, and the tolerance is three pixels of 512. A
        // topmost row of 64 corresponds to 0.125.
        EXPECT_NEAR(box->top() / 512.0, top, 3.0 / 512) << sprite;
        // The right extent is measured from the frame's centre. QRect::right() is the last column
        // inside the box, hence the + 1 to reach its edge: a last column of 447 gives (448 - 256)
        // / 512 = 0.375.
        EXPECT_NEAR((box->right() + 1 - 256) / 512.0, Fighter::RECHTS_JE.at(sprite), 3.0 / 512) << sprite;
    }
}

TEST(BakedAssets, HeroesNamedForAColourWearIt) {
    // The mean of the strongly coloured pixels of the first idle frame.
    const auto mean = [](const QImage& strip) {
        double r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < std::min(256, strip.width()); ++x) {
                const QColor c = strip.pixelColor(x, y);
                // Soft edges and greys are left out; steel, shadow and outline would otherwise
                // pull the mean towards neutral and hide the colour.
                if (c.alphaF() < 0.9 || c.hsvSaturationF() < 0.3) continue;
                r += c.redF();
                g += c.greenF();
                b += c.blueF();
                ++n;
            }
        // With no pixel counted the colour is invalid, which the isValid() assertions catch. A
        // null image ends here too, as its loops never run.
        return n ? QColor::fromRgbF(float(r / n), float(g / n), float(b / n)) : QColor();
    };
    const QColor azure = mean(load(ASSETS / "fighters" / "azure_knight_idle.png"));
    ASSERT_TRUE(azure.isValid());
    EXPECT_GT(azure.blueF(), azure.redF() + 0.15) << azure.name().toStdString();
    const QColor crimson = mean(load(ASSETS / "fighters" / "crimson_ronin_idle.png"));
    ASSERT_TRUE(crimson.isValid());
    EXPECT_GT(crimson.redF(), crimson.blueF()) << crimson.name().toStdString();
    // The wardrobe's skins wear what their names say: "Crimson Armour" red,
    // "Blossom Wraith" pink, "Black Plate" far darker than the blue knight.
    const QColor kurenai = mean(load(ASSETS / "fighters" / "skin_kurenai_ronin_idle.png"));
    ASSERT_TRUE(kurenai.isValid());
    EXPECT_GT(kurenai.redF(), kurenai.greenF() + 0.25) << kurenai.name().toStdString();
    EXPECT_GT(kurenai.redF(), kurenai.blueF() + 0.2) << kurenai.name().toStdString();
    const QColor sakura = mean(load(ASSETS / "fighters" / "skin_sakura_ghost_idle.png"));
    ASSERT_TRUE(sakura.isValid());
    EXPECT_GT(sakura.redF(), sakura.greenF() + 0.1) << sakura.name().toStdString();
    EXPECT_GT(sakura.blueF(), sakura.greenF()) << sakura.name().toStdString();
    // Brightness over every opaque pixel of the first frame.
    const auto value = [](const QImage& strip) {
        double v = 0;
        int n = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < std::min(256, strip.width()); ++x) {
                const QColor c = strip.pixelColor(x, y);
                // There is no saturation filter here, unlike in mean: black plate is barely
                // saturated, and the pixels that matter would drop out.
                if (c.alphaF() < 0.9) continue;
                v += c.valueF();
                ++n;
            }
        // An empty result counts as full brightness, so an absent dark skin fails the comparison
        // below instead of passing as black. The azure strip was already asserted valid above.
        return n ? v / n : 1.0;
    };
    const double kuro = value(load(ASSETS / "fighters" / "skin_kuro_knight_idle.png"));
    const double blue = value(load(ASSETS / "fighters" / "azure_knight_idle.png"));
    EXPECT_LT(kuro, blue - 0.15) << kuro << " against " << blue;
}

TEST(BakedAssets, EveryMenuIconOfTheAtlasHasAMarkOfItsOwn) {
    const QImage sheet = load(ASSETS / "ui" / "arena_icons_v2.png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(sheet.isNull());
    // The sheet is a grid of four by four cells, numbered row by row from 0.
    const int cw = sheet.width() / 4, ch = sheet.height() / 4;
    // The shape of a cell without its colour: where it is opaque and bright.
    const auto mask = [&](int n) {
        QImage m(cw, ch, QImage::Format_Grayscale8);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                // Cell 7, for example, is column 7 % 4 = 3 in row 7 / 4 = 1.
                const QColor c = sheet.pixelColor((n % 4) * cw + x, (n / 4) * ch + y);
                // Reducing each pixel to black or white means that two icons with the same bright
                // shape in different tints still count as equal.
                m.setPixel(x, y, c.alpha() > 128 && c.valueF() > 0.6 ? 0xffffffff : 0xff000000);
            }
        return m;
    };
    // "heroes" (7) to "settings" (15) are the windows' icons.
    for (int a = 7; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b) EXPECT_NE(mask(a), mask(b)) << a << " and " << b;
}

TEST(BakedAssets, EffectMasks) {
    for (const char* m : {"fx_flare", "fx_trail", "fx_streak", "fx_smear", "fx_flame_bolt"}) {
        const QImage img = load(ASSETS / "vfx" / (std::string(m) + ".png"));
        EXPECT_FALSE(img.isNull()) << m;
    }
    const QImage bolt = load(ASSETS / "vfx/fx_flame_bolt.png");
    // Twelve square frames in one row.
    EXPECT_EQ(bolt.width(), bolt.height() * 12);
}

// A second bake writes the same bytes. Baking again over an earlier bake
// deletes what its manifest listed and the bake no longer makes (with the
// description), keeps files the manifest never listed, and never follows a
// listed path out of the folder.
TEST(BakedAssets, ASecondBakeWritesTheSameBytesAndDeletesOnlyWhatItsManifestListed) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path base = fs::temp_directory_path() / ("qv_bake_again_" + std::to_string(::getpid()));
    const fs::path again = base / "assets";
    std::error_code ec;
    fs::remove_all(base, ec);
    // The offscreen platform lets the baker run without a display, and leak detection is off
    // because a leak report would turn the exit status nonzero. The paths are quoted for the shell
    // in case they contain spaces.
    const std::string cmd = std::string("QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 '") + QV_BAKE_EXE +
                            "' --data '" + QV_SOURCE_DIR + "/data' --out '" + again.string() + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const json first = read_json(ASSETS / "manifest.json");
    // Not const, because entries are added to it below to pose as an earlier bake's manifest.
    json second = read_json(again / "manifest.json");
    ASSERT_TRUE(first.is_object());
    EXPECT_GT(first["files"].size(), 200u);
    // The manifests map each path to its file's hash, so equal maps mean the same set of files
    // with the same recorded contents.
    EXPECT_EQ(first["files"], second["files"]);

    auto put = [](const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    };
    // Five files are planted: a retired strip with its description, the sole file of an old
    // folder, a note the manifest won't list, and a file beside the output folder.
    put(again / "fighters/retired_idle.png");
    put(again / "fighters/retired_idle.png.import");
    put(again / "old_sheets/gone.png");
    put(again / "notes.txt");
    put(base / "outside.txt");
    // The hash "0" is a dummy. The planted strips must go because they are listed, whatever hash
    // stands there.
    second["files"]["fighters/retired_idle.png"] = "0";
    second["files"]["old_sheets/gone.png"] = "0";
    // Relative to the output folder this path leads to base/outside.txt, which must survive
    // although it is listed.
    second["files"]["../outside.txt"] = "0";
    // The temporary stream is closed at the end of this statement, so the edited manifest is on
    // disk before the baker starts again.
    std::ofstream(again / "manifest.json") << second.dump(1);
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_FALSE(fs::exists(again / "fighters/retired_idle.png"));
    EXPECT_FALSE(fs::exists(again / "fighters/retired_idle.png.import"));
    // The folder itself must go once its last file is deleted.
    EXPECT_FALSE(fs::exists(again / "old_sheets"));
    EXPECT_TRUE(fs::exists(again / "notes.txt"));
    EXPECT_TRUE(fs::exists(base / "outside.txt"));
    EXPECT_TRUE(fs::exists(again / "fighters/foe_idle.png"));
    // The rewritten manifest has dropped the added entries and again equals the packaged one.
    EXPECT_EQ(read_json(again / "manifest.json")["files"], first["files"]);
    fs::remove_all(base, ec);
}

}  // namespace qv::view

namespace qv::view {
namespace {

// Every baked file has its import description beside it, naming the step
// that made it and the file's hash as the manifest lists it; the manifest
// lists no description itself.
TEST(BakedAssets, EveryBakedFileHasItsImportDescription) {
    const json manifest = read_json(ASSETS / "manifest.json");
    ASSERT_TRUE(manifest.is_object());
    int checked = 0;
    for (const auto& [rel, hash] : manifest["files"].items()) {
        EXPECT_FALSE(rel.ends_with(".import")) << rel;
        const json description = read_json(ASSETS / (rel + ".import"));
        ASSERT_TRUE(description.is_object()) << rel;
        // value() with a default turns an absent key into an empty string, so a gap shows up as a
        // failed expectation with the file's name rather than an exception.
        EXPECT_EQ(description.value("sha256", std::string()), hash.get<std::string>()) << rel;
        EXPECT_FALSE(description.value("generator", std::string()).empty()) << rel;
        // Only the key has to be there; a seed of 0 is as good as any other.
        EXPECT_TRUE(description.contains("seed")) << rel;
        ++checked;
    }
    EXPECT_GT(checked, 200);
    EXPECT_EQ(read_json(ASSETS / "fighters/foe_idle.png.import").value("generator", std::string()), "figures");
}

// Every strip at each frame side the window draws it at below its own,
// decoding to the pixels the program gets by scaling the whole strip.
TEST(BakedAssets, SizedStripsAreTheirStripScaled) {
    // Premultiplying turns each fully transparent pixel into zero, so colour hidden behind alpha 0
    // can't make two equal-looking strips differ.
    const auto premultiplied = [](const fs::path& p) {
        return QImage(QString::fromStdString(p.string())).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    int strips = 0, sized = 0;
    std::vector<std::string> wrong;
    for (const auto& e : fs::directory_iterator(ASSETS / "fighters")) {
        if (e.path().extension() != ".png") continue;
        const std::string rel = "fighters/" + e.path().filename().string();
        const QImage whole = premultiplied(e.path());
        ASSERT_FALSE(whole.isNull()) << rel;
        ++strips;
        for (int side : Fighter::BAKED_SIDES) {
            const fs::path file = ASSETS / Fighter::sized_strip_path(rel, side);
            // Only real reductions are baked. For a strip 256 high, a side of 256 or more must
            // have no file, while a side of 128 must have one.
            if (side >= whole.height()) {
                EXPECT_FALSE(fs::exists(file)) << file;
                continue;
            }
            ++sized;
            // The comparison is exact, so any change to how Fighter::scaled_strip scales calls for
            // a new bake. An absent file decodes to a null image and lands in the list too.
            if (premultiplied(file) != Fighter::scaled_strip(whole, side)) wrong.push_back(file.filename().string());
        }
    }
    EXPECT_GE(strips, 100);
    // On average each strip needs five reduced sizes; 100 strips call for 500 files.
    EXPECT_GE(sized, strips * 5);
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

// The animation capture's test foe: four strips, only figures in the fighter folder.
TEST(BakedAssets, TheTestFoeHasFourStripsAndTheFighterFolderHoldsFiguresOnly) {
    for (const char* state : {"idle", "walk", "attack", "die"})
        EXPECT_TRUE(fs::is_regular_file(ASSETS / "fighters" / (std::string("foe_ki_quor_test_") + state + ".png"))) << state;
    const json pets = read_json(ASSETS / "manifest.json")["lists"]["pets"];
    ASSERT_FALSE(pets.empty());
    for (const auto& e : fs::directory_iterator(ASSETS / "fighters")) {
        const std::string name = e.path().filename().string();
        for (const auto& p : pets) {
            // An entry's first word is the pet's id; the fields after the space are not needed
            // here.
            const std::string pet = p.get<std::string>().substr(0, p.get<std::string>().find(' '));
            // The character after the id matters: a pet "cat" forbids "cat.png" and "cat_walk.png"
            // but not a figure called "cat_knight_idle.png".
            EXPECT_FALSE(name.starts_with(pet + ".") || name.starts_with(pet + "_walk.")) << name;
        }
    }
}

}  // namespace
}  // namespace qv::view
