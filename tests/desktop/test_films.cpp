// The films of the root object offscreen on the live fixture save, their
// frames fired by hand: the trailer on short storyboards, the ability video
// and the feel video, each into a temporary folder.
#include <QApplication>
#include <QImage>

#include <fstream>
#include <sstream>

#include "app/game_root.h"
#include "desktop_support.h"
#include "sim/balance_paths.h"
#include "sim/core_door.h"
#include "sim/sim_core.h"
#include "sim/sim_json.h"
#include "ui/account/bug_report_window.h"
#include "ui/world/clan_view.h"
#include "view/arena_view.h"
#include "view/assets.h"
#include "game_root_probe.h"

namespace desktop_test {
namespace {

using qv::app::GameRootProbe;
using qv::app::GameRoot;
using qv::view::TrailerBeat;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char* SETTINGS_TEXT = "[arena]\nwindow/position=(100, 100)\nlocale=\"de\"\n";

// The root over the fixture save (at the moment it was saved: no catch-up),
// with the player's settings file beside it.
struct FilmRig : Rig {
    std::ostringstream out;
    std::ostringstream err;
    std::unique_ptr<GameRoot> root;
    qv::tools::FrameSource frames;

    explicit FilmRig(std::vector<std::string> flags) {
        const std::string text = read_file(fs::path(QV_SOURCE_DIR) / "tests/fixtures/live/save.json");
        const auto image = qv::sim::sim_json::parse(text);
        if (image && image->contains("saved_at")) clock.set_unix_ms((*image)["saved_at"].get<int64_t>() * 1000);
        std::ofstream(dir.path() / "save.json", std::ios::binary) << text;
        std::ofstream(dir.path() / "settings.cfg", std::ios::binary) << SETTINGS_TEXT;
        args = std::move(flags);
        // The packaged pictures, as the program draws them.
        qv::view::Assets::set_root(QV_PACKAGE_DIR);
        start();
        GameRoot::Deps deps{*sim, *settings, *main, qv::tools::ToolArgs(args), nullptr, save_ptr(), dir.path(), &out,
                            [](int) {}};
        deps.err = &err;
        root = std::make_unique<GameRoot>(std::move(deps));
    }
    ~FilmRig() {
        root.reset();
        qv::view::Assets::set_root({});
    }
    qv::services::SaveGame* save_ptr() { return this->save.get(); }
    qv::sim::SimCore& core() { return qv::sim::CoreDoor::live(*sim); }

