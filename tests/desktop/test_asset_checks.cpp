// The art and effect-catalogue checks on fixture trees of pictures the tests
// paint, and on the program's own package.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <fstream>
#include <sstream>

#include "app/asset_checks.h"
#include "platform/folder_data_source.h"
#include "services/cosmetics.h"
#include "sim/host.h"
#include "sim/sim_api.h"
#include "view/assets.h"
#include "view/fighter.h"
#include "view/pixel_fx_catalog.h"
#include "view/spell_vfx_catalog.h"
#include "view/scenery.h"
#include "../services/temp_dir.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// A final line break adds no empty entry, and empty text gives an empty vector, so a test can
// compare the result with the exact list of printed lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A live game over the source tree's data, for the context.
struct Game {
    // Declared in the order of use: env is built from data, log and clock, and sim from env.
    // Moving sim up would hand it an env that is not built yet.
    sim::FakeClock clock;
    sim::NullLogSink log;
    platform::FolderDataSource data{fs::path(QV_SOURCE_DIR)};
    sim::SimEnv env{data, log, clock};
    sim::SimAPI sim{env, sim::SimOptions{}};
    Game() { sim.start(); }
};

// A package of pictures painted here; the view's lookups read it while it lives.
struct Tree {
    // The context is built from the game, both streams and the folder, so they stand before it.
    // The folder comes first and is therefore destroyed last, after everything that was built on
    // it.
    test::TempDir dir;
    Game game;
    std::ostringstream out, err;
    tools::ToolContext c{game.sim, out, err, dir.path(), {}};

    // The picture folders are made up front because QImage::save creates none. The view's lookups
    // are static, so a second Tree takes them over from the first: finish the checks on one tree
    // before making the next. Dropping the caches keeps pictures of an earlier tree from answering
    // for this one.
    Tree() {
        fs::create_directories(dir.path() / "assets" / "fighters");
        fs::create_directories(dir.path() / "assets" / "props");
        fs::create_directories(dir.path() / "data");
        view::Assets::set_root(dir.path());
        view::Fighter::forget_caches();
        services::Cosmetics::setup({dir.path(), {}, {}, {}});
    }
    // Runs before the members are destroyed, so the static lookups are turned away from the folder
    // while it still exists.
    ~Tree() {
        view::Assets::set_root({});
        view::Fighter::forget_caches();
        services::Cosmetics::setup({});
    }
    // Fills in just the root and the source flag. Heroes, foe archetypes and leagues keep their
    // defaults until a test sets the ones its check reads.
    ArtSetup setup(bool from_source = true) const {
        ArtSetup s;
        s.root = dir.path();
        s.from_source = from_source;
        return s;
    }
    // A strip of square frames of `side` px; frame i holds an opaque box
    // whose lowest row is `foot` and which stands `shift` px further right.
    void strip(const std::string& name, int frames, int side = 64, int foot = 59, int shift = 6) const {
        // With the defaults the box covers rows 16 to 59 and, in frame i, columns 16 + 6i to 31 +
        // 6i of its 64 px cell. Keep the last frame inside its cell: six frames end at column 61,
        // and four frames with shift 9 at column 58. A wider shift would spill into the next
        // frame.
        QImage img(side * frames, side, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter g(&img);
        for (int i = 0; i < frames; ++i)
            g.fillRect(i * side + side / 4 + i * shift, side / 4, side / 4, foot - side / 4 + 1, Qt::black);
        // The painter is closed before the picture is saved, so that the drawing is finished when
        // the pixels are read.
        g.end();
        img.save(QString::fromStdString((dir.path() / "assets" / "fighters" / name).string()));
    }
    // A figure with the four strips.
    void figure(const std::string& id) const {
        // There is no "hit" strip among the four; a test that wants one paints it itself.
        for (const char* state : {"idle", "walk", "attack", "die"}) strip(id + "_" + state + ".png", 4);
    }
    // A 200 x 200 prop: the share of rows that are opaque from the top, the
    // first `pink_rows` of them magenta.
    void prop(std::string_view name, double opaque, int pink_rows = 0) const {
        // 200 rows make one row half a percent of the picture: 0.5 fills 100 rows and 0.81 fills
        // 162. Adding 0.5 before the cast rounds to the nearest row, so a product just below a
        // whole number does not lose one. Pink rows count from the top and lie within the opaque
        // part.
        QImage img(200, 200, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        const int rows = static_cast<int>(opaque * 200 + 0.5);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 200; ++x) img.setPixel(x, y, y < pink_rows ? qRgba(230, 20, 230, 255) : qRgba(90, 120, 60, 255));
        img.save(QString::fromStdString((dir.path() / "assets" / "props" / (std::string(name) + ".png")).string()));
    }
    // An output stream makes no folders, so the parents are created first. Binary mode keeps the
    // bytes as given, which the WAV files need, and the temporary stream closes at the end of the
    // statement, so the next check reads a complete file.
    void file(const fs::path& rel, const std::string& text) const {
        fs::create_directories((dir.path() / rel).parent_path());
        std::ofstream(dir.path() / rel, std::ios::binary) << text;
    }
    std::vector<std::string> lines() const { return lines_of(out.str()); }
};

// The edges of the rule: rows 232 and 248 are exactly 8 away from 240 and pass, while 231 is 9
// away and is named. The 512 px sheet shows that the row is scaled to 256 first: 480 * 256 / 512 =
// 240.
TEST(ArtChecks, FootLineWithinEightRowsOfAFrameOf256) {
    Tree t;
    t.strip("a_idle.png", 1, 256, 232);
    t.strip("b_idle.png", 1, 256, 248);
    t.strip("c_idle.png", 1, 256, 231);
    t.strip("boss_idle.png", 1, 512, 480);
    t.file("assets/fighters/a_idle.png.import", "{}");  // the same sheet, counted once
    QImage empty(256, 256, QImage::Format_ARGB32);  // nothing drawn: not judged
    empty.fill(Qt::transparent);
    empty.save(QString::fromStdString((t.dir.path() / "assets" / "fighters" / "empty_idle.png").string()));
    _check_bilder_normiert(t.c, t.setup());
    // The count of 5 covers a, b, c, boss and the empty sheet: the empty one is counted although
    // no foot line can be judged on it.
    const auto lines = t.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "  [FEHLER] Bilder: alle 5 Kämpfer stehen auf der Fusslinie 240/256 — schief: c_idle.png bei 231");

