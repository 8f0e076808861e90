/*
 * Builds the clients for updates, usage figures and bug reports from one set-up, so that they
 * share the version, the user directory and one decision about network use. The constructor
 * settles test mode first, because the addresses and that decision depend on it. Bug reports are
 * added by a separate call, and start() then queues the first work on the event loop.
 */
#include "app/release_services.h"

#include <QTimer>

#include <algorithm>

#include "online/market_client.h"
#include "platform/durable_file.h"
#include "platform/process.h"
#include "sim/sim_core.h"

namespace qv::app {

namespace {

// The first match wins. A missing option and one with nothing after the head both give an empty
// string.
std::string option_value(const std::vector<std::string>& args, const std::string& head) {
    for (const std::string& a : args)
        if (a.rfind(head, 0) == 0) return a.substr(head.size());
    return {};
}

bool has(const std::vector<std::string>& args, const char* flag) {
    return std::find(args.begin(), args.end(), flag) != args.end();
}

}  // namespace

// All or nothing: a release build, a refused address, or a missing, unreadable or empty key or CA
// file gives nullopt, and the normal set-up applies.
std::optional<ReleaseTestOptions> release_test_options(const std::vector<std::string>& args, bool debug_build) {
    if (!debug_build) return std::nullopt;
    std::string url = option_value(args, "--release-test-url=");
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (url.rfind("https://127.0.0.1:", 0) != 0 || !online::UpdateClient::address_allowed(url, false))
        return std::nullopt;
    const std::string key_path = option_value(args, "--release-test-key=");
    const std::string ca_path = option_value(args, "--market-test-ca=");
    if (key_path.empty() || ca_path.empty()) return std::nullopt;
    const platform::ReadResult key = platform::read_whole_file(key_path);
    const platform::ReadResult ca = platform::read_whole_file(ca_path);
    if (!key.ok() || key.text.empty() || !ca.ok() || ca.text.empty()) return std::nullopt;
    return ReleaseTestOptions{url, key.text, ca.text};
}

ReleaseServices::ReleaseServices(Setup setup) : setup_(std::move(setup)) {
    test_ = release_test_options(setup_.user_args, online::TEST_OPTIONS);
    // Requests go out in a normal run with a display, or in the test mode.
    const bool network = network_ = test_ || (!setup_.tool_run && !setup_.headless && !setup_.user_dir.empty());

    online::UpdateClient::Setup u;
    if (test_) {
        u.server_url = test_->url;
        u.public_key_pem = test_->key_pem;
        u.extra_ca_pem = test_->ca_pem;
    }
    u.version = online::UpdateClient::build_version();
    u.sim_version = std::string(sim::SimCore::SIM_VERSION);
    u.user_dir = setup_.user_dir;
    u.executable = platform::process_executable(platform::current_pid());
    u.debug_build = online::TEST_OPTIONS;
#ifdef _WIN32
    u.windows = true;
#endif
    u.network = network;
    u.quit = setup_.quit;
    u.opener = setup_.opener;
    update_ = std::make_unique<online::UpdateClient>(std::move(u));

    services::UsageStats::Setup s;
    if (test_) {
        s.server_url = test_->url;
        s.extra_ca_pem = test_->ca_pem;
    }
    s.version = online::UpdateClient::build_version();
    s.user_dir = setup_.user_dir;
    s.settings = setup_.settings;
    s.active = network;
    usage_ = std::make_unique<services::UsageStats>(std::move(s));
}

// The reference points into bugs_, so a second call replaces the client and leaves the earlier
// reference dangling.
online::BugReportClient& ReleaseServices::add_bug_reports(const online::MarketClient* market, const sim::SimAPI* sim) {
    online::BugReportClient::Setup b;
    b.user_dir = setup_.user_dir;
    b.version = online::UpdateClient::build_version();
    b.server_base = online::BugReportClient::server_base(market, online::TEST_OPTIONS);
    // Only the release address gives way to the test server; any other base that server_base()
    // chose stays.
    if (test_ && b.server_base == online::BugReportClient::RELEASE_SERVER_URL) b.server_base = test_->url;
    b.extra_ca_pem = test_ ? test_->ca_pem : std::string();
    b.network = network_;
    b.sim = sim;
    bugs_ = std::make_unique<online::BugReportClient>(std::move(b));
    return *bugs_;
}

void ReleaseServices::start() {
    // The health marker two frames after start (the first frame has been drawn).
    if (!setup_.user_dir.empty()) {
        online::UpdateClient* u = update_.get();
        const std::vector<std::string> args = setup_.user_args;
        // The inner timer is set only when the outer one fires, which puts the marker in a later
        // pass of the event loop. With u as context object, the call is dropped if the client is
        // destroyed first. The lambdas hold their own copy of args because they outlive this
        // function.
        QTimer::singleShot(0, u, [u, args] { QTimer::singleShot(0, u, [u, args] { u->write_health_marker(args); }); });
    }
    // A probe run still gets the health marker queued above, but neither checks for updates nor
    // begins a usage session.
    if (has(setup_.user_args, "--probe")) return;
    online::UpdateClient* u = update_.get();
    services::UsageStats* s = usage_.get();
    QTimer::singleShot(0, u, [u, s] {
        u->check_for_updates(false);
        s->begin_session();
    });
}

}  // namespace qv::app
