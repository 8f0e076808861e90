// Two minutes of the real game through the battle view's reactions, drawn
// offscreen at the companion size: eight frames go to renders/fx_run_*.png
// (arrows and bolts in flight, merged damage numbers, deaths with "+gold",
// a loot box, the chest bubble), and the marks stay within their caps.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>

#include "platform/folder_data_source.h"
#include "sim/host.h"
#include "sim/sim_api.h"
#include "view/arena_fx.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/fighter.h"
#include "view/live_sim_port.h"
#include "view/qt_canvas.h"

namespace fs = std::filesystem;

namespace qv::view {

namespace {

struct Wiring {
    std::vector<sim::ScopedConnection> c;
    Wiring(sim::SimSignals& s, ArenaFx& fx) {
        c.push_back(s.hero_attacked.connect_scoped([&fx](int64_t h, int64_t f, int64_t d, bool k) { fx.on_hero_attacked(h, f, d, k); }));
        c.push_back(s.foe_attacked.connect_scoped([&fx](int64_t f, int64_t h, int64_t d) { fx.on_foe_attacked(f, h, d); }));
        c.push_back(s.foe_killed.connect_scoped([&fx](int64_t f, int64_t g, int64_t x) { fx.on_foe_killed(f, g, x); }));
        c.push_back(s.hero_power_attack.connect_scoped([&fx](int64_t h, std::string k, int64_t t, int64_t n, int64_t hits) {
            fx.on_power_attack(h, k, t, n, hits);
        }));
        c.push_back(s.hero_leveled.connect_scoped([&fx](int64_t h, int64_t l) { fx.on_hero_leveled(h, l); }));
        c.push_back(s.hero_downed.connect_scoped([&fx](int64_t h, double r) { fx.on_hero_downed(h, r); }));
        c.push_back(s.hero_revived.connect_scoped([&fx](int64_t h) { fx.on_hero_revived(h); }));
        c.push_back(s.party_wiped.connect_scoped([&fx]() { fx.on_party_wiped(); }));
        c.push_back(s.loot_kept.connect_scoped([&fx](int64_t g, int64_t f) { fx.on_loot_kept(g, f); }));
        c.push_back(s.loot_found.connect_scoped([&fx](int64_t g, std::string k) { fx.on_loot_found(g, k); }));
        c.push_back(s.wave_started.connect_scoped([&fx](std::string l, int64_t w, bool b, int64_t n) { fx.on_wave_started(l, w, b, n); }));
        c.push_back(s.wave_cleared.connect_scoped([&fx](std::string l, int64_t w, double t, bool r) { fx.on_wave_cleared(l, w, t, r); }));
        c.push_back(s.league_changed.connect_scoped([&fx](std::string l, int64_t i) { fx.on_league_changed(l, i); }));
        c.push_back(s.simulated.connect_scoped([&fx](double dt) { fx.step(dt); }));
    }
};

QImage draw(ArenaState& st, ArenaFx& fx, const Texture& flare) {
    QImage img(int(st.window_w), int(st.window_h), QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(24, 30, 28));
    QPainter painter(&img);
    QtCanvas canvas(painter);
    const auto stage = st.compute_stage();
    canvas.set_transform(stage.as_transform());
    const auto [left, right] = st.sicht_x();
    const double top = -stage.oy / stage.s;
    canvas.rect({left, top, right - left, st.foot_y() - top}, Color::hex("3d5a58"));
    canvas.rect({left, st.foot_y(), right - left, 40}, Color::hex("5a4a36"));
    fx.draw_kiri(canvas);
    Fighter::begin_frame();
    st.draw_units(canvas);
    canvas.set_transform(stage.as_transform());
    fx.draw_sparks(canvas, flare);
    fx.draw_vfx(canvas, flare);
    fx.draw_flights(canvas);
    fx.draw_pixelfx_active(canvas);
    fx.draw_kometen(canvas, top);
    fx.draw_blasen(canvas);
    fx.draw_pops(canvas);
    painter.end();
    return img;
}

}  // namespace

TEST(FxLiveRun, TwoMinutesOfTheRealGameThroughTheReactions) {
    Assets::set_root(QV_PACKAGE_DIR);
    Fighter::forget_caches();
    platform::FolderDataSource data{fs::path(QV_SOURCE_DIR)};
    sim::FakeClock clock;
    sim::MemoryLogSink log;
    sim::SimEnv env{data, log, clock};
    sim::SimAPI sim(env);
    sim.debug_reset(20240);
    sim.set_paused(false);
    LiveSimPort port(sim);
    ArenaState st(port);
    st.window_w = 480;
    st.window_h = 220;
    ArenaFx fx(st, 99);
    fx.hooks.measure = [](std::string_view t, double size) {
        return BundledFont::text_width(QString::fromUtf8(t.data(), qsizetype(t.size())), size);
    };
    fx.sync_from_world();
    fx.grade_names = sim.loot_grade_names();
    Wiring wiring(sim, fx);
    const Texture flare = Assets::load("assets/vfx/fx_flare.png");

    const fs::path dir = fs::path(QV_RENDER_DIR);
    fs::create_directories(dir);
    enum Seen { Flight, Merged, Gold, Box, Bubble, N };
    const char* names[N] = {"flight", "merged", "gold", "box", "bubble"};
    bool seen[N] = {};
    int saved = 0;
    size_t most_flights = 0, most_vfx = 0, most_pops = 0, most_particles = 0;
    const double dt = 1.0 / 30;
    for (int frame = 0; frame < 120 * 30; ++frame) {
        clock.advance_ms(33);
        sim.frame_step(dt);
        st.motion_time += dt;
        most_flights = std::max(most_flights, fx.flug.size());
        most_vfx = std::max(most_vfx, fx.vfx.size());
        most_pops = std::max(most_pops, fx.pops.size());
        most_particles = std::max(most_particles, fx.teilchen.size());
        bool now[N] = {};
        for (const auto& f : fx.flug) now[Flight] = now[Flight] || (!f.is_melee() && f.delay <= 0);
        for (const auto& p : fx.pops) {
            // A merge restarts the life but not the age.
            now[Merged] = now[Merged] || (p.ziel >= 0 && p.life + p.age > 0.8 + 1e-6);
            now[Gold] = now[Gold] || (!p.text.empty() && p.text[0] == '+');
        }
        for (const auto& k : fx.kiri) now[Box] = now[Box] || k.age >= 0.2;
        now[Bubble] = fx.blase.has_value() && fx.blase->age > 0.2;
        for (int s = 0; s < N; ++s) {
            if (now[s] && !seen[s] && saved < 8) {
                seen[s] = true;
                draw(st, fx, flare).save(QString::fromStdString((dir / ("fx_run_" + std::to_string(saved++) + "_" + names[s] + ".png")).string()));
            }
        }
        if (frame % 900 == 450 && saved < 8)
            draw(st, fx, flare).save(QString::fromStdString((dir / ("fx_run_" + std::to_string(saved++) + "_t" + std::to_string(frame / 30) + ".png")).string()));
    }
    std::printf("  flights %zu, effects %zu, texts %zu, particles %zu at most; seen flight %d merged %d gold %d box %d bubble %d\n",
                most_flights, most_vfx, most_pops, most_particles, seen[Flight], seen[Merged], seen[Gold], seen[Box], seen[Bubble]);
    EXPECT_LE(most_flights, size_t(fx::FLUG_MAX));
    EXPECT_LE(most_vfx, 28u);
    EXPECT_LE(most_pops, 5u);
    EXPECT_LE(most_particles, 90u);
    EXPECT_TRUE(seen[Flight]);
    EXPECT_TRUE(seen[Gold]);
    EXPECT_TRUE(seen[Merged]);
}

}  // namespace qv::view