    Tree bare;
    // An absent folder must give a failing line of its own, not a pass over zero pictures.
    fs::remove_all(bare.dir.path() / "assets" / "fighters");
    _check_bilder_normiert(bare.c, bare.setup());
    EXPECT_EQ(bare.lines(), std::vector<std::string>{"  [FEHLER] Bilder: Kämpferordner lesbar"});
}

// The two lines follow different rules: the first allows up to four stiff strips in total, the
// second fails on a stiff strip that is not among the known ones. One still strip therefore passes
// the first and fails the second.
TEST(ArtChecks, WalkStripsMoveAndAStillOneFailsBothLines) {
    Tree t;
    t.strip("one_walk.png", 1, 64, 59, 0);    // one frame: not judged
    t.strip("two_walk.png", 2);               // frame 1 both times
    t.strip("three_walk.png", 3);
    t.strip("six_walk.png", 6);
    _check_laufbilder_bewegen_sich(t.c, t.dir.path() / "assets" / "fighters");
    EXPECT_EQ(t.lines(), (std::vector<std::string>{"  [ok] Laufbilder: 3 geprüft, höchstens 4 starr (0)",
                                                   "  [ok] Laufbilder: kein NEUES starres Bild (0 bekannt)"}));
    Tree still;
    still.strip("still_walk.png", 6, 64, 59, 0);
    _check_laufbilder_bewegen_sich(still.c, still.dir.path() / "assets" / "fighters");
    // One stiff strip stays within the four allowed, but none is known.
    EXPECT_EQ(still.lines(), (std::vector<std::string>{"  [ok] Laufbilder: 1 geprüft, höchstens 4 starr (1: still_walk.png)",
                                                       "  [FEHLER] Laufbilder: kein NEUES starres Bild (0 bekannt, neu: still_walk.png)"}));
    // These four join still_walk.png, which is still in the folder, so five stiff strips now
    // exceed the limit of four.
    for (int i = 0; i < 4; ++i) still.strip("still" + std::to_string(i) + "_walk.png", 4, 64, 59, 0);
    still.out.str("");
    _check_laufbilder_bewegen_sich(still.c, still.dir.path() / "assets" / "fighters");
    // Compares just the beginning of the line, so the order in which the five names are listed is
    // left open.
    EXPECT_TRUE(still.lines().at(0).starts_with("  [FEHLER] Laufbilder: 5 geprüft, höchstens 4 starr (5: ")) << still.out.str();
}

