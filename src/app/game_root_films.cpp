// The root object's films: the trailer over the live game, and the ability
// video over a staged fight. Each film frame is the main window's picture
// taken right after the main loop drew a frame, written as "f_%05d.png".
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QImageWriter>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/film_layers.h"
#include "app/game_root.h"
#include "services/settings.h"
#include "sim/balance_paths.h"
#include "sim/core_door.h"
#include "tools/auto_rules.h"
#include "tools/tool_text.h"
#include "online/bug_report_client.h"
#include "ui/account/bug_report_window.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/main_window.h"
#include "ui/hud/hud_script.h"
#include "ui/world/clan_view.h"
#include "view/live_sim_port.h"
#include "view/view_tr.h"

namespace qv::app {

namespace fs = std::filesystem;

namespace {

// The near-black green behind the films' game view.
const QColor FILM_CLEAR = QColor::fromRgbF(0.04f, 0.045f, 0.04f);

std::string frame_name(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "f_%05d.png", n);
    return name;
}

// The window's picture now, as the next frame file; false when it could not
// be written.
bool write_frame(QWidget& window, const fs::path& folder, int n) {
    const QImage img = window.grab().toImage();
    QImageWriter writer(QString::fromStdString((folder / frame_name(n)).string()), "png");
    return writer.write(img);
}

// An opaque window over the clear colour at exactly w x h.
void film_window(QWidget& window, int w, int h, const QColor& clear) {
    window.setAttribute(Qt::WA_TranslucentBackground, false);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, clear);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setFixedSize(w, h);
}

}  // namespace

fs::path GameRoot::film_folder(const fs::path& folder) {
    std::string dir = folder.string();
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    return dir;
}

tools::WaitingCheck GameRoot::_render_trailer(FilmRun run, fs::path folder, std::span<const view::TrailerBeat> beats) {
    using view::Trailer;
    std::ostream& out = d_.out ? *d_.out : std::cout;
    std::ostream& err = d_.err ? *d_.err : std::cerr;
    sim::SimAPI& sim = d_.sim;
    // 1. The view and the HUD as in a normal start; no sound service is made
    //    for a film, so nothing sounds.
    if (run.build_view) {
        run.build_view();
    } else {
        _build_view();
        d_.window.show();
    }
    film_window(d_.window, Trailer::W, Trailer::H, FILM_CLEAR);
    // 2. Forty simulated minutes of play and buying, nothing drawn.
    for (int i = 0; i < 40; ++i) {
        sim.debug_fast_forward(60.0);
        tools::autobuy(sim);
    }
    // 3. The capsule layer (hidden) and the caption overlay above it.
    auto* capsule = new CapsuleLayer(&d_.window);
    capsule->hide();
    d_.window.add_layer(capsule);
    auto* overlay = new TrailerOverlay(&d_.window);
    d_.window.add_layer(overlay);
    overlay->show();
    // 4. The folder.
    const fs::path dir = film_folder(folder);
    const int all = Trailer::total_frames(beats);
    int n = 0;
    int failed = 0;
    sim::SimCore& core = sim::CoreDoor::live(sim);
    const double threshold = core.d.b(sim::bal::COMBAT_DANGER_THRESHOLD);
    for (const view::TrailerBeat& beat : beats) {
        const bool capsule_beat = beat.mode == "capsule";
        if (capsule_beat) {
            capsule->capsule.setup(Trailer::W, Trailer::H, sim.clan_seed());
            // Over everything drawn since (a clan view), the captions above it.
            capsule->raise();
            overlay->raise();
        }
        capsule->setVisible(capsule_beat);
        if (beat.mode == "clan" && hud_) ui::ClanView::show_over(hud_, *port_, false, false);
        // The danger beat: every standing hero at 80 % of the danger line,
        // so the core enters danger by its own rule and the HUD pulses.
        std::vector<double> hp_before;
        for (const sim::HeroRecord& h : core.party) hp_before.push_back(h.hp);
        for (int i = 0; i < Trailer::frames_of(beat); ++i) {
            if (beat.danger) {
                for (sim::HeroRecord& h : core.party)
                    if (!h.out && h.hp > 0.0) h.hp = 0.8 * threshold * core.hero_hp_max(h);
            }
            const double t = static_cast<double>(i) / Trailer::FPS;
            sim.debug_fast_forward(beat.sim);
            overlay->set_caption(std::string(beat.text), t, beat.hold, beat.low);
            co_await tools::wait_for(run.frames, 0.0);
            if (!write_frame(d_.window, dir, n)) ++failed;
            ++n;
        }
        if (beat.danger) {
            for (std::size_t k = 0; k < core.party.size() && k < hp_before.size(); ++k) core.party[k].hp = hp_before[k];
        }
        if (beat.mode == "clan") {
            for (ui::ClanView* view : d_.window.findChildren<ui::ClanView*>()) view->schliessen();
        }
    }
    if (failed > 0) err << tools::strf("[trailer] %d von %d Bildern nicht geschrieben — Pfad prüfen", failed, all) << "\n";
    const int written = n - failed;
    out << tools::strf("[trailer] %d Bilder in %s · %.1f s bei %d fps", written, dir.string().c_str(),
                       static_cast<double>(written) / Trailer::FPS, Trailer::FPS)
        << "\n";
    out.flush();
}

