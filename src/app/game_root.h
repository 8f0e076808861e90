// GameRoot: the root of the main scene. It reads the run's user arguments,
// builds the battle view and the HUD layer over it (_build_view), leads a new
// player through the first-run flow (start prompt, player name, first
// fighter, information step), re-opens the player-name dialog when the
// market server refuses a name, and owns the capture step of the screenshot
// option (_capture_after).
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/records.h"
#include "tools/frame_wait.h"
#include "tools/tool_args.h"
#include "ui/hud/defeat_notice.h"
#include "ui/hud/hud_script.h"
#include "view/arena_view.h"
#include "view/trailer.h"

namespace qv::audio {
class Audio;
}
namespace qv::sim {
class SimAPI;
}
namespace qv::services {
class SaveGame;
class Settings;
class WindowManager;
}  // namespace qv::services
namespace qv::view {
class ArenaView;
class LiveSimPort;
}  // namespace qv::view
namespace qv::online {
class BugReportClient;
class MarketClient;
}
namespace qv::online {
class UpdateClient;
}
namespace qv::ui {
class HudScript;
class MusicSource;
using MarketClient = online::MarketClient;
using UpdateClient = online::UpdateClient;
class MainWindow;
class PlayerNameDialog;
class LiveMarketPort;
class StarterWindow;
}  // namespace qv::ui

namespace qv::app {

class GameRoot : public QObject {
    Q_OBJECT
    friend struct GameRootProbe;

public:
    // Capture options that force the English interface (unless "--language").
    static const std::vector<std::string_view> MARKETING_ARGS;
    // The seed of a fresh game in a debug capture with "--neu".
    static constexpr int64_t CAPTURE_SEED = 20260809;

    struct Deps {
        sim::SimAPI& sim;
        services::Settings& settings;
        ui::MainWindow& window;
        tools::ToolArgs args;
        services::WindowManager* wm = nullptr;
        services::SaveGame* save = nullptr;
        std::filesystem::path user_dir;
        std::ostream* out = nullptr;
        // Ends the program with the status; default QCoreApplication::exit.
        std::function<void(int)> quit;
        // The sound service (the HUD's sounds and the target of its toasts).
        audio::Audio* audio = nullptr;
        // The online clients the HUD shows (stand-ins until the online services).
        ui::UpdateClient* update = nullptr;
        online::BugReportClient* bug_report = nullptr;
        ui::MarketClient* market = nullptr;
        // The program's info log (the HUD names every new toast there).
        std::function<void(const std::string&)> log_info = {};
        // Where the capture's notices go; default std::cerr.
        std::ostream* err = nullptr;
        // Starts a usage session (the menu row "Anonymous usage statistics"
        // after its flip); absent without the usage service.
        std::function<void()> begin_usage_session = {};
    };

    explicit GameRoot(Deps deps, QObject* parent = nullptr);
    ~GameRoot() override;

    // The arena (the battle view at y 0), then the HUD layer over it; both
    // are children of the main window, in that order. Returns the HUD.
    ui::HudScript* _build_view();
    view::ArenaView* arena() const { return arena_; }
    ui::HudScript* hud() const { return hud_; }
    // The views' seam over the live game (made with the view).
    view::LiveSimPort* port() const { return port_.get(); }

    // The normal start (also "--screenshot" and any argument no tool mode
    // takes): view, name responses, first-run flow, the capture.
    void normal_start();

    // What step 4 of the normal start reads from the arguments.
    struct CaptureOptions {
        std::string path;     // as given, or "shot.png"
        double wait = 10.0;
        bool windowed = false;
        std::optional<std::pair<int, int>> size;
        bool rich = false;
        bool clan = false;
        bool out_hero = false;    // "--ausfall"
        bool band = false;        // "--band"
        bool chronicle = false;   // "--chronik"
        bool menu = false;        // "--menu"
        int64_t page = 0;         // "--seite N" (0 when absent or no whole number)
    };
    static CaptureOptions capture_options(const tools::ToolArgs& args);
    // "--breite W [H]": H only when the next argument is a positive whole
    // number, else W × 0.29 cut to a whole number; nullopt when W is none.
    static std::optional<std::pair<int, int>> breite(const tools::ToolArgs& args);
    // Step 11 and 12 of the capture: one drawn frame, the tree of controls,
    // the PNG at the path and the "[shot]" and "[alpha]" lines. True when written.
    bool capture_now(const std::string& path);
    // Whether this is a Debug build ("--neu" starts a fresh game only there).
    static bool debug_build();