TEST(ArtChecks, PropsAreCutOutAndNoMagentaPlaceholders) {
    Tree t;
    // Every known prop is painted half opaque first. The calls after the loop save over the same
    // file names, so they have to follow it.
    for (std::string_view name : view::Scenery::PROP_NAMES) t.prop(name, 0.5);
    // 162 of 200 rows are opaque, which the check reports as 81 % and as too full. The missing
    // picture is listed in the same line.
    t.prop("fels", 0.81);
    t.prop("zaun", 0.5, 6);  // 6 % of the visible spots
    fs::remove(t.dir.path() / "assets" / "props" / "hoehle.png");
    _check_kulissenbilder(t.c, t.setup());
    EXPECT_EQ(t.lines(), (std::vector<std::string>{
                             "  [ok] Kulisse: es gibt Requisitenbilder (9)",
                             "  [FEHLER] Kulisse: jedes Requisitenbild ist freigestellt (8 geprueft, zu voll: fels (81 % "
                             "deckend), hoehle (fehlt))",
                             "  [FEHLER] Kulisse: kein Requisitenbild ist ein Magenta-Platzhalter (8 geprueft — zaun (6 %))"}));
    // With from_source false both checks must print nothing at all, even though this tree's
    // picture folders are empty and would fail from source.
    Tree packaged;
    _check_kulissenbilder(packaged.c, packaged.setup(false));
    _check_jede_figur_laeuft_seitlich(packaged.c, packaged.setup(false));
    EXPECT_TRUE(packaged.out.str().empty());
}

// Nineteen figures fail the count and twenty pass it. The three skipped names have an idle strip
// and nothing else, so if one were counted it would raise the 19 and also turn up in the lists of
// missing strips.
TEST(ArtChecks, EveryFigureHasWalkAndAttackStripsButCapitalsFoeAndNpcAreSkipped) {
    Tree t;
    for (int i = 0; i < 19; ++i) t.figure("held" + std::to_string(i));
    for (const char* skipped : {"Gross", "foe", "npc"}) t.strip(std::string(skipped) + "_idle.png", 4);
    _check_jede_figur_laeuft_seitlich(t.c, t.setup());
    EXPECT_EQ(t.lines(), (std::vector<std::string>{
                             "  [ok] Figuren: der Bilderordner ist lesbar", "  [FEHLER] Figuren: gefunden (19)",
                             "  [ok] Figuren: jede hat ein Laufbild (19 von 19, ohne: keine)",
                             "  [ok] Figuren: jede hat ein Angriffsbild (19 von 19, ohne: keine)"}));
    t.strip("held19_idle.png", 4);
    t.strip("held19_walk.png", 4);
    // The stream keeps the text of the earlier run; it is emptied so that the indexes below count
    // from this run's first line.
    t.out.str("");
    _check_jede_figur_laeuft_seitlich(t.c, t.setup());
    EXPECT_EQ(t.lines()[1], "  [ok] Figuren: gefunden (20)");
    EXPECT_EQ(t.lines()[3], "  [FEHLER] Figuren: jede hat ein Angriffsbild (19 von 20, ohne: held19)");
}

// "foe" is the guard set that an unknown id borrows for its idle picture. For death nothing may be
// borrowed, so a complete guard set must still leave the unknown id without a death strip.
TEST(ArtChecks, AnUnknownIdDrawsTheGuardSetAndNoDeath) {
    Tree t;
    t.figure("foe");
    t.figure("held_a");
    t.figure("held_b");
    t.file("data/heroes.json", R"({"heroes": [{"id": "held_a"}, {"id": "held_b"}]})");
    ArtSetup s = t.setup();
    s.heroes = sim::Json::array({{{"id", "held_a"}}, {{"id", "held_b"}}});
    _check_sprite_fallback(t.c, s);
    const auto lines = t.lines();
    // The exact count is asserted before lines are read by index, so a check that prints fewer
    // lines stops the test here and shows its output.
    ASSERT_EQ(lines.size(), 11u) << t.out.str();
    for (const std::string& l : lines) EXPECT_TRUE(l.starts_with("  [ok]")) << l;
    EXPECT_EQ(lines[0], "  [ok] Sprite fallback: unknown idle uses guard");
    EXPECT_EQ(lines[3], "  [ok] Sprite fallback: unknown death never borrows a body");
    EXPECT_EQ(lines[8], "  [ok] Own die animation: 2 heroes, 0 missing ");

    // Without the guard's strips the unknown id gets nothing.
    Tree bare;
    // Making this tree dropped the fighter caches, so the guard strips of the first tree cannot
    // help the unknown id. The set-up carries no heroes either, hence the failing roster line.
    bare.figure("held_a");
    _check_sprite_fallback(bare.c, bare.setup());
    const auto bare_lines = bare.lines();
    EXPECT_EQ(bare_lines[0], "  [FEHLER] Sprite fallback: unknown idle uses guard");
    EXPECT_EQ(bare_lines[4], "  [FEHLER] Animation roster is populated");
}

