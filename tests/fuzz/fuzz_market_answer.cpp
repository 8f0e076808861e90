// The market client's answer dispatch over a transport the target answers
// itself: a registered client in the test mode queues a request of one of the
// client's tags (second byte), and the input's rest is the body of its answer
// with a status from a table (first byte); requests that follow are answered
// as unavailable. Properties: no answer crashes the client, recurses past the
// stack or converts a number unchecked (the sanitizers watch), and the queue
// stays within its bound.
#include <QCoreApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "../online/fake_transport.h"
#include "fuzz_support.h"
#include "online/market_client.h"
#include "services/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace qv;
using online::Json;
using online::MarketClient;

struct Request {
    const char* method;
    const char* path;
    const char* tag;
};

constexpr Request REQUESTS[] = {
    {"POST", "/v1/me/heartbeat", "heartbeat"},
    {"GET", "/v1/me/wallet", "wallet"},
    {"GET", "/v1/listings", "listings:1:1"},
    {"GET", "/v1/defs/k1/trades", "price_history:k1"},
    {"GET", "/v1/leaderboards/waves", "leaderboard:waves"},
    {"GET", "/v1/players/p1", "profile:p1"},
    {"GET", "/v1/seasons/1", "season:1"},
    {"POST", "/v1/seasons/1/claim", "season_claim:1"},
    {"GET", "/v1/world-boss", "world_boss"},
    {"POST", "/v1/world-boss/claim", "world_boss_claim:1"},
    {"GET", "/v1/clan", "clan"},
    {"POST", "/v1/clan", "clan_create"},
    {"POST", "/v1/me/name", "name"},
    {"GET", "/v1/me/rewards", "rewards_open"},
    {"POST", "/v1/me/rewards/claim", "claim"},
    {"POST", "/v1/me/bind", "bind"},
    {"POST", "/v1/me/replay", "replay"},
    {"GET", "/v1/me/replay/rp-1", "replay_status:rp-1"},
    {"POST", "/v1/devices/recover", "recover"},
    {"POST", "/v1/launcher/link/start", "launcher_link_start"},
    {"POST", "/v1/launcher/link/claim", "launcher_link_claim"},
    {"GET", "/v1/me/profile", "account_profile_get"},
    {"POST", "/v1/me/profile", "account_profile_update"},
    {"GET", "/v1/me/save", "account_save_download"},
    {"POST", "/v1/me/save", "account_save_upload"},
    {"POST", "/v1/listings", "list"},
    {"POST", "/v1/listings/l1/purchase", "purchase"},
};

constexpr int STATUSES[] = {200, 201, 204, 400, 401, 403, 404, 409, 410, 413, 422, 429, 500, 503, 0};

struct Fixture {
    fs::path root;
    sim::FakeClock clock;
    sim::NullLogSink log;
    std::unique_ptr<services::Settings> settings;
    release_test::FakeTransport* net = nullptr;  // owned by the client
    std::unique_ptr<MarketClient> client;

    Fixture() {
        std::error_code ec;
        root = fs::temp_directory_path(ec) / ("qv-fuzz-market-" + std::to_string(::getpid()));
        fs::remove_all(root, ec);
        fs::create_directories(root / "user", ec);
        settings = std::make_unique<services::Settings>(root / "user", std::vector<std::string>{}, clock, log);
        online::MarketSetup s;
        s.user_args = {"--market-test", "--market-server-url=http://127.0.0.1:9/",
                       "--market-key-path=" + (root / "device.key").string(),
                       "--market-device-path=" + (root / "device.id").string()};
        s.debug_build = true;
        s.user_dir = root / "user";
        s.clock = &clock;
        s.log = &log;
        s.settings = settings.get();
        s.test_root = root;
        s.game.heartbeat_progress = [] { return Json{{"kills", 0}, {"waves", 0}}; };
        s.game.can_bind = [] { return true; };
        s.game.bind = [](const std::string&, const Json&) { return false; };
        s.game.holds_bound_piece = [](const std::string&) { return false; };
        s.game.write_save = [] { return true; };
        s.make_transport = [this](const std::string&) -> std::unique_ptr<online::HttpTransport> {
            auto t = std::make_unique<release_test::FakeTransport>();
            net = t.get();
            return t;
        };
        client = std::make_unique<MarketClient>(std::move(s));
        // Registered: the device id answer, then whatever the start queued.
        if (net != nullptr && !net->flights.empty()) net->answer(201, R"({"deviceId":"dev-1"})");
        settle();
    }
    ~Fixture() {
        client.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Answers what is in flight as unavailable, a bounded number of times.
    void settle() {
        for (int i = 0; i < 64 && net != nullptr && !net->flights.empty(); ++i) net->answer(503);
        if (client->backoff_left() > 0) client->step(client->backoff_left() + 0.001);
        for (int i = 0; i < 64 && net != nullptr && !net->flights.empty(); ++i) net->answer(503);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_market_answer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Fixture f;
    QV_FUZZ_CHECK(f.net != nullptr && f.client->is_active() && f.client->device_id() == "dev-1",
                  "the test-mode client did not start registered");
    if (size < 2) return 0;
    const int status = STATUSES[data[0] % std::size(STATUSES)];
    const Request& r = REQUESTS[data[1] % std::size(REQUESTS)];
    f.settle();
    const Json body = std::string(r.method) == "GET" ? Json() : Json::object();
    f.client->_enqueue(r.method, r.path, body, r.tag, true);
    if (!f.net->flights.empty()) f.net->answer(status, std::string(fuzz::as_text(data + 2, size - 2)));
    QV_FUZZ_CHECK(f.client->_queue().size() <= std::size_t(MarketClient::MAX_QUEUE) + 1,
                  "the request queue passed its bound");
    f.settle();
    return 0;
}
