// Benchmarks of the battle view's effects: the effect drawing with every list
// at its cap (28 records with pixel sheets among them, 90 particles, five
// outlined texts, eight comets, three powers' sheets, flights) at the
// companion size and the large preset; outlined text alone; the bytes the
// sheet cache and its brightened atlases hold once all 34 sheets were used.
// Needs the baked package of the same build folder.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "view/arena_fx.h"
#include "../tests/view/fake_sim_port.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/qt_canvas.h"

namespace qv::view {

namespace {

// Times the drawing of ArenaFx into an in-memory image, outlined text by two routes, and the
// filling of a PixelFxCache. QuietPort answers the ArenaState with an empty world, so the effects
// on show are those that fill() puts in. fill() runs once per benchmark run, before the timed
// loop, and nothing in the loop advances time, so each pass draws the same frozen records. main()
// must set the platform, the asset root and the fonts before the benchmarks run.
class QuietPort final : public testing::FakeSimPort {
public:
    PartyView party() const override { return {}; }
    std::vector<sim::FoeRecord> foes() const override { return {}; }
    sim::WorldSnapshot world() const override { return {}; }
    std::string league_name_at(int64_t) const override { return {}; }
    sim::EconomySnapshot economy() const override { return {}; }
    sim::EquipmentSnapshot equipment() const override { return {}; }
    int64_t focus_slot() const override { return -1; }
    bool is_paused() const override { return false; }
    bool marching() const override { return false; }
    double offline_anteil() const override { return 1.0; }
    double sprint_multiplier() const override { return 1.0; }
    int64_t clan_seed() const override { return 1; }
    bool class_ranged(const std::string&) const override { return false; }
    sim::SimSignals& sim_signals() override { return sig; }
    // The merchant's views: none here.
    bool can_bind_market_item() const override { return false; }
    // Runs the function at once on the caller's stack, so posted work is finished when post()
    // returns and no event loop is needed.
    void post(std::function<void()> fn) override { fn(); }
    sim::StateJson last_offline_report() const override { return sim::StateJson::object(); }
    bool starter_selection_pending() const override { return false; }
    std::vector<std::string> loot_grade_names() const override { return {}; }
    sim::Json achievement(const std::string&) const override { return {}; }
    sim::RewardRecord reward_of(const sim::Json&) const override { return {}; }
    std::vector<sim::PartySnapshot> equipment_recipients() const override { return {}; }
    int64_t set_focus(int64_t) override { return -1; }
    bool release_power(int64_t) override { return false; }
    bool revive_hero(int64_t) override { return false; }
    int64_t release_all_power() override { return 0; }
    void set_paused(bool) override {}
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
    sim::SimSignals sig;
};

// Every list at its cap, a little into each record's life.
void fill(ArenaFx& fx, double foot) {
    static const char* kinds[] = {"komet", "windboe", "blitz", "schockwelle", "wellenring", "funkenregen",
                                  "staubwolke", "bossrauch", "bluttropfen", "frostsplitter", "todesblitz",
                                  "seelenlichter", "pixelexplosion", "pixelexplosion_boss", "levelring",
                                  "ligaglanz", "heilfunken", "bildschirmrot", "lichtsaeule", "goldkuppel",
                                  "heilkreis", "einschlagblitz", "glutrest", "todespop"};
    int i = 0;
    // The 24 kinds stand 16 units apart, from x = 40 to 40 + 16 * 23 = 408, with i stepping once
    // per kind.
    for (const char* k : kinds) fx.vfx_spawn({40.0 + 16 * i++, foot - 30}, k, 0.6);
    const auto ids = PixelFxCatalog::ids();
    // Takes the ids at 0, 7, 14 and 21, so the catalog must hold at least 22. These four and the
    // 24 above make the 28 records.
    for (int k = 0; k < 4; ++k) fx.vfx_spawn_pixel({80.0 + 60 * k, foot - 30}, ids[std::size_t(k * 7)]);
    // Has to follow both spawn loops, as it sets the age of whatever is in the list by then. A
    // record lasting 0.5 s is drawn as it looks at 0.3 s.
    for (auto& r : fx.vfx) r.t = r.dauer * 0.6;
    fx.teilchen_spawn({200, foot - 30}, 90, Color::hex("f2b94b"), 110);
    for (int k = 0; k < 5; ++k) fx.pop({100.0 + 50 * k, foot - 60}, "12.3K", Color::hex("ffd460"), -1, 0, true);
    for (int k = 0; k < 8; ++k) {
        // Odd k starts a fire comet and even k a shadow comet with the last flag set, four of
        // each, from x = 60 to 340.
        fx.komet_start(k % 2 ? "fire_comet" : "shadow_comet", {60.0 + 40 * k, foot}, 0.4, 75, k % 2 == 0);
    }
    // Powers and flights are appended to their lists directly, with their age written by hand, so
    // no spawn call has a say in them.
    for (int k = 0; k < 3; ++k) {
        PowerRecord p;
        p.kind = "ember_comet";
        p.spell_fx = "comet_fire";
        p.t = 0.3;
        p.to = 150.0 + 80 * k;
        fx.powers.push_back(p);
    }
    for (int k = 0; k < 6; ++k) {
        FlightRecord f;
        f.von = {60.0, foot - 30};
        f.nach = {300.0 + 20 * k, foot - 22};
        f.t = 0.08;
        // Three arrows without a spell effect alternate with three fire shots that name one, so
        // both sorts of flight are drawn.
        f.art = k % 2 ? "pfeil" : "feuer";
        f.spell_fx = k % 2 ? "" : "shoot_fireball";
        fx.flug.push_back(f);
    }
}

void BM_EffectsAtTheirCaps(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const int part = int(state.range(2));  // 0 all, 1 records and particles, 2 texts, 3 sheets, 4 comets, 5 flights
    QuietPort port;
    ArenaState st(port);
    // The window size goes in before foot_y() and compute_stage() are read below, so fill() and
    // the canvas transform work from the same stage.
    st.window_w = w;
    st.window_h = h;
    ArenaFx fx(st);
    // Text is measured with the bundled font. The view's length is passed on because a string_view
    // need not end in a zero byte.
    fx.hooks.measure = [](std::string_view t, double size) {
        return BundledFont::text_width(QString::fromUtf8(t.data(), qsizetype(t.size())), size);
    };
    fill(fx, st.foot_y());
    const Texture flare = Assets::load("assets/vfx/fx_flare.png");
    // Premultiplied ARGB is the format QPainter blends into fastest; another would add conversion
    // work to the figures.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clearing keeps translucent effects from piling up over earlier passes. It is inside the
        // timed loop, as is setting up the painter, so every part carries that fixed cost.
        img.fill(Qt::transparent);
        QPainter painter(&img);
        QtCanvas canvas(painter);
        canvas.set_transform(st.compute_stage().as_transform());
        // Parts 1 to 5 each time one group alone. draw_blasen runs only in part 0, and each part
        // pays for its own clear, so the five figures do not add up to the one for part 0.
        if (part == 0 || part == 1) fx.draw_sparks(canvas, flare);
        if (part == 0 || part == 1) fx.draw_vfx(canvas, flare);
        if (part == 0 || part == 5) fx.draw_flights(canvas);
        if (part == 0 || part == 4) fx.draw_kometen(canvas, -34);
        if (part == 0) fx.draw_blasen(canvas);
        if (part == 0 || part == 2) fx.draw_pops(canvas);
        if (part == 0 || part == 3) fx.draw_pixelfx_active(canvas);
        // Painting must have ended before the pixels are handed on. constBits() reads them without
        // the deep copy that bits() may make.
        painter.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    // Reports what the lists really hold after filling, so a changed cap shows up beside the time
    // it affects.
    state.counters["records"] = double(fx.vfx.size());
    state.counters["particles"] = double(fx.teilchen.size());
}
// Six runs at 480 x 220, one for each part, and a seventh at 1200 x 700 with all of them.
BENCHMARK(BM_EffectsAtTheirCaps)
    ->ArgsProduct({{480}, {220}, {0, 1, 2, 3, 4, 5}})
    ->Args({1200, 700, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_OutlinedText(benchmark::State& state) {
    // The image is not cleared between passes, so the loop times text and painter setup without a
    // fill.
    QImage img(480, 220, QImage::Format_ARGB32_Premultiplied);
    TextStyle s;
    s.size = 12;
    s.outline = 6;
    s.color = Color::hex("ffd460");
    for (auto _ : state) {
        QPainter painter(&img);
        QtCanvas canvas(painter);
        for (int k = 0; k < 5; ++k) {
            if (state.range(0))
                canvas.text_cached({100.0 + 50 * k, 80}, "\u272612.3K", s);
            else
                canvas.text({100.0 + 50 * k, 80}, "\u272612.3K", s);
        }
        painter.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_OutlinedText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SheetCacheMemory(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new cache for each pass makes every atlas be asked of an empty cache. Its size must be
        // read before it dies at the end of the pass.
        PixelFxCache cache;
        for (const auto& id : PixelFxCatalog::ids()) benchmark::DoNotOptimize(cache.atlas(id));
        bytes = cache.bytes();
    }
    // Comes from the last pass; 52,428,800 bytes would read as 50.
    state.counters["sheet_cache_MB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SheetCacheMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv::view

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is built, so this must come first.
    // Offscreen needs no display server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qv::view::Assets::set_root(QV_PACKAGE_DIR);
    qv::view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