TEST(ArtChecks, AChosenSkinStaysGreenAndIsKeptAfterTheCheck) {
    Tree t;
    t.figure("foe");
    t.figure("held_a");
    t.figure("held_b");
    // A shift of 9 instead of 6 makes the skin's later frames differ from those of held_a; frame 0
    // is the same in both, as its shift is zero.
    for (const char* state : {"idle", "walk", "attack", "hit", "die"}) t.strip(std::string("skin_rot_") + state + ".png", 4, 64, 59, 9);
    t.file("data/heroes.json", R"({"heroes": [{"id": "held_a"}, {"id": "held_b"}]})");
    t.file("data/kosmetik.json", R"({"skins": [{"id": "rot", "name": "Rot", "erwerb": "gratis",
             "gilt_fuer": "held_a", "figur": {"held_a": "skin_rot"}}], "kulissen": [], "haustiere": [],
             "faehigkeitsfarben": []})");
    // The tree already set the cosmetics up in its constructor, before kosmetik.json was written,
    // so the set-up is repeated now that the file is there.
    services::Cosmetics::setup({t.dir.path(), {}, {}, {}});
    services::Cosmetics::select(services::Cosmetics::SKINS, "rot", "held_a");  // no user folder: held in memory
    // A precondition: unless the skin is in force before the check, the comparison at the end
    // would prove nothing.
    ASSERT_EQ(services::Cosmetics::skin_sprite("held_a"), "skin_rot");
    ArtSetup s = t.setup();
    s.heroes = sim::Json::array({{{"id", "held_a"}}, {{"id", "held_b"}}});
    _check_sprite_fallback(t.c, s);
    EXPECT_EQ(t.c.fails, 0) << t.out.str();
    // The selection is static state, so the check has to leave it as it found it.
    EXPECT_EQ(services::Cosmetics::skin_sprite("held_a"), "skin_rot");
}

// Two descriptions are counted: the one of held_a has its picture beside it, the one of "gone"
// does not, and the hidden folder adds none. held_c is in the hero list without any strips, so it
// is the one that falls back to the guard's idle picture.
TEST(ArtChecks, AnOrphanedImportDescriptionFailsFromTheSourceTreeOnly) {
    Tree t;
    t.figure("held_a");
    t.file("assets/fighters/held_a_idle.png.import", "{}");
    t.file("assets/fighters/gone_idle.png.import", "{}");
    t.file("assets/.hidden/x.png.import", "{}");  // a hidden folder is passed over
    ArtSetup s = t.setup();
    s.heroes = sim::Json::array({{{"id", "held_a"}}, {{"id", "held_c"}}});
    _check_keine_verwaisten_importe(t.c, s);
    EXPECT_EQ(t.lines(), (std::vector<std::string>{
                             "  [FEHLER] Importe: keine verwaiste .import ohne Quelldatei (2 geprüft) — 1 Waisen: gone_idle",
                             "  [FEHLER] Bilder: jeder Held zeigt SEIN Ruhebild, nicht den Wachensatz (2 Helden) — fällt "
                             "zurück: held_c"}));
    t.out.str("");
    // Outside the source tree the import line is left out entirely, although the orphan still lies
    // in the folder; the idle-picture line is still printed.
    s.from_source = false;
    s.heroes = sim::Json::array({{{"id", "held_a"}}});
    _check_keine_verwaisten_importe(t.c, s);
    EXPECT_EQ(t.lines(), std::vector<std::string>{
                             "  [ok] Bilder: jeder Held zeigt SEIN Ruhebild, nicht den Wachensatz (1 Helden)"});
}

