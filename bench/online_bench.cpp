// The market client's figures: one request's signing (body hash, nonce,
// RSA-2048 signature), key generation, signed GETs one at a time over
// loopback TLS against the local test server, a 10-page listings refresh of
// 100 entries per page applied (client time only, answers from a fake
// transport), and the resident memory of 20 waiting 64-KiB writes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <deque>
#include <fstream>

#include "market_rig.h"
#include "online/device_key.h"
#include "sim/sha256.h"

namespace {

using namespace market_test;
using qv::online::DeviceKey;
using qv::online::HttpAnswer;
using qv::online::HttpRequest;
using qv::online::HttpTransport;

// The second field of statm counts resident pages, so the result is pages times page size: 2,560
// pages of 4,096 bytes give 10,240 KiB. If the file can't be read, both numbers stay 0 and so does
// the result.
double resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long total = 0, resident = 0;
    statm >> total >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// The key is made once, before the loop, so its generation does not count. Two random tokens are
// drawn in each pass, so no two passes sign the same text, and the body is hashed again each time.
void BM_SignRequest(benchmark::State& state) {
    const auto key = DeviceKey::generate();
    const std::string body = R"({"kills":123456,"waves":789})";
    for (auto _ : state) {
        const std::string nonce = qv::online::random_token();
        const std::string text = "POST\n/v1/me/heartbeat\n1767225600\n" + nonce + "\n" + qv::sim::sha256_hex(body) +
                                 "\n" + qv::online::random_token();
        benchmark::DoNotOptimize(key->sign_base64(text));
    }
}
BENCHMARK(BM_SignRequest)->Unit(benchmark::kMillisecond);

void BM_GenerateKey(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DeviceKey::generate());
}
// The search for RSA primes takes a varying time, so the count is fixed at ten instead of being
// left to the library.
BENCHMARK(BM_GenerateKey)->Unit(benchmark::kMillisecond)->Iterations(10);

// One iteration is 1,000 requests, strictly in sequence: the next is queued only once the finished
// count has risen above its value before the current one.
void BM_SignedGetsOverLoopbackTls(benchmark::State& state) {
    Rig rig;
    MarketClient& c = rig.registered();
    int done = 0;
    QObject::connect(&c, &MarketClient::request_finished, [&](const std::string&, int, bool) { ++done; });
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const int before = done;
            c._enqueue("GET", "/v1/me/wallet", J(), "wallet", true);
            spin_until([&] { return done > before; }, 10000);
        }
    }
    // A rate counter is divided by the elapsed time, which UseRealTime makes wall time, so waiting
    // for the server counts: 1,000 requests in 2 s show as 500.
    state.counters["requests_per_s"] = benchmark::Counter(1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SignedGetsOverLoopbackTls)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Holds every request; answers them when pumped.
class FakeTransport final : public HttpTransport {
public:
    // Nothing is answered from inside start; the callback is kept with its request until
    // answer_all takes both out.
    bool start(const HttpRequest& request, Done done) override {
        waiting.emplace_back(request, std::move(done));
        return true;
    }
    std::deque<std::pair<HttpRequest, Done>> waiting;
};

// The client is declared last and so destroyed first, while the clock and log it was given by
// pointer still exist.
struct FakeRig {
    qv::test::TempDir dir;
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    FakeTransport* transport = nullptr;
    std::unique_ptr<MarketClient> client;
    FakeRig() {
        fs::create_directories(dir / "ztemp");
        qv::platform::write_file_synced(dir / "ztemp" / "device.id", "dev-1");
        qv::online::MarketSetup s;
        s.user_args = {"--market-test", "--market-server-url=http://127.0.0.1:9",
                       "--market-key-path=" + (dir / "ztemp" / "device.key").string(),
                       "--market-device-path=" + (dir / "ztemp" / "device.id").string()};
        s.debug_build = true;
        s.test_root = dir / "ztemp";
        s.clock = &clock;
        s.log = &log;
        // The client's side owns the transport; the rig keeps only a plain pointer, null until
        // this factory has run, and answer_all needs it set.
        s.make_transport = [this](const std::string&) {
            auto t = std::make_unique<FakeTransport>();
            transport = t.get();
            return t;
        };
        client = std::make_unique<MarketClient>(std::move(s));
    }
    void answer_all(const std::function<std::string(const HttpRequest&)>& body_for) {
        while (!transport->waiting.empty()) {
            // The entry is moved out and popped before its callback runs, because the callback may
            // start further requests, which append to this same deque. The loop answers those too
            // and ends only when none wait.
            auto [req, done] = std::move(transport->waiting.front());
            transport->waiting.pop_front();
            done(HttpAnswer{true, 200, body_for(req), ""});
        }
    }
};

void BM_ListingsRefreshTenPages(benchmark::State& state) {
    FakeRig rig;
    J page = J::array();
    for (int i = 0; i < 100; ++i) {
        // Appended rather than "l" + to_string: GCC 12 at -O3 warns falsely
        // (-Wrestrict) about the concatenation.
        std::string id = "l";
        id += std::to_string(i);
        page.push_back({{"id", id}, {"itemId", "i"}, {"itemKey", "k"}, {"price", i + 1}, {"status", "active"}});
    }
    auto body_for = [&](const HttpRequest& r) -> std::string {
        if (r.url.find("/v1/listings") != std::string::npos) {
            // Every listings answer repeats the same 100 entries and names a next cursor, so no
            // answer marks a last page; the client decides where paging stops.
            J p = {{"listings", page}, {"nextCursor", "c"}};
            return p.dump();
        }
        if (r.url.find("/trades") != std::string::npos) return R"({"trades":[],"average":0,"count":0})";
        if (r.url.find("wallet") != std::string::npos) return R"({"wallet":{"balance":1}})";
        return R"({"items":[],"listings":[],"trades":[],"watchlist":[]})";
    };
    // Answers are made outside the timed part: only the client's own work counts.
    rig.answer_all(body_for);
    for (auto _ : state) {
        // Queueing the refresh is left out of the time; what counts runs from the first answer
        // until no request waits.
        state.PauseTiming();
        rig.client->refresh_all();
        state.ResumeTiming();
        rig.answer_all(body_for);
        benchmark::DoNotOptimize(rig.client->listings().size());
    }
    state.counters["entries"] = double(rig.client->listings().size());
}
BENCHMARK(BM_ListingsRefreshTenPages)->Unit(benchmark::kMillisecond);

void BM_TwentyWaitingWrites(benchmark::State& state) {
    for (auto _ : state) {
        FakeRig rig;
        // Requests already waiting are answered first, so that they don't mix with the writes
        // measured below.
        rig.answer_all([](const HttpRequest&) {
            return std::string(R"({"items":[],"listings":[],"trades":[],"watchlist":[],"wallet":{}})");
        });
        const std::string blob(64 * 1024, 'x');
        // Read after the blob exists, so its own 64 KiB is not counted. The twenty payloads alone
        // come to 20 x 64 = 1,280 KiB, a yardstick for the figure.
        const double before = resident_kib();
        // The in-flight one waits for the fake transport's answer; 19 wait behind it.
        for (int i = 0; i < 20; ++i) rig.client->_enqueue("POST", "/v1/me/heartbeat", J{{"blob", blob}, {"n", i}}, "heartbeat", true);
        state.counters["resident_kib"] = resident_kib() - before;
        // The queue leaves out the request in flight, hence the one added: 19 + 1 = 20.
        state.counters["queued"] = double(rig.client->_queue().size() + 1);
    }
}
// One pass only: a second could reuse memory the first had freed and show less growth.
BENCHMARK(BM_TwentyWaitingWrites)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
