// The replay upload's and the account log-out's figures, over segments the
// game makes from the mid-game fixture (one segment: 6,000 steps, the
// fixture as its checkpoint):
//   - storing one segment into a queue file that holds 287 (about 11 MB,
//     written durably);
//   - draining 288 stored segments to the local test server (client CPU
//     time, wall time beside it);
//   - 288 segments waiting in memory while the file cannot be written, against
//     their JSON size;
//   - replay_verify (the program the test server runs) on one segment;
//   - the log-out's end once the account save is answered: the account's
//     files archived, the settings reset and read back, the key deleted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>

#include <malloc.h>

#include <ctime>
#include <deque>
#include <fstream>

#include "bench_support.h"
#include "market_rig.h"
#include "proc_stats.h"
#include "online/market_request.h"
#include "services/settings_keys.h"
#include "sim/sim_api.h"
#include "ui/account/registration_client.h"

namespace {

using namespace market_test;
using qv::online::HttpAnswer;
using qv::online::HttpRequest;
using qv::online::HttpTransport;

double resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long total = 0, resident = 0;
    statm >> total >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Every monotonic read advances one millisecond, as in the game's tests.
class TickingClock final : public qv::sim::Clock {
public:
    int64_t unix_seconds() const override { return unix_ms_ / 1000; }
    int64_t unix_ms() const override { return unix_ms_; }
    int64_t monotonic_ms() const override { return ++mono_ms_; }

private:
    int64_t unix_ms_ = qv::bench::FIXTURE_UNIX_SECONDS * 1000;
    mutable int64_t mono_ms_ = 0;
};

// One segment as the game hands it on: the fixture loaded, 6,000 steps run.
const J& midgame_segment() {
    static const J segment = [] {
        qv::platform::FolderDataSource data{fs::path(QV_SOURCE_DIR)};
        qv::sim::NullLogSink log;
        TickingClock clock;
        qv::sim::SimEnv env{data, log, clock};
        qv::sim::SimAPI sim(env, qv::sim::SimOptions{});
        J out;
        auto connection = qv::online::market_game(sim, nullptr).subscribe_replays([&out](const J& s) {
            if (out.is_null()) out = s;
        });
        sim.start();
        const auto image = qv::bench::fixture_image();
        if (!image || !sim.from_save(*image)) {
            std::fprintf(stderr, "the fixture could not be loaded\n");
            std::exit(1);
        }
        for (int frame = 0; frame < 4000 && out.is_null(); ++frame) sim.frame_step(0.25);
        if (out.is_null()) {
            std::fprintf(stderr, "no replay segment within 20,000 steps\n");
            std::exit(1);
        }
        return out;
    }();
    return segment;
}

// The queue file's text with `count` copies of the segment, as the client
// writes it (each with its own idempotency key).
std::string queue_text(int count) {
    J body = midgame_segment();
    body["client_version"] = "0.1.0";
    const std::string text = qv::online::body_text(body);
    J q = J::array();
    for (int i = 0; i < count; ++i) {
        std::string key = std::to_string(i);
        key.insert(0, 32 - key.size(), '0');
        q.push_back({{"body", text}, {"idempotency", key}, {"method", "POST"}, {"path", "/v1/me/replay"},
                     {"signed", true}, {"tag", "replay"}});
    }
    return qv::online::body_text(q);
}

// Holds every request; answers them when pumped.
class FakeTransport final : public HttpTransport {
public:
    bool start(const HttpRequest& request, Done done) override {
        waiting.emplace_back(request, std::move(done));
        return true;
    }
    std::deque<std::pair<HttpRequest, Done>> waiting;
};

// A registered client over a transport that answers only when told, with
// settings over its own folder.
struct FakeRig {
    qv::test::TempDir dir;
    fs::path root = dir / "ztemp";
    fs::path user = dir / "user";
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    std::unique_ptr<qv::services::Settings> settings;
    FakeTransport* transport = nullptr;
    std::unique_ptr<MarketClient> client;