// "oni" lacks its die strip and is the one sheet named as missing. The empty sprite names in the
// archetype and in the league must not show up as missing sheets.
TEST(ArtChecks, FoeSheetsAndFightingStyles) {
    Tree t;
    t.figure("foe");
    t.figure("ronin");
    for (const char* state : {"idle", "walk", "attack"}) t.strip(std::string("oni_") + state + ".png", 4);
    ArtSetup s = t.setup();
    // Three of the four archetypes state a fighting style. Two are known, so the line reads 2 of 3
    // and names "tanz"; the archetype without a style is not held against it. "bogen" is the one
    // that counts as ranged, which gives 1 of 4.
    s.foe_archetypes = sim::Json::parse(R"([{"id": "a", "sprite": "ronin", "kampfart": "klinge"},
        {"id": "b", "sprites": ["oni", ""], "kampfart": "bogen"}, {"id": "c", "kampfart": "tanz"}, {"sprite": "ronin"}])");
    s.leagues = sim::Json::parse(R"([{"boss_sprite": ""}])");
    _check_foe_sprites(t.c, s);
    _check_gegner_kampfarten(t.c, s);
    EXPECT_EQ(t.lines(), (std::vector<std::string>{
                             "  [FEHLER] Jede Gegner-Kennung hat alle vier Bilder (3 Kennungen) — fehlt: oni (die)",
                             "  [ok] Gegner: es gibt Archetypen (4)",
                             "  [FEHLER] Gegner: jede Kampfart wird auch gezeichnet (2 von 3 mit Angabe, unbekannt: c (tanz))",
                             "  [ok] Gegner: mindestens ein Archetyp kaempft aus der Ferne (1 von 4)"}));
}

// ---- The effect catalogues on fixture trees

struct Effects : Tree {
    // Every flipbook frame (32 px, a dot in the middle) and sound.
    void spells() const {
        // One opaque dot on a clear ground is the least that meets the alpha rule, which wants
        // both a transparent and a filled part. The same picture serves every frame of every
        // spell, so all sizes agree.
        QImage frame(32, 32, QImage::Format_ARGB32);
        frame.fill(Qt::transparent);
        frame.setPixel(16, 16, qRgba(255, 200, 80, 255));
        for (const std::string& id : view::SpellVfxCatalog::ids()) {
            for (int f = 0; f < view::SpellVfxCatalog::FRAME_COUNT; ++f) save(view::SpellVfxCatalog::frame_path(id, f), frame);
            wav(view::SpellVfxCatalog::sfx_path(id));
        }
    }
    // Takes a path relative to the package root, the form in which the catalogues name their
    // files, and makes the folders that QImage::save would not.
    void save(const std::string& rel, const QImage& img) const {
        fs::create_directories((dir.path() / rel).parent_path());
        img.save(QString::fromStdString((dir.path() / rel).string()));
    }
    void wav(const std::string& rel) const {
        // 16-bit mono, 8 samples of silence.
        std::string b = "RIFF";
        // WAV numbers are stored low byte first. Writing them byte by byte gives that order on
        // every machine.
        const auto u32 = [&b](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xff)); };
        const auto u16 = [&b](uint16_t v) { b.push_back(char(v & 0xff)); b.push_back(char(v >> 8)); };
        // The RIFF size counts everything after its own 8 bytes: 36 bytes of remaining header plus
        // 16 bytes of sound.
        u32(36 + 16);
        b += "WAVEfmt ";
        // The format block: 16 bytes long, plain PCM, one channel, 22050 samples a second, 44100
        // bytes a second (22050 * 2), 2 bytes per sample, 16 bits. The derived values must be
        // changed together with the rate or the width.
        u32(16); u16(1); u16(1); u32(22050); u32(44100); u16(2); u16(16);
        b += "data";
        // 8 samples of 2 bytes each; this length has to match the bytes appended below and the 16
        // in the RIFF size.
        u32(16);
        b.append(16, '\0');
        file(rel, b);
    }
    // One pixel sheet: `frames` frames of 16 x 16 in `columns` columns, the
    // atlas `rows_short` rows short.
    void sheet(const std::string& id, int frames = 4, int columns = 2, int rows_short = 0) const {
        // Rounds up to whole rows: 4 frames in 2 columns give (4 + 2 - 1) / 2 = 2 rows, a 32 x 32
        // atlas. With rows_short 1 the picture shrinks to 32 x 16 while the JSON still claims 4
        // frames, and that is the mismatch the check has to find. At least one row is kept, since
        // a picture of height 0 could not be saved.
        const int rows = (frames + columns - 1) / columns - rows_short;
        QImage img(columns * 16, std::max(1, rows) * 16, QImage::Format_ARGB32);
        img.fill(qRgba(255, 255, 255, 128));
        save(std::string(view::PixelFxCatalog::texture_path(id)), img);
        file(view::PixelFxCatalog::json_path(id),
             "{\"meta\": {\"pixelfx\": {\"frames\": " + std::to_string(frames) + ", \"columns\": " +
                 std::to_string(columns) + ", \"frameSize\": [16, 16], \"pivot\": [8, 8], \"fps\": 30}}}");
    }
    // A complete catalogue needs the two licence texts besides the sheets; the test below removes
    // one to show that it is missed.
    void sheets() const {
        for (const std::string& id : view::PixelFxCatalog::ids()) sheet(id);
        file(std::string(view::PixelFxCatalog::ROOT) + "LICENSE", "MIT");
        file(std::string(view::PixelFxCatalog::ROOT) + "NOTICE.md", "notice");
    }
};