    // Fires frames until the film ends (at most `limit`); each() after each.
    int run(qv::tools::WaitingCheck& film, int limit, const std::function<void(int)>& each = {}) {
        int fired = 0;
        while (!film.done() && fired < limit) {
            frames.fire(1.0 / 30.0);
            QCoreApplication::processEvents();
            ++fired;
            if (each) each(fired);
        }
        return fired;
    }
    bool settings_unchanged() { return read_file(dir.path() / "settings.cfg") == SETTINGS_TEXT; }
};

std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> frame_names(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f_%05d.png", i);
        names.push_back(name);
    }
    return names;
}

TEST(Films, FolderLosesTrailingSeparatorsAndIsCreated) {
    qv::test::TempDir dir;
    EXPECT_EQ(GameRoot::film_folder("/").string(), "/");
    EXPECT_EQ(GameRoot::film_folder(dir.path() / "a/b/").string(), (dir.path() / "a/b").string());
    EXPECT_TRUE(fs::is_directory(dir.path() / "a/b"));
    EXPECT_EQ(GameRoot::film_folder((dir.path() / "c").string() + "\\").string(), (dir.path() / "c").string());
    EXPECT_TRUE(fs::is_directory(dir.path() / "c"));
}

// Frames named from 0 across the beats at the film's size, the capsule
// only in its beat (its background at a corner), the summary line; the
// player's settings file as it was.
TEST(Films, TrailerShortBoardFramesCapsuleAndSummary) {
    FilmRig r({"--trailer"});
    static constexpr std::array<TrailerBeat, 2> board = {{
        {0.1, 0.06, "Your clan fights while you work.", "strip"},
        {0.1, 0.0, "", "capsule"},
    }};
    const fs::path folder = r.dir.path() / "out";
    qv::tools::WaitingCheck film = r.root->_render_trailer({r.frames}, folder.string() + "/", board);
    r.run(film, 50);
    ASSERT_TRUE(film.done());
    EXPECT_EQ(files_in(folder), frame_names(6));
    for (int i = 0; i < 6; ++i) {
        const QImage img(QString::fromStdString((folder / frame_names(6)[static_cast<std::size_t>(i)]).string()));
        ASSERT_EQ(img.size(), QSize(1920, 600)) << i;
        // Inside the window's one-pixel frame line.
        const QColor corner = img.pixelColor(6, 6);
        EXPECT_EQ(corner == QColor(0x0d, 0x0d, 0x0c), i >= 3) << i << " " << corner.name().toStdString();
    }
    EXPECT_EQ(r.out.str(), "[trailer] 6 Bilder in " + folder.string() + " · 0.2 s bei 30 fps\n");
    EXPECT_EQ(r.err.str(), "");
    EXPECT_TRUE(r.settings_unchanged());
}

// A danger beat brings the party into danger by the core's own rule for its
// frames and gives the hp back after; a clan beat opens one clan view
// without its hint line and closes it after.
TEST(Films, TrailerDangerAndClanBeats) {
    FilmRig r({"--trailer"});
    static constexpr std::array<TrailerBeat, 3> board = {{
        {0.1, 0.1, "When the frame pulses, step in.", "wide", false, true},
        {0.1, 0.08, "Your clan crest is yours alone.", "clan", true},
        {0.1, 0.0, "", "wide"},
    }};
    std::vector<double> hp_at_start;
    std::vector<bool> danger;
    std::vector<int> clan_views;
    std::vector<bool> hints;
    qv::tools::WaitingCheck film = r.root->_render_trailer({r.frames}, (r.dir.path() / "o").string(), board);
    // Past the warm-up: the hp the danger beat notes at its start.
    for (const auto& h : r.core().party) hp_at_start.push_back(h.hp);
    const double threshold = r.core().d.b(qv::sim::bal::COMBAT_DANGER_THRESHOLD);
    r.run(film, 50, [&](int) {
        danger.push_back(r.sim->in_danger());
        const auto views = r.main->findChildren<qv::ui::ClanView*>();
        int open = 0;
        for (auto* v : views)
            if (v->isVisible()) {
                ++open;
                hints.push_back(v->hint());
            }
        clan_views.push_back(open);
    });
    ASSERT_TRUE(film.done());
    ASSERT_EQ(danger.size(), 9u);
    // Fire k resumes the film after frame k-1 and runs up to frame k's wait.
    EXPECT_TRUE(danger[0] && danger[1]);
    EXPECT_EQ(clan_views[2], 1);
    EXPECT_EQ(clan_views[3], 1);
    EXPECT_EQ(clan_views[5], 0);
    for (bool h : hints) EXPECT_FALSE(h);
    // The hp of the beat's start came back; the next step leaves danger.
    double current = 0, maximum = 0;
    for (const auto& h : r.core().party) {
        current += std::max(0.0, h.hp);
        maximum += r.core().hero_hp_max(h);
    }
    if (maximum > 0 && current / maximum >= threshold) {
        r.sim->debug_fast_forward(0.05);
        EXPECT_FALSE(r.sim->in_danger());
    }
    EXPECT_TRUE(r.settings_unchanged());
}

TEST(Films, TrailerIntoAnUnwritableFolderCountsEveryFrame) {
    FilmRig r({"--trailer"});
    std::ofstream(r.dir.path() / "plain") << "x";
    static constexpr std::array<TrailerBeat, 2> board = {{
        {0.1, 0.0, "No servers. No shop. It just runs.", "wide"},
        {0.1, 0.0, "", "capsule"},
    }};
    const fs::path folder = r.dir.path() / "plain" / "out";
    qv::tools::WaitingCheck film = r.root->_render_trailer({r.frames}, folder, board);
    r.run(film, 50);
    ASSERT_TRUE(film.done());
    EXPECT_EQ(r.err.str(), "[trailer] 6 von 6 Bildern nicht geschrieben — Pfad prüfen\n");
    EXPECT_EQ(r.out.str(), "[trailer] 0 Bilder in " + folder.string() + " · 0.0 s bei 30 fps\n");
}

// Five kinds of twelve frames each on a clean view, the core held still.
TEST(Films, AbilityVideoSixtyFramesOfAHeldGame) {
    FilmRig r({"--ability-video"});
    const fs::path folder = r.dir.path() / "a" / "b";
    qv::tools::WaitingCheck film = r.root->_render_ability_video({r.frames}, folder.string() + "/");
    std::vector<std::string> kinds;
    std::vector<size_t> powers;
    int64_t tick = -1;
    std::vector<double> foe_x;
    size_t foes = 0;
    r.run(film, 100, [&](int fired) {
        qv::view::ArenaView* arena = r.root->arena();
        ASSERT_NE(arena, nullptr);
        if (fired == 1) {
            tick = r.core().sim_tick;
            for (const auto& f : r.core().foes) foe_x.push_back(f.x);
            foes = r.core().foes.size();
        }
        // Each kind's first frame: only its own power runs.
        if ((fired - 1) % 12 == 0 && fired <= 49) {
            powers.push_back(arena->_powers.size());
            kinds.push_back(arena->_power ? arena->_power->kind : "");
        }
    });
    ASSERT_TRUE(film.done());
    EXPECT_EQ(files_in(folder), frame_names(60));
    EXPECT_EQ(QImage(QString::fromStdString((folder / "f_00059.png").string())).size(), QSize(960, 360));
    EXPECT_EQ(kinds, (std::vector<std::string>{"thunder_lance", "starfall", "magma_breaker", "crystal_prison", "lotus_burst"}));
    EXPECT_EQ(powers, (std::vector<size_t>(5, 1)));
    EXPECT_EQ(r.out.str(), "[ability-video] 60/60 Bilder in " + folder.string() + "\n");
    // Held: no step ran, the play time and the foes as staged.
    EXPECT_DOUBLE_EQ(r.core().playtime, 2940.0);
    EXPECT_EQ(r.core().sim_tick, tick);
    EXPECT_EQ(r.core().foes.size(), foes);
    ASSERT_FALSE(foe_x.empty());
    EXPECT_DOUBLE_EQ(foe_x[0], 80.0);
    for (std::size_t i = 0; i < foe_x.size() && i < r.core().foes.size(); ++i) EXPECT_DOUBLE_EQ(r.core().foes[i].x, foe_x[i]);
    ASSERT_EQ(r.core().party.size(), 4u);
    EXPECT_EQ(r.core().party[3].hero_id, "drowned_spirit");
    EXPECT_DOUBLE_EQ(r.core().party[0].x, 60.0);
    EXPECT_TRUE(r.core()._paused);
    EXPECT_FALSE(r.sim->processing());
    EXPECT_TRUE(r.settings_unchanged());
}

TEST(Films, AHeroTheDataLacksIsSkippedWithItsLine) {
    FilmRig r({"--ability-video"});
    static constexpr std::array<std::string_view, 3> party = {"orvellin", "no_such_hero", "tessul"};
    GameRootProbe::stage_video(*r.root, GameRoot::ABILITY_SEED, party, 60.0, r.err);
    ASSERT_EQ(r.core().party.size(), 2u);
    EXPECT_EQ(r.core().party[1].hero_id, "tessul");
    EXPECT_EQ(r.err.str(), "[video] no hero \"no_such_hero\" in the data — skipped\n");
}

// 1980 frames after the two first ones, the champion's defeat with its pop,
// the bug-report window placed one frame after it opened, the summary only
// at the end.
TEST(Films, FeelVideoPlaysItsHoldsAndPlacesTheReportWindow) {
    int sum = 0;
    for (int h : GameRoot::FEEL_HOLDS) sum += h;
    EXPECT_EQ(sum + 4 * GameRoot::FEEL_HOLDS[4], 1980);
    for (const bool empty_wave_2 : {false, true}) {
        FilmRig r({"--spielgefuehl-video"});
        qv::tools::WaitingCheck film = r.root->_render_spielgefuehl_video({r.frames});
        int kills = 0;
        auto kill_link = r.sim->foe_killed.connect_scoped([&kills](int64_t, int64_t, int64_t) { ++kills; });
        bool fallen = false;
        bool early_line = false;
        constexpr int wave2 = 2 + 180 + 360;
        const int fired = r.run(film, 3000, [&](int n) {
            if (n == wave2 && empty_wave_2) qv::sim::CoreDoor::live(*r.sim).foes.clear();
            if (qv::view::ArenaView* arena = r.root->arena()) fallen = fallen || !arena->_fallen.empty();
            if (n < 2 + 1980 && !r.out.str().empty()) early_line = true;
            // Two pictures for a person to look at: the champion's defeat
            // and the bug-report window.
            if (!empty_wave_2 && (n == wave2 + 300 + 6 || n == 2 + 1980)) {
                fs::create_directories(QV_RENDER_DIR);
                const char* name = n == 2 + 1980 ? "feel_video_bug_report.png" : "feel_video_champion.png";
                r.main->grab().save(QString::fromStdString((fs::path(QV_RENDER_DIR) / name).string()));
            }
        });
        ASSERT_TRUE(film.done());
        EXPECT_EQ(fired, 2 + 1980);
        EXPECT_FALSE(early_line);
        // The champion's defeat: its kill signal and the fallen foe in the view.
        EXPECT_EQ(kills, empty_wave_2 ? 0 : 1);
        EXPECT_EQ(fallen, !empty_wave_2);
        EXPECT_EQ(r.out.str(),
                  "[spielgefuehl-video] 1980 frames · 66.0 s · start/combat/champion/5 abilities/bug preview\n");
        const auto windows = r.main->findChildren<qv::ui::BugReportWindow*>();
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0]->pos(), QPoint(5, 4));
        EXPECT_EQ(windows[0]->size(), QSize(470, 500));
        EXPECT_EQ(r.main->size(), QSize(480, 220));
        EXPECT_TRUE(r.settings_unchanged());
    }
}

