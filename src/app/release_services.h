// The release server's clients of one run (updates, usage statistics) made
// from the command line: in a normal run they talk to the release server; in
// a tool run they stay silent; in a debug build the test options
// "--release-test-url=https://127.0.0.1:<port>" and "--release-test-key=<pem
// file>" (with the market test CA, "--market-test-ca=") point them at a test
// server and its signing key.
#pragma once

#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/bug_report_client.h"
#include "online/update_client.h"
#include "services/usage_stats.h"

namespace qv::services {
class Settings;
}
namespace qv::online {
class MarketClient;
}
namespace qv::sim {
class SimAPI;
}

namespace qv::app {

struct ReleaseTestOptions {
    std::string url;
    std::string key_pem;
    std::string ca_pem;
};

// The test options when all hold (a debug build, an https address on
// 127.0.0.1, a readable key and CA); nullopt otherwise.
std::optional<ReleaseTestOptions> release_test_options(const std::vector<std::string>& user_args, bool debug_build);

class ReleaseServices {
public:
    struct Setup {
        std::vector<std::string> user_args;
        bool tool_run = false;
        bool headless = false;
        std::filesystem::path user_dir;
        const services::Settings* settings = nullptr;
        std::function<void(const QString&)> opener;
        std::function<void()> quit;  // the update hand-over's own end
    };
    explicit ReleaseServices(Setup setup);

    online::UpdateClient& update() { return *update_; }
    services::UsageStats& usage() { return *usage_; }
    // The bug-report client, made once the market client (whose address it
    // may use) exists.
    online::BugReportClient& add_bug_reports(const online::MarketClient* market, const sim::SimAPI* sim);
    online::BugReportClient* bug_reports() { return bugs_.get(); }
    // At the end of the start-up frame: the marker, the first check, the
    // session's usage events.
    void start();
    void frame(double dt) {
        usage_->step(dt);
        if (bugs_) bugs_->step(dt);
    }
    bool test_mode() const { return test_.has_value(); }

private:
    Setup setup_;
    std::optional<ReleaseTestOptions> test_;
    std::unique_ptr<online::UpdateClient> update_;
    std::unique_ptr<services::UsageStats> usage_;
    std::unique_ptr<online::BugReportClient> bugs_;
    bool network_ = false;
};

}  // namespace qv::app