// Runs the check on a complete set first, then breaks one spell per kind of fault, so each
// expected message can be traced to one id.
TEST(EffectCatalogues, CompleteFlipbooksPassAndEachFaultIsNamed) {
    Effects t;
    t.spells();
    const std::vector<std::string> ids = view::SpellVfxCatalog::ids();
    _check_g498_spell_vfx(t.c, false);
    EXPECT_EQ(t.lines(), std::vector<std::string>{"  [ok] G498: 20 Zauber, je 24 Frames, gleiche Größe, Alpha und ladbarer SFX"});

    fs::remove(t.dir.path() / view::SpellVfxCatalog::frame_path(ids[1], 23));
    QImage big(40, 32, QImage::Format_ARGB32);
    big.fill(Qt::transparent);
    big.setPixel(1, 1, qRgba(255, 255, 255, 255));
    t.save(view::SpellVfxCatalog::frame_path(ids[2], 5), big);
    QImage solid(32, 32, QImage::Format_ARGB32);
    solid.fill(qRgba(10, 10, 10, 255));
    // All frames are replaced, so the sizes still agree and the missing transparency is the
    // spell's one fault.
    for (int f = 0; f < view::SpellVfxCatalog::FRAME_COUNT; ++f) t.save(view::SpellVfxCatalog::frame_path(ids[3], f), solid);
    // Leaves frames 0 to 10, which is 11 and so one below the 12 that the count asks for.
    for (int f = 11; f < view::SpellVfxCatalog::FRAME_COUNT; ++f) fs::remove(t.dir.path() / view::SpellVfxCatalog::frame_path(ids[4], f));
    // The passing run has loaded these pictures already. Without dropping them the check could be
    // answered from memory and miss the files changed on disk.
    view::Assets::forget();
    t.out.str("");
    // The files of ids[0] are untouched, yet its frame 0 is expected among the faults: the flag
    // makes the check report a planted fault, which shows that it is able to fail.
    _check_g498_spell_vfx(t.c, true);
    const std::string line = t.lines().at(0);
    EXPECT_TRUE(line.starts_with("  [FEHLER] G498: 20 Zauber, je 24 Frames, gleiche Größe, Alpha und ladbarer SFX — ")) << line;
    for (const std::string& part : {ids[0] + " Frame 0 fehlt", ids[1] + " Frame 23 fehlt",
                                   ids[2] + " Frame 5 hat (40, 32) statt (32, 32)",
                                   ids[3] + " Alpha ohne transparenten/gefüllten Anteil", ids[4] + " nur 11 Frames"})
        EXPECT_NE(line.find(part), std::string::npos) << part << "\n" << line;
    // 23 frames are enough for the count of 12, but the missing one is named.
    EXPECT_EQ(line.find(ids[1] + " nur"), std::string::npos);
}