    explicit FakeRig(const std::string& queue = {}) {
        fs::create_directories(root);
        fs::create_directories(user);
        settings = std::make_unique<qv::services::Settings>(user, std::vector<std::string>{}, clock, log);
        qv::platform::write_file_synced(root / "device.id", "dev-1");
        if (!queue.empty()) qv::platform::write_file_durably(root / "device.id.replay_queue.json", queue);
        MarketSetup s;
        s.user_args = {"--market-test", "--market-server-url=http://127.0.0.1:9",
                       "--market-key-path=" + (root / "device.key").string(),
                       "--market-device-path=" + (root / "device.id").string()};
        s.debug_build = true;
        s.web3 = true;
        s.test_root = root;
        s.user_dir = user;
        s.clock = &clock;
        s.log = &log;
        s.settings = settings.get();
        s.make_transport = [this](const std::string&) {
            auto t = std::make_unique<FakeTransport>();
            transport = t.get();
            return t;
        };
        client = std::make_unique<MarketClient>(std::move(s));
    }
    // Answers what waits (and what the answers start) with `body_for`; a
    // replay upload is refused with 429, which holds the uploads for 5
    // minutes of the clock that stands still here.
    void answer_all(const std::function<std::string(const HttpRequest&)>& body_for) {
        while (!transport->waiting.empty()) {
            auto [req, done] = std::move(transport->waiting.front());
            transport->waiting.pop_front();
            const bool upload = req.method == "POST" && req.url.ends_with("/v1/me/replay");
            done(HttpAnswer{true, upload ? 429 : 200, upload ? std::string("{}") : body_for(req), ""});
        }
    }
};

void BM_StoreOneSegmentInto287(benchmark::State& state) {
    const std::string full = queue_text(287);
    FakeRig rig(full);
    const fs::path queue = rig.client->replay_queue_path();
    for (auto _ : state) {
        state.PauseTiming();
        qv::platform::write_file_durably(queue, full);
        state.ResumeTiming();
        rig.client->receive_replay_segment(midgame_segment());
    }
    state.counters["file_mb"] = double(fs::file_size(queue)) / 1e6;
    state.counters["unsaved"] = double(rig.client->unsaved_replays());
}
BENCHMARK(BM_StoreOneSegmentInto287)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Drain288ToTheTestServer(benchmark::State& state) {
    const std::string full = queue_text(288);
    for (auto _ : state) {
        state.PauseTiming();
        Rig rig;
        MarketClient& c = rig.registered();
        const fs::path queue = c.replay_queue_path();
        qv::platform::write_file_durably(queue, full);
        rig.client.reset();
        state.ResumeTiming();
        const double cpu0 = qv::bench::own_cpu_seconds();
        QElapsedTimer wall;
        wall.start();
        MarketClient& next = rig.make();
        const bool drained = spin_until([&] { return !fs::exists(queue) && rig.idle(); }, 600000);
        state.counters["client_cpu_s"] = qv::bench::own_cpu_seconds() - cpu0;
        state.counters["wall_s"] = double(wall.elapsed()) / 1000.0;
        state.counters["uploads"] = double(rig.server.records_of("/v1/me/replay").size());
        state.counters["pending_ids"] = double(next.pending_replays().size());
        if (!drained) state.SkipWithError("the queue did not drain within 10 minutes");
    }
}
BENCHMARK(BM_Drain288ToTheTestServer)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_288UnsavedInMemory(benchmark::State& state) {
    J body = midgame_segment();
    body["client_version"] = "0.1.0";
    const double json_kib = double(qv::online::body_text(body).size()) * 288.0 / 1024.0;
    for (auto _ : state) {
        FakeRig rig;
        // A folder where the file's ".tmp" sibling must go: no write succeeds.
        fs::create_directories(rig.client->replay_queue_path().string() + ".tmp");
        const double before = resident_kib();
        const double heap_before = double(mallinfo2().uordblks) / 1024.0;
        for (int i = 0; i < 288; ++i) rig.client->receive_replay_segment(midgame_segment());
        // The heap in use counts what freed pages of earlier benchmarks hide
        // from the resident figure.
        state.counters["heap_kib"] = double(mallinfo2().uordblks) / 1024.0 - heap_before;
        state.counters["resident_kib"] = resident_kib() - before;
        state.counters["json_kib"] = json_kib;
        state.counters["unsaved"] = double(rig.client->unsaved_replays());
    }
    state.counters["heap_per_json"] = state.counters["heap_kib"] / json_kib;
}
BENCHMARK(BM_288UnsavedInMemory)->Iterations(1);

void BM_ReplayVerifyOneSegment(benchmark::State& state) {
    J body = midgame_segment();
    body["client_version"] = "0.1.0";
    const QByteArray raw = QByteArray::fromStdString(qv::online::body_text(body));
    std::string line;
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral(QV_REPLAY_VERIFY), {});
        p.waitForStarted(10000);
        p.write(raw);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        line = p.readAllStandardOutput().toStdString();
        if (p.exitCode() != 0) state.SkipWithError(("replay_verify said no: " + line).c_str());
    }
    state.counters["ticks"] = double(midgame_segment().value("ticks", 0));
    state.counters["body_kib"] = double(raw.size()) / 1024.0;
}
BENCHMARK(BM_ReplayVerifyOneSegment)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_LogOutArchive(benchmark::State& state) {
    namespace K = qv::services;
    const std::string save = qv::bench::fixture_text();
    const std::string queue = queue_text(288);
    FakeRig rig;
    MarketClient& m = *rig.client;
    auto answers = [](const HttpRequest& r) -> std::string {
        if (r.url.find("/v1/me/profile") != std::string::npos) return R"({"profile":{}})";
        if (r.url.find("/v1/me/save") != std::string::npos) return r.method == "GET" ? "{}" : R"({"ok":true})";
        return R"({"items":[],"listings":[],"trades":[],"watchlist":[],"wallet":{}})";
    };
    rig.answer_all(answers);
    const fs::path user = rig.user;
    // Every file of the set, as a long-running linked game leaves them.
    auto lay_out = [&] {
        qv::platform::write_file_durably(user / "save.json", save);
        qv::platform::write_file_durably(user / "save.bak.json", save);
        qv::platform::write_file_durably(user / "save.pre_account.json", save);
        qv::platform::write_file_durably(user / "kosmetik.cfg", "[cosmetics]\nframe=\"default\"\n");
        qv::platform::write_file_durably(user / "account_profile_pending.json", R"({"name":"Kenji"})");
        qv::platform::write_file_durably(m.key_path(), std::string(1700, 'k'));
        qv::platform::write_file_durably(m.device_path(), "dev-1");
        qv::platform::write_file_durably(m.replay_queue_path(), queue);
        qv::platform::write_file_durably(m.replay_status_path(), R"({"pending":{"rp-1":"v"},"update_version":""})");
        rig.settings->set_value(K::SettingsKeys::PROFILE_LAUNCHER_LINKED, true);
        rig.settings->set_value(K::SettingsKeys::PROFILE_PLAYER_NAME, std::string("Kenji"));
        rig.settings->flush();
    };
    qv::ui::RegistrationDeps d;
    d.market = &m;
    d.settings = rig.settings.get();
    d.user_dir = user;
    const auto image = qv::bench::fixture_image();
    d.to_save = [&image] { return *image; };
    d.load_save = [](const qv::sim::StateJson&) { return true; };
    d.write_save = [] { return true; };
    d.save_files = {user / "save.json", user / "save.bak.json"};
    d.cosmetics_file = user / "kosmetik.cfg";
    d.restart = [] { return int64_t(4242); };
    d.stop_restart = [](int64_t) {};
    d.quit_now = [] {};
    int64_t now = qv::bench::FIXTURE_UNIX_SECONDS;
    d.unix_seconds = [&now] { return now++; };
    lay_out();
    qv::ui::RegistrationClient client(std::move(d), nullptr);
    rig.answer_all(answers);
    int done = 0;
    std::string failure;
    QObject::connect(&client, &qv::ui::RegistrationClient::logout_finished, [&](bool success, const QString& m) {
        ++done;
        if (!success && failure.empty()) failure = m.toStdString();
    });
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(user / "account_backups");
        lay_out();
        const bool started = client.log_out();
        state.ResumeTiming();
        if (!started) {
            state.SkipWithError(("the log-out did not start: " + failure).c_str());
            break;
        }
        // The upload's answer ends the log-out: archive, settings, key.
        rig.answer_all(answers);
    }
    if (!failure.empty()) state.SkipWithError(("a log-out failed: " + failure).c_str());
    else if (done != int(state.iterations())) state.SkipWithError("a log-out did not finish");
    state.counters["queue_mb"] = double(queue.size()) / 1e6;
}
BENCHMARK(BM_LogOutArchive)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