    // ---- Films (game_root_films.cpp): numbered PNG frames of the running
    //      or a staged game, each frame taken after the main loop drew it.
    // The staged videos: seeds, play time, the ability video's window and
    // the five power kinds in their order.
    static constexpr int64_t ABILITY_SEED = 28102026;
    static constexpr int64_t FEEL_SEED = 29102026;
    static constexpr double VIDEO_PLAYTIME = 49 * 60.0;
    static constexpr int ABILITY_W = 960;
    static constexpr int ABILITY_H = 360;
    static constexpr std::array<std::string_view, 5> VIDEO_KINDS = {"thunder_lance", "starfall", "magma_breaker",
                                                                    "crystal_prison", "lotus_burst"};
    struct FilmRun {
        // The frames the film waits on (the main loop's, or a test's by hand).
        tools::FrameSource& frames;
        // Builds the battle view and the HUD and shows the window; default
        // _build_view and show.
        std::function<void()> build_view = {};
    };
    // The film's folder: trailing "/" and "\" removed ("/" alone stays),
    // created with its parents when missing.
    static std::filesystem::path film_folder(const std::filesystem::path& folder);
    // The trailer over the live game (the storyboard `beats`); its two lines
    // on the outputs; ends when the last frame is written.
    tools::WaitingCheck _render_trailer(FilmRun run, std::filesystem::path folder,
                                        std::span<const view::TrailerBeat> beats = view::Trailer::BEATS);
    // The five power attacks of a staged fight, twelve frames each.
    tools::WaitingCheck _render_ability_video(FilmRun run, std::filesystem::path folder);
    // The feel video for an outside recorder: 1980 frames (66 s at 30 fps)
    // of a staged fight at 480 x 220, no file written; its line at the end.
    tools::WaitingCheck _render_spielgefuehl_video(FilmRun run);
    // The feel video's steps in film frames (holds of 6, 12, 10, 6, 5 x 4 and 12 s).
    static constexpr std::array<int, 6> FEEL_HOLDS = {180, 360, 300, 180, 120, 360};

private:
    // First-run flow.
    void _open_first_run_windows(const tools::ToolArgs& args, ui::HudScript* hud);
    void _begin_first_run();
    void _open_starter_selection(const std::string& player_name = "");
    void _finish_first_run();
    void _restore_first_run_size();
    int _first_run_preset = -1;
    QPointer<ui::HudScript> _first_run_hud;

    // The market server's answer to a player-name registration.
    void _on_player_name_response(int code, const sim::StateJson& response, const std::string& error);

    // Capture.
    void _capture_after(double seconds, const std::string& path, bool rich = false, bool clan = false);
    // Prints every control below the node with name, position, size and
    // visibility, indented by depth.
    static void _dump_rects(const QObject* node, int depth, std::ostream& out);
    // Steps 7 to 10 of the capture over the HUD: the first hero out, the
    // widest toasts, the clan view, an inline menu. The opened menu, if any.
    QWidget* _capture_extras(const CaptureOptions& o);
    // The widest translated achievement name and hint at the toast sizes.
    std::pair<std::string, std::string> widest_achievement_texts() const;

    // ---- Films (game_root_films.cpp): the staged game
    // The staged game held still: paused, no catch-up, no step of the
    // facade's own (the captures re-apply it before every film frame).
    void _hold_still();
    // The staged game of both videos: a new game of the seed with the party
    // of these ids (an id the data lacks is skipped with a line on `err`) at x.
    void _stage_video(int64_t seed, std::span<const std::string_view> party, double x, std::ostream& err);
    // A wave of the staged game: league index, wave, its last encounter, spawned.
    void _video_wave(int64_t league_index, int64_t wave_number);

    std::filesystem::path absolute_capture_path(const std::string& path) const;
    // The one window context of the run: the port, the settings, the save,
    // the sound service's hooks and the HUD's settings menu.
    void _set_window_context();

    Deps d_;
    std::unique_ptr<view::LiveSimPort> port_;
    std::unique_ptr<ui::MusicSource> music_;  // the context's music box source
    std::unique_ptr<ui::LiveMarketPort> market_port_;  // the windows' seam over d_.market
    QPointer<view::ArenaView> arena_;
    QPointer<ui::HudScript> hud_;
    QPointer<ui::DefeatNotice> defeat_notice_;
    bool start_connected_ = false;
    bool name_connected_ = false;
    QPointer<ui::StarterWindow> starter_;
    QPointer<ui::PlayerNameDialog> name_dialog_;
};

}  // namespace qv::app