TEST(EffectCatalogues, PixelSheetsNeedMetadataAtlasAndLicences) {
    Effects t;
    t.sheets();
    const std::vector<std::string> ids = view::PixelFxCatalog::ids();
    _check_g500_pixelfx(t.c, false);
    EXPECT_EQ(t.lines(), std::vector<std::string>{"  [ok] G500: 34 PixelFX-Sheets, Raster, Pivot, Textur und MIT-Hinweise"});

    // 4 frames in 2 columns need 32 x 32, but the atlas is painted 32 x 16; both sizes appear in
    // the message.
    t.sheet(ids[1], 4, 2, 1);  // a row short
    t.sheet(ids[2], 1, 1);     // one frame
    // Two different failures: this text is no JSON at all, while the next one parses but holds a
    // number where the metadata object belongs.
    t.file(view::PixelFxCatalog::json_path(ids[3]), "{kaputt");
    t.file(view::PixelFxCatalog::json_path(ids[4]), R"({"meta": {"pixelfx": 3}})");
    fs::remove(t.dir.path() / std::string(view::PixelFxCatalog::ROOT) / "NOTICE.md");
    view::Assets::forget();
    t.out.str("");
    // The sheet of ids[0] is intact; its message comes from the flag, as in the spell check. All
    // faults are joined in one line, so the loop searches that line for each part and does not
    // depend on their order.
    _check_g500_pixelfx(t.c, true);
    const std::string line = t.lines().at(0);
    for (const std::string& part : {ids[0] + " PNG/JSON fehlt", ids[1] + " Atlas (32, 16) statt (32, 32)",
                                   ids[2] + " Frames/Raster/Pivot ungültig", ids[3] + " JSON ungültig",
                                   ids[4] + " Metadaten fehlen", std::string("NOTICE.md fehlt")})
        EXPECT_NE(line.find(part), std::string::npos) << part << "\n" << line;
    EXPECT_TRUE(line.starts_with("  [FEHLER] G500: 34 PixelFX-Sheets")) << line;
}

// ---- The program's own package

TEST(PackagedArt, EveryArtCheckPassesOnTheBakedPackage) {
    // Uses the program's real pictures in place of a painted tree, so the static lookups are set
    // and put back by hand here, which Tree otherwise does.
    const fs::path package(QV_PACKAGE_DIR);
    Game game;
    std::ostringstream out, err;
    tools::ToolContext c{game.sim, out, err, package, {}};
    view::Assets::set_root(package);
    view::Fighter::forget_caches();
    services::Cosmetics::setup({package, {}, {}, {}});
    // Takes the lists from the running core, so the pictures are checked against the same heroes
    // and foes the game plays with.
    const ArtSetup s = art_setup(package, true, game.sim.core());
    _check_bilder_normiert(c, s);
    _check_kulissenbilder(c, s);
    _check_jede_figur_laeuft_seitlich(c, s);
    _check_kontur(c);
    _check_sprite_fallback(c, s);
    _check_foe_sprites(c, s);
    _check_gegner_kampfarten(c, s);
    _check_g498_spell_vfx(c, false);
    _check_g500_pixelfx(c, false);
    // One counter in the context gathers the failures of all the checks above; the full output is
    // shown because the number alone would not tell which one failed.
    EXPECT_EQ(c.fails, 0) << out.str();
    // The import check is not called here by name; its text in the output shows that one of the
    // checks above runs it.
    EXPECT_NE(out.str().find("Importe: keine verwaiste .import ohne Quelldatei"), std::string::npos);
    view::Assets::set_root({});
    view::Fighter::forget_caches();
    services::Cosmetics::setup({});
}

}  // namespace
}  // namespace qv::app

#include <QCoreApplication>

#include "app/sheet_capture.h"
#include "tools/frame_wait.h"
#include "ui/frame/main_window.h"
#include "view/capsule.h"