void GameRoot::_hold_still() {
    sim::SimCore& core = sim::CoreDoor::live(d_.sim);
    d_.sim.set_processing(false);
    core._paused = true;
    core._offline_rest = 0.0;
    core._offline_gesamt = 0.0;
    core._holt_nach = false;
}

void GameRoot::_stage_video(int64_t seed, std::span<const std::string_view> party, double x, std::ostream& err) {
    sim::SimAPI& sim = d_.sim;
    sim.set_processing(false);
    sim.debug_reset(seed);
    _hold_still();
    sim::SimCore& core = sim::CoreDoor::live(sim);
    core.party.clear();
    for (const std::string_view id : party) {
        const sim::Json& def = core.d.hero_by_id(id);
        if (!def.is_object() || def.empty()) {
            err << "[video] no hero \"" << id << "\" in the data — skipped\n";
            continue;
        }
        sim::HeroRecord hero = core._make_hero(def);
        hero.x = x;
        core.party.push_back(std::move(hero));
    }
    core.playtime = VIDEO_PLAYTIME;
    core.stat_inputs_changed();
}

void GameRoot::_video_wave(int64_t league_index, int64_t wave_number) {
    sim::SimCore& core = sim::CoreDoor::live(d_.sim);
    core.league = league_index;
    core.wave = wave_number;
    core.encounter_in_wave = core.encounters_for(league_index, wave_number);
    core._spawn_wave();
    _hold_still();
}

tools::WaitingCheck GameRoot::_render_ability_video(FilmRun run, fs::path folder) {
    constexpr int FPS = 30;
    constexpr int PER_KIND = 12;
    std::ostream& out = d_.out ? *d_.out : std::cout;
    std::ostream& err = d_.err ? *d_.err : std::cerr;
    sim::SimAPI& sim = d_.sim;
    // 1. The staged game.
    static constexpr std::array<std::string_view, 4> PARTY = {"orvellin", "tessul", "crimson_ronin", "drowned_spirit"};
    _stage_video(ABILITY_SEED, PARTY, 60.0, err);
    // 2. The view over it, held still, in its window.
    if (run.build_view) {
        run.build_view();
    } else {
        _build_view();
        d_.window.show();
    }
    _hold_still();
    film_window(d_.window, ABILITY_W, ABILITY_H, FILM_CLEAR);
    // 3. The folder, then one frame.
    const fs::path dir = film_folder(folder);
    co_await tools::wait_for(run.frames, 0.0);
    // 4. The wave, its first foe in reach.
    _video_wave(2, 2);
    sim::SimCore& core = sim::CoreDoor::live(sim);
    if (!core.foes.empty()) core.foes[0].x = 80.0;
    const int all = static_cast<int>(VIDEO_KINDS.size()) * PER_KIND;
    int n = 0;
    int failed = 0;
    for (const std::string_view kind : VIDEO_KINDS) {
        // Each kind starts on a clean view.
        if (arena_) {
            arena_->_powers.clear();
            arena_->_power.reset();
            arena_->_pops.clear();
        }
        sim.hero_power_attack.emit(3, std::string(kind), 9999, 3, 1);
        for (int i = 0; i < PER_KIND; ++i) {
            _hold_still();
            core.playtime = VIDEO_PLAYTIME;
            sim.simulated.emit(1.0 / FPS);
            co_await tools::wait_for(run.frames, 0.0);
            if (!write_frame(d_.window, dir, n)) ++failed;
            ++n;
        }
    }
    out << tools::strf("[ability-video] %d/%d Bilder in %s", n - failed, all, dir.string().c_str()) << "\n";
    out.flush();
}

}  // namespace qv::app

