// Benchmarks of the market window over the real game loaded from the
// mid-game save (offscreen, no market server: the window's client is
// offline): opening it, opening it again while it is open, the merchant's
// stock refresh with the inventory unchanged and changed, 100 gold changes
// in one frame, and the memory the open window adds; the player-market view
// and the trade history over staged lists: a full refresh, a filter
// keystroke, the layout pass, 1,000 trades, the memory of full lists. The figures go into
// bench/README.md.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <fstream>
#include <string>

#include "midgame_game.h"
#include "sim/sim_api.h"
#include "ui/frame/window_context.h"
#include "ui/market/market_listings_view.h"
#include "ui/market/market_port.h"
#include "ui/market/market_window.h"
#include "ui/market/trade_history_view.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;

struct Game : fixtures::MidgameGame {
    Game() {
        ui::WindowContext c;
        c.sim = port.get();
        ui::WindowContext::set(std::move(c));
    }
};

Game& game() {
    static Game g;
    return g;
}

ui::MarketWindow* open_market() {
    game();  // the window context names the game
    ui::MarketWindow* w = ui::MarketWindow::oeffnen();
    QApplication::processEvents();
    return w;
}

void close_market(ui::MarketWindow* w) {
    delete w;
    QApplication::processEvents();
}

long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// A first opening: building, placing, the first refreshes and the first pass.
void BM_OpenMarketWindow(benchmark::State& state) {
    close_market(open_market());  // the style's and fonts' first use is not the window's
    for (auto _ : state) {
        ui::MarketWindow* w = open_market();
        state.PauseTiming();
        close_market(w);
        state.ResumeTiming();
    }
}

// Opening while it is open: the open one brought to the front.
void BM_OpenMarketWindowAgain(benchmark::State& state) {
    ui::MarketWindow* w = open_market();
    for (auto _ : state) benchmark::DoNotOptimize(open_market());
    close_market(w);
}

// Range 0: the inventory unchanged (the list stays); 1: a piece's lock
// toggled before each refresh, so the list is rebuilt.
void BM_RefreshStock(benchmark::State& state) {
    ui::MarketWindow* w = open_market();
    view::SimPort& port = *game().port;
    const bool changed = state.range(0) != 0;
    const auto loot = port.loot();
    const int64_t piece = loot.empty() ? -1 : loot.front().index;
    const bool was_locked = !loot.empty() && loot.front().locked;
    bool locked = was_locked;
    for (auto _ : state) {
        if (changed && piece >= 0) {
            state.PauseTiming();
            locked = !locked;
            port.set_loot_locked(piece, locked);
            state.ResumeTiming();
        }
        w->_refresh_stock();
    }
    state.counters["pieces"] = double(loot.size());
    if (locked != was_locked) port.set_loot_locked(piece, was_locked);
    close_market(w);
}

// 100 gold changes as inside one frame's steps, then the frame's end, which
// runs the one deferred stock refresh.
void BM_HundredGoldChangesInAFrame(benchmark::State& state) {
    ui::MarketWindow* w = open_market();
    sim::SimSignals& signals = game().port->sim_signals();
    const int64_t gold = game().port->economy().gold;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) signals.gold_changed.emit(gold, 0);
        game().sim->frame_step(0.0);
    }
    close_market(w);
}

// The resident memory the first open window adds over the loaded game (the
// process's figure; it runs first, before any window was built).
void BM_MemoryAdded(benchmark::State& state) {
    game();
    QApplication::processEvents();
    for (auto _ : state) {
        const long before = resident_kb();
        ui::MarketWindow* w = open_market();
        state.counters["added_MB"] = double(resident_kb() - before) / 1024.0;
        close_market(w);
    }
}

// A market port over fixed lists, online, answering every write.
class StagedMarket final : public ui::MarketPort {
public:
    Json lists[8];
    Json wallet_rec = {{"balance", 1000}};
    Json heartbeat_rec = {{"unlocked", true}, {"verifiedPlaytimeSeconds", 40000}};
    bool is_online() const override { return true; }
    int64_t unix_ms() const override { return 1767225600000; }
    std::string server_url() const override { return "https://market.example"; }
    QString status_message() const override { return {}; }
    QString status_detail() const override { return {}; }
    std::string device_id() const override { return "dev-1"; }
    const Json& listings() const override { return lists[0]; }
    const Json& my_listings() const override { return lists[1]; }
    const Json& trades() const override { return lists[2]; }
    const Json& watchlist() const override { return lists[3]; }
    const Json& vault_items() const override { return lists[4]; }
    const Json& reward_items() const override { return lists[5]; }
    const Json& open_rewards() const override { return lists[6]; }
    const Json& price_history() const override { return lists[7]; }
    const Json& wallet() const override { return wallet_rec; }
    const Json& heartbeat() const override { return heartbeat_rec; }
    void refresh_all() override {}
    void refresh_rewards() override {}
    bool request_open_rewards() override { return true; }
    bool set_player_name(const std::string&) override { return true; }
    bool purchase_listing(const std::string&, int64_t) override { return true; }
    bool cancel_listing(const std::string&) override { return true; }
    bool watch_item(const std::string&, bool) override { return true; }
    bool claim_item() override { return true; }
    bool list_item(const std::string&, int64_t) override { return true; }
    bool bind_item(const std::string&) override { return true; }
    bool request_leaderboard(const std::string&, const std::string&) override { return true; }
    bool request_profile(const std::string&) override { return true; }
    bool request_season(const std::string&, int64_t) override { return true; }
    bool claim_season(int64_t) override { return true; }
    bool request_world_boss() override { return true; }
    bool claim_world_boss(const std::string&) override { return true; }
    bool request_clan() override { return true; }
    bool create_clan(const std::string&) override { return true; }
    bool join_clan(const std::string&) override { return true; }
    bool leave_clan() override { return true; }
    bool claim_clan_boss(const std::string&) override { return true; }