namespace qv::app {
namespace {

// Fires frames by hand, the toolkit's events delivered between them as the
// main loop would, until the capture ends; the frames it took.
int drive(tools::WaitingCheck& run, tools::FrameSource& frames) {
    int fired = 0;
    // A capture of five pictures takes 15 frames, so the limit of 100 is far out of reach for a
    // working run and keeps one that does not end from hanging the test.
    while (!run.done() && fired < 100) {
        // Events go first, so that a size change asked for in the last frame has reached the
        // window before the next frame counts it.
        QCoreApplication::processEvents();
        frames.fire(1.0 / 30);
        ++fired;
    }
    return fired;
}

// The capsule capture writes five pictures of exactly their sizes into the
// folder given (a trailing "/" dropped); into a missing folder it writes
// nothing, says so per file, and does not create the folder.
TEST(CapsuleCapture, FivePicturesOfExactSizeAndAMissingFolderStaysMissing) {
    test::TempDir dir;
    view::Assets::set_root(QV_PACKAGE_DIR);
    view::Fighter::forget_caches();
    services::Cosmetics::setup({fs::path(QV_PACKAGE_DIR), {}, {}, {}});
    {
        // The inner block ends the window and the run before the static lookups are reset below.
        // Within it the run is declared last and so destroyed first, while the frames and streams
        // it was given still exist.
        ui::MainWindow window;
        std::ostringstream out, err;
        tools::FrameSource frames;
        tools::WaitingCheck run = render_capsules(window, dir.path().string() + "/", 20260809, frames, out, err);
        drive(run, frames);
        const auto lines = lines_of(out.str());
        // Asserted before the loop, as each line is matched by its index with the capsule at the
        // same place.
        ASSERT_EQ(lines.size(), 5u) << out.str();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const view::Capsule::Entry& e = view::Capsule::CAPSULES[i];
            const fs::path file = dir.path() / (std::string(e.name) + ".png");
            EXPECT_EQ(lines[i], "[kapsel] " + file.string());
            // The picture is read back from disk, so the size is that of the written file. A file
            // that is missing or unreadable gives an empty image and fails the comparison.
            const QImage img(QString::fromStdString(file.string()));
            EXPECT_EQ(img.size(), QSize(e.w, e.h)) << e.name;
        }
        EXPECT_TRUE(err.str().empty()) << err.str();
    }
    {
        ui::MainWindow window;
        std::ostringstream out, err;
        const fs::path missing = dir.path() / "nicht_da";
        tools::FrameSource frames;
        tools::WaitingCheck run = render_capsules(window, missing, 20260809, frames, out, err);
        // The run must come to its end here too: a picture that cannot be written is reported and
        // the next one follows, hence five lines again.
        drive(run, frames);
        const auto lines = lines_of(out.str());
        ASSERT_EQ(lines.size(), 5u);
        for (const std::string& l : lines) {
            EXPECT_TRUE(l.starts_with("[kapsel] " + missing.string() + "/")) << l;
            EXPECT_TRUE(l.ends_with(".png  FEHLER 1")) << l;
        }
        EXPECT_FALSE(fs::exists(missing));
    }
    view::Assets::set_root({});
    view::Fighter::forget_caches();
    services::Cosmetics::setup({});
}

// Each capsule is taken only after three frames at its size: nothing before
// the first three, then one more file with every third frame, and the
// capture ends with the fifteenth.
TEST(CapsuleCapture, EachPictureComesThreeFramesAfterItsSize) {
    test::TempDir dir;
    view::Assets::set_root(QV_PACKAGE_DIR);
    view::Fighter::forget_caches();
    services::Cosmetics::setup({fs::path(QV_PACKAGE_DIR), {}, {}, {}});
    {
        ui::MainWindow window;
        std::ostringstream out, err;
        tools::FrameSource frames;
        tools::WaitingCheck run = render_capsules(window, dir.path(), 7, frames, out, err);
        // Counts the files on disk, independently of the report lines, so the loop below can
        // require that both grow in the same frame.
        const auto written = [&dir] {
            int n = 0;
            for (const view::Capsule::Entry& e : view::Capsule::CAPSULES)
                n += fs::exists(dir.path() / (std::string(e.name) + ".png")) ? 1 : 0;
            return n;
        };
        const int all = static_cast<int>(view::Capsule::CAPSULES.size());
        EXPECT_EQ(written(), 0);
        // Integer division gives the number of finished pictures: frames 1 and 2 give 0, frame 3
        // gives 1, and frame 15 gives 5.
        for (int f = 1; f <= all * CAPSULE_SETTLE_FRAMES; ++f) {
            // Checked before each frame is fired, so a run that ends early is caught with the
            // number of the frame it did not wait for.
            ASSERT_FALSE(run.done()) << "frame " << f;
            QCoreApplication::processEvents();
            frames.fire(1.0 / 30);
            EXPECT_EQ(written(), f / CAPSULE_SETTLE_FRAMES) << "frame " << f;
            EXPECT_EQ(lines_of(out.str()).size(), static_cast<std::size_t>(f / CAPSULE_SETTLE_FRAMES)) << "frame " << f;
            // On every third frame the picture has just been taken and no size is checked.
            // Skipping it also keeps the index in range: frame 14 reads entry 4, the last one,
            // while frame 15 would ask for entry 5.
            if (f % CAPSULE_SETTLE_FRAMES != 0) {
                // Still waiting at the size of the capsule it will take next.
                const view::Capsule::Entry& e = view::Capsule::CAPSULES[static_cast<std::size_t>(f / CAPSULE_SETTLE_FRAMES)];
                EXPECT_EQ(window.size(), QSize(e.w, e.h)) << "frame " << f;
            }
        }
        EXPECT_TRUE(run.done());
        // The loop follows the constant whatever its value, so this line is what holds the wait at
        // three frames.
        EXPECT_EQ(CAPSULE_SETTLE_FRAMES, 3);
    }
    view::Assets::set_root({});
    view::Fighter::forget_caches();
    services::Cosmetics::setup({});
}

}  // namespace
}  // namespace qv::app