namespace qv::app {

tools::WaitingCheck GameRoot::_render_spielgefuehl_video(FilmRun run) {
    constexpr int FPS = 30;
    std::ostream& out = d_.out ? *d_.out : std::cout;
    std::ostream& err = d_.err ? *d_.err : std::cerr;
    sim::SimAPI& sim = d_.sim;
    sim::SimCore& core = sim::CoreDoor::live(sim);
    // One film frame of the held game: the view's timers move by 1/30 s.
    const auto hold_frame = [this, &sim, &core] {
        _hold_still();
        core.playtime = VIDEO_PLAYTIME;
        sim.simulated.emit(1.0 / FPS);
    };
    const auto foes_at = [&core](double x, bool all) {
        for (std::size_t i = 0; i < core.foes.size(); ++i)
            if (all || i == 0) core.foes[i].x = x;
    };
    // 1. No sound service is made for a film; the staged game, wave 1.
    static constexpr std::array<std::string_view, 4> PARTY = {"orvellin", "tessul", "blossom_ghost", "drowned_spirit"};
    _stage_video(FEEL_SEED, PARTY, 72.0, err);
    _video_wave(2, 1);
    foes_at(76.0, true);
    // 2. Opaque over the companion window's colour and size, other windows
    //    inside it; then the view and two frames.
    film_window(d_.window, 480, 220, QColor(0x10, 0x17, 0x13));
    if (run.build_view) {
        run.build_view();
    } else {
        _build_view();
        d_.window.show();
    }
    co_await tools::wait_for(run.frames, 0.0);
    co_await tools::wait_for(run.frames, 0.0);
    // 3. The view and the HUD.
    if (!arena_ || !hud_) {
        err << "[spielgefuehl-video] Arena/HUD missing\n";
        co_return;
    }
    int frames = 0;
    // Step 1: the beta information, when this run shows it.
    hud_->_show_bug_report_hint(false);
    // Drawn inside the main window for the recorder, as the other windows
    // (also when the HUD's start-up showed it already).
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "BugReportHint") ui::AuxWindowLayout::embed_mobile(w, &d_.window);
    for (int i = 0; i < FEEL_HOLDS[0]; ++i, ++frames) {
        hold_frame();
        co_await tools::wait_for(run.frames, 0.0);
    }
    // Step 2: the dialog away; the party faces wave 1.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "BugReportHint") w->deleteLater();
    for (QWidget* w : d_.window.findChildren<QWidget*>("BugReportHint")) w->deleteLater();
    for (int i = 0; i < FEEL_HOLDS[1]; ++i, ++frames) {
        hold_frame();
        co_await tools::wait_for(run.frames, 0.0);
    }
    // Step 3: wave 2.
    _video_wave(2, 2);
    foes_at(76.0, false);
    for (int i = 0; i < FEEL_HOLDS[2]; ++i, ++frames) {
        hold_frame();
        co_await tools::wait_for(run.frames, 0.0);
    }
    // Step 4: the champion's defeat, when a foe stands.
    if (!core.foes.empty()) {
        const sim::FoeRecord champion = core.foes.front();
        sim.foe_killed.emit(champion.slot, champion.gold, champion.xp);
        core.foes.clear();
        if (arena_) {
            arena_->_pop({240, 86}, view::vtr("VICTORY"), view::Color::hex("f2c56b"), -1, 0, true, 22);
            arena_->_vfx_spawn({240, 112}, "levelring", 0.42);
        }
    }
    for (int i = 0; i < FEEL_HOLDS[3]; ++i, ++frames) {
        hold_frame();
        co_await tools::wait_for(run.frames, 0.0);
    }
    // Step 5: wave 3 and the five power attacks.
    _video_wave(2, 3);
    foes_at(76.0, false);
    for (const std::string_view kind : VIDEO_KINDS) {
        sim.hero_power_attack.emit(3, std::string(kind), 9999, 3, 1);
        for (int i = 0; i < FEEL_HOLDS[4]; ++i, ++frames) {
            hold_frame();
            co_await tools::wait_for(run.frames, 0.0);
        }
    }
    // Step 6: the bug-report window with the current frame.
    QPointer<ui::HudScript> hud = hud_;
    online::BugReportClient* client = hud_->bug_report_client();
    QPointer<QWidget> main(&d_.window);
    auto report = std::make_shared<QPointer<QWidget>>();
    client->capture_last_frame([main] { return main ? main->grab().toImage() : QImage(); },
                               [hud, client, main, report](const std::string& path) {
                                   if (!hud || !main) return;
                                   QWidget* window = ui::BugReportWindow::open(hud, path, client);
                                   // Drawn inside the main window for the recorder.
                                   ui::AuxWindowLayout::embed_mobile(window, main);
                                   *report = window;
                               });
    bool placed = false;
    for (int i = 0; i < FEEL_HOLDS[5]; ++i, ++frames) {
        hold_frame();
        co_await tools::wait_for(run.frames, 0.0);
        if (QWidget* window = *report; !placed && window) {
            // One frame after it opened.
            placed = true;
            window->setMinimumSize(0, 0);
            window->resize(470, 500);
            window->move(5, 4);
        }
    }
    out << tools::strf("[spielgefuehl-video] %d frames · %.1f s · start/combat/champion/5 abilities/bug preview",
                       frames, static_cast<double>(frames) / FPS)
        << "\n";
    out.flush();
}

}  // namespace qv::app
