// A market client over its own test server: the test options of a debug
// build (https on 127.0.0.1 with the server's certificate, key and device
// files under the test folder), a fake clock the server's clock follows, a
// memory log, settings over the test folder and a game of counters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "market_server.h"
#include "online/market_client.h"
#include "platform/durable_file.h"
#include "services/settings.h"
#include "temp_dir.h"

namespace market_test {

using qv::online::MarketClient;
using qv::online::MarketSetup;

struct FakeGame {
    int binds = 0;
    int saves = 0;
    int failing_saves = 0;  // the next writes that fail
    std::vector<std::string> bound;
    qv::online::MarketGame hooks() {
        qv::online::MarketGame g;
        g.heartbeat_progress = [] { return J{{"kills", 12}, {"waves", 3}}; };
        g.can_bind = [] { return true; };
        g.bind = [this](const std::string& id, const J&) {
            ++binds;
            if (std::find(bound.begin(), bound.end(), id) != bound.end()) return false;
            bound.push_back(id);
            return true;
        };
        g.holds_bound_piece = [this](const std::string& id) {
            return std::find(bound.begin(), bound.end(), id) != bound.end();
        };
        g.write_save = [this] {
            ++saves;
            if (failing_saves > 0) {
                --failing_saves;
                return false;
            }
            return true;
        };
        return g;
    }
};

struct Rig {
    qv::test::TempDir dir;
    fs::path root = dir / "ztemp";
    fs::path key = root / "device.key";
    fs::path device = root / "device.id";
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    std::unique_ptr<qv::services::Settings> settings;
    FakeGame game;
    MarketServer server{dir / "server"};
    int deadline_ms = 8000;
    std::vector<std::string> extra_args;
    std::unique_ptr<MarketClient> client;
    std::vector<std::tuple<std::string, int, bool>> finished;  // request_finished of the current client
    bool web3 = true;                 // the launcher-account flavour
    bool open_ok = true;              // whether the browser opens a page
    std::vector<std::string> opened;  // pages handed to the browser

    Rig() {
        fs::create_directories(root);
        fs::create_directories(dir / "user");
        settings = std::make_unique<qv::services::Settings>(dir / "user", std::vector<std::string>{}, clock, log);
        EXPECT_TRUE(server.start());
        server.set_clock(clock.unix_seconds());
    }

    std::vector<std::string> test_args() const {
        std::vector<std::string> a{"--market-test", "--market-server-url=" + server.url() + "/",
                                   "--market-test-ca=" + server.ca(), "--market-key-path=" + key.string(),
                                   "--market-device-path=" + device.string()};
        a.insert(a.end(), extra_args.begin(), extra_args.end());
        return a;
    }

    MarketSetup setup(std::vector<std::string> args) {
        MarketSetup s;
        s.user_args = std::move(args);
        s.debug_build = true;
        s.user_dir = dir / "user";
        s.clock = &clock;
        s.log = &log;
        s.settings = settings.get();
        s.game = game.hooks();
        s.test_root = root;
        s.web3 = web3;
        s.open_url = [this](const std::string& url) {
            opened.push_back(url);
            return open_ok;
        };
        const int ms = deadline_ms;
        s.make_transport = [ms](const std::string& ca) -> std::unique_ptr<qv::online::HttpTransport> {
            qv::online::QtHttpTransport::Options o;
            o.deadline = std::chrono::milliseconds(ms);
            o.extra_ca_pem = ca;
            return std::make_unique<qv::online::QtHttpTransport>(std::move(o));
        };
        return s;
    }

    MarketClient& make(std::vector<std::string> args) {
        client.reset();
        finished.clear();
        client = std::make_unique<MarketClient>(setup(std::move(args)));
        QObject::connect(client.get(), &MarketClient::request_finished,
                         [this](const std::string& tag, int status, bool ok) { finished.emplace_back(tag, status, ok); });
        return *client;
    }
    MarketClient& make() { return make(test_args()); }

    bool idle() const { return !client->_current() && client->_queue().empty(); }
    // Runs the loop until the queue is empty. It waits as long as requests
    // keep finishing and fails only after `quiet_ms` without one, far above
    // the transport's own deadline: a loaded machine makes a test slower,
    // not red.
    bool drain(int quiet_ms = 60000) {
        std::size_t seen = finished.size();
        QElapsedTimer quiet;
        quiet.start();
        while (!idle()) {
            if (finished.size() != seen) {
                seen = finished.size();
                quiet.restart();
            }
            if (quiet.elapsed() > quiet_ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return true;
    }

    // A registered client with all first requests answered.
    MarketClient& registered() {
        MarketClient& c = make();
        EXPECT_TRUE(spin_until([&] { return !c.device_id().empty(); }));
        c.step(0.016);  // the heartbeat, due at once
        EXPECT_TRUE(drain());
        EXPECT_TRUE(c.is_online());
        return c;
    }

    int failures() const {
        int n = 0;
        for (const auto& f : finished)
            if (!std::get<2>(f)) ++n;
        return n;
    }

    bool pending_exists() const { return fs::exists(client->pending_path()); }
    J pending() const {
        auto r = qv::platform::read_whole_file(client->pending_path());
        return r.ok() ? J::parse(r.text, nullptr, false) : J();
    }

    // Runs out the back-off in one step.
    void end_backoff() {
        const double left = client->backoff_left();
        if (left > 0) client->step(left + 0.001);
    }
};

}  // namespace market_test