    // `orders` sell orders over 20 item keys, as many own offers, 100 watch
    // entries, 100 vault items, figures for the 20 keys, `trades` trades.
    explicit StagedMarket(int orders, int trades = 0) {
        const char* grades[] = {"worn", "fine", "master", "ancient"};
        const char* kinds[] = {"iron_blade", "guard", "ki_charm", "longbow", "lacquer_helm"};
        auto key = [&](int i) { return std::string(grades[i % 4]) + "_" + kinds[(i / 4) % 5]; };
        for (int i = 0; i < 8; ++i) lists[i] = Json::array();
        lists[7] = Json::object();
        for (int i = 0; i < orders; ++i) {
            const std::string id = std::to_string(i);
            lists[0].push_back({{"id", "l" + id}, {"itemId", "i" + id}, {"itemKey", key(i % 20)}, {"price", 10 + i}});
            lists[1].push_back({{"id", "m" + id}, {"itemId", "j" + id}, {"itemKey", key(i % 20)}, {"price", 10 + i},
                                {"status", "active"}});
        }
        for (int i = 0; i < 100; ++i) {
            const std::string id = std::to_string(i);
            lists[3].push_back({{"itemKey", key(i % 20)}});
            lists[4].push_back({{"id", "v" + id}, {"itemKey", key(i % 20)},
                                {"payload", {{"defKey", key(i % 20)}, {"grade", "Fine"}, {"type", "gear"}}}});
        }
        for (int i = 0; i < 20; ++i) lists[7][key(i)] = {{"count", 3}, {"average", 12.5}, {"high", 20}, {"low", 5}};
        for (int i = 0; i < trades; ++i)
            lists[2].push_back({{"price", 10 + i}, {"sellerDeviceId", i % 2 ? "dev-1" : "dev-2"}, {"itemKey", key(i % 20)},
                                {"listedAt", 1767225600000 + i * 60000}, {"createdAt", 1767229200000 + i * 60000}});
    }
};

ui::MarketListingsView* listings_view(StagedMarket& market, const char* tab) {
    auto* v = new ui::MarketListingsView(market, *game().port);
    v->resize(1100, 700);
    v->show();
    v->show_section(tab);
    QApplication::processEvents();
    return v;
}

// The whole refresh over 500 sell orders, 500 own offers, 100 watch entries,
// 100 vault items and 20 price keys.
void BM_ListingsRefresh(benchmark::State& state) {
    StagedMarket market(500);
    ui::MarketListingsView* v = listings_view(market, "Browse");
    for (auto _ : state) v->refresh_data();
    delete v;
}

// One keystroke in the search over 1,000 sell orders (the refresh it runs).
void BM_FilterKeystroke(benchmark::State& state) {
    StagedMarket market(1000);
    market.lists[1] = nlohmann::json::array();  // the sell orders only
    ui::MarketListingsView* v = listings_view(market, "Browse");
    QLineEdit* search = v->findChild<QLineEdit*>("MarketSearch");
    bool longer = false;
    for (auto _ : state) {
        search->setText(longer ? "fine_g" : "fine_");
        longer = !longer;
        v->refresh_data();
    }
    delete v;
}

void BM_Reflow(benchmark::State& state) {
    StagedMarket market(500);
    ui::MarketListingsView* v = listings_view(market, "Browse");
    for (auto _ : state) v->_reflow();
    delete v;
}

// The trade history's refresh over 1,000 trades.
void BM_TradeHistory(benchmark::State& state) {
    StagedMarket market(0, 1000);
    auto* v = new ui::TradeHistoryView;
    v->resize(1000, 600);
    v->show();
    QApplication::processEvents();
    for (auto _ : state) v->refresh(true, market.trades(), market.device_id());
    delete v;
}

// The memory of the view over ten 100-entry pages of every list, over the
// empty view.
void BM_ListingsMemory(benchmark::State& state) {
    for (auto _ : state) {
        StagedMarket empty(0);
        ui::MarketListingsView* v = listings_view(empty, "Browse");
        StagedMarket full(1000, 1000);
        for (int i = 100; i < 1000; ++i) {
            full.lists[3].push_back(full.lists[3][size_t(i % 100)]);
            full.lists[4].push_back(full.lists[4][size_t(i % 100)]);
        }
        const long before = resident_kb();
        auto* w = listings_view(full, "Browse");
        state.counters["added_MB"] = double(resident_kb() - before) / 1024.0;
        delete w;
        delete v;
    }
}

}  // namespace

BENCHMARK(BM_MemoryAdded)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMarketWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMarketWindowAgain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshStock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HundredGoldChangesInAFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListingsRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reflow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TradeHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListingsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    view::Assets::set_root(QV_PACKAGE_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