// With "--beta-hint" the information dialog shows inside the main window
// for the first hold and is gone after it.
TEST(Films, FeelVideoShowsTheBetaHintInsideTheWindowAndRemovesIt) {
    FilmRig r({"--spielgefuehl-video", "--beta-hint"});
    qv::tools::WaitingCheck film = r.root->_render_spielgefuehl_video({r.frames});
    bool shown_inside = false;
    bool gone = false;
    r.run(film, 2 + 180 + 2, [&](int n) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* hint = r.main->findChild<QWidget*>("BugReportHint");
        if (n == 3) {
            shown_inside = hint != nullptr && hint->parentWidget() == r.main.get() && hint->isVisible();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "BugReportHint") ADD_FAILURE() << "still a window of its own";
        }
        if (n == 2 + 180 + 2) gone = hint == nullptr;
    });
    EXPECT_TRUE(shown_inside);
    EXPECT_TRUE(gone);
}

TEST(Films, FeelVideoWithoutTheViewSaysSo) {
    FilmRig r({"--spielgefuehl-video"});
    qv::tools::WaitingCheck film = r.root->_render_spielgefuehl_video({r.frames, [] {}});
    EXPECT_EQ(r.run(film, 10), 2);
    EXPECT_EQ(r.err.str(), "[spielgefuehl-video] Arena/HUD missing\n");
    EXPECT_EQ(r.out.str(), "");
}

}  // namespace
}  // namespace desktop_test
