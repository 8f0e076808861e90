// Benchmarks of the battle view's drawing: one stage frame with four
// heroes, four foes and a boss from the baked strips at the companion size
// and the large preset, and the decoded bytes the strip caches hold; the
// live view's whole pass with its status strip. Needs the baked package of
// the same build folder.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QWidget>

#include "view/arena_state.h"
#include "view/arena_view.h"
#include "../tests/view/fake_sim_port.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/fighter.h"
#include "view/qt_canvas.h"

namespace qv::view {

namespace {

// A battle that stands still: the constructor fills one party and one foe list, party() and foes()
// hand out copies of them, and the other overrides give fixed answers. Whatever differs between
// two frames therefore comes from the benchmark loop.
class BenchPort final : public testing::FakeSimPort {
public:
    BenchPort() {
        // Each pair is hero_id, then class_id.
        const char* heroes[][2] = {{"crimson_ronin", "klinge"}, {"dust_scout", "speer"}, {"azure_knight", "waechter"}, {"blossom_ghost", "bogen"}};
        for (int i = 0; i < 4; ++i) {
            sim::PartySnapshot h;
            h.slot = i;
            h.hero_id = heroes[i][0];
            h.class_id = heroes[i][1];
            // Slots 0 to 3 stand at x 40, 32, 24 and 16, with 60, 70, 80 and 90 of 100 hit points.
            h.x = 40 - 8 * i;
            h.hp = 60 + 10 * i;
            h.hp_max = 100;
            p.push_back(h);
        }
        const char* foes[][2] = {{"foe_ashigaru", "klinge"}, {"foe_yari_guard", "speer"}, {"foe_bandit_archer", "bogen"}, {"foe_oni", "klinge"}};
        for (int i = 0; i < 4; ++i) {
            sim::FoeRecord f;
            f.slot = i;
            f.sprite = foes[i][0];
            f.kampfart = foes[i][1];
            // Derived from the kampfart set just above, so it has to follow that line; only the
            // third foe, with "bogen", comes out ranged.
            f.ranged = f.kampfart == "bogen";
            // x runs 55, 61, 67, 73 and the boss follows at 92, so the foes all have a greater x
            // than the foremost hero at 40.
            f.x = 55 + 6 * i;
            f.hp = 30;
            f.hp_max = 50;
            fs.push_back(f);
        }
        sim::FoeRecord boss;
        // Continues after the loop's slots 0 to 3, which keeps each foe's slot unique.
        boss.slot = 4;
        boss.sprite = "boss_eisen";
        boss.is_boss = true;
        boss.x = 92;
        boss.hp = boss.hp_max = 1000;
        fs.push_back(boss);
    }
    std::vector<sim::PartySnapshot> p;
    std::vector<sim::FoeRecord> fs;
    sim::SimSignals sig;
    // Each call copies p into a new shared vector, so a later change to p does not reach a view
    // already handed out. A call made inside the timed loop pays for that copy.
    PartyView party() const override { return PartyView(std::make_shared<const std::vector<sim::PartySnapshot>>(p)); }
    // The item windows' views and commands: nothing here.
    std::vector<sim::StashView> stash() const override { return {}; }
    std::vector<sim::BuyBackView> sold_loot() const override { return {}; }
    int64_t inventory_capacity() const override { return 24; }
    int64_t stash_capacity() const override { return 72; }
    int64_t stash_salvage_shards(int64_t) const override { return 0; }
    bool stash_salvage_full(int64_t) const override { return false; }
    std::optional<sim::SynthesisOffer> synthesis_offer(int64_t) const override { return std::nullopt; }
    int64_t synthesis_ready_count(const std::string&, int64_t, bool) const override { return 0; }
    std::optional<sim::ForgeOffer> forge_offer(int64_t) const override { return std::nullopt; }
    sim::StateJson engraving_catalog() const override { return sim::StateJson::object(); }
    sim::StateJson inscription_catalog() const override { return sim::StateJson::object(); }
    bool buy_back_loot(int64_t) override { return false; }
    bool take_from_stash(int64_t, const std::string&) override { return false; }
    int64_t take_all_from_stash() override { return 0; }
    bool sell_from_stash(int64_t, const std::string&) override { return false; }
    bool salvage_from_stash(int64_t, const std::string&) override { return false; }
    int64_t store_all_loot() override { return 0; }
    bool forge_loot(int64_t, int64_t) override { return false; }
    std::vector<sim::FoeRecord> foes() const override { return fs; }
    sim::WorldSnapshot world() const override { return {}; }
    std::string league_name_at(int64_t) const override { return {}; }
    sim::EconomySnapshot economy() const override { return {}; }
    sim::EquipmentSnapshot equipment() const override { return {}; }
    // Matches none of the party's slots, which are 0 to 3.
    int64_t focus_slot() const override { return -1; }
    bool is_paused() const override { return false; }
    bool marching() const override { return true; }
    double offline_anteil() const override { return 1.0; }
    double sprint_multiplier() const override { return 1.7; }
    int64_t clan_seed() const override { return 1; }
    bool class_ranged(const std::string& c) const override { return c == "bogen" || c == "magier"; }
    sim::SimSignals& sim_signals() override { return sig; }
    // The merchant's views: none here.
    bool can_bind_market_item() const override { return false; }
    // Runs the function on the caller's thread before returning, so nothing is queued and no event
    // loop is needed to carry it out.
    void post(std::function<void()> fn) override { fn(); }
    int64_t set_focus(int64_t) override { return -1; }
    bool release_power(int64_t) override { return false; }
    bool revive_hero(int64_t) override { return false; }
};

// Range 0 is the width and range 1 the height in pixels. The port, the stage state and the image
// are made once, outside the timing; clearing, painter setup, stage computation and drawing are
// timed together as one frame.
void BM_StageFrame(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    BenchPort port;
    ArenaState a(port);
    a.window_w = w;
    a.window_h = h;
    a.scroll_v = 9;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The image is reused, so without this the translucent parts of each frame would be drawn
        // over the one before.
        img.fill(Qt::transparent);
        QPainter painter(&img);
        QtCanvas canvas(painter);
        a.compute_stage();
        Fighter::begin_frame();
        a.draw_units(canvas);
        // Ends the painting within the timed frame and before the image's bits are read below.
        painter.end();
        // Moves the animation on by a fixed step, whatever the real time taken: 30 iterations are
        // one second of motion. Runs on a slow and a fast machine thus go through the same
        // sequence of poses.
        a.motion_time += 1.0 / 30;
        // Makes the pixels count as used, so the drawing cannot be optimised away.
        benchmark::DoNotOptimize(img.constBits());
    }
    // Read once after the last frame, when the drawing has filled the caches; 3,145,728 bytes are
    // shown as 3.
    state.counters["strip_cache_MB"] = double(Fighter::cached_bytes()) / (1024.0 * 1024.0);
    state.counters["scaled_frames_MB"] = double(QtCanvas::scaled_frame_bytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_StageFrame)->Args({480, 220})->Args({1200, 700})->Unit(benchmark::kMillisecond);

// The live view's whole pass at the companion size over a scripted fight,
// its strip's values changing as in a fight: the gold every third frame, a
// kill every 20 frames, the play time every 30.
void BM_LivePass(benchmark::State& state) {
    // Declared before the window, so it is destroyed after the window and the view that was given
    // this port.
    testing::FakeSimPort port;
    testing::stage_fight(port);
    port.world_rec.deaths = 134;
    port.world_rec.stage_now = 2;
    port.world_rec.best_stage = 9;
    port.economy_rec.gold = 1234567;
    port.economy_rec.kills_total = 4779;
    // 1 h 2 min 3 s.
    port.economy_rec.playtime = 3723.0;
    port.economy_rec.honor_title = "Ronin";
    QWidget window;
    window.resize(480, 220);
    // Owned by its parent window, which deletes it when the function ends; it must not be deleted
    // here as well.
    ArenaView* view = new ArenaView(port, {}, &window);
    view->setGeometry(0, 0, 480, 220);
    view->enter_scene();
    QImage img(480, 220, QImage::Format_ARGB32_Premultiplied);
    int64_t frame = 0;
    for (auto _ : state) {
        img.fill(Qt::transparent);
        QPainter painter(&img);
        QtCanvas canvas(painter);
        // The window is never shown; the view paints straight into the image, so no paint event or
        // screen update is part of the figure.
        view->paint_pass(canvas);
        painter.end();
        // Counted up before the tests, so the first gold comes with the third pass, not the first.
        // After 60 passes the gold is up by 740, the kills by 3 and the play time by 2 s.
        ++frame;
        if (frame % 3 == 0) port.economy_rec.gold += 37;
        if (frame % 20 == 0) ++port.economy_rec.kills_total;
        // Grows a little on every pass, so its whole seconds change only about every 30th.
        port.economy_rec.playtime += 1.0 / 30;
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_LivePass)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv::view

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QV_ONE_THREAD=1: the toolkit's shared thread pool, which its raster
    // engine hands parts of each draw to, limited to one thread.
    if (qEnvironmentVariableIsSet("QV_ONE_THREAD")) QThreadPool::globalInstance()->setMaxThreadCount(1);
    qv::view::Assets::set_root(QV_PACKAGE_DIR);
    qv::view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    // Takes the benchmark library's own flags out of the arguments that QApplication has left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
