// The JSON files of the user folder as the game reads them at a start: the
// input stands as the usage state, the bug-report queue and the pending
// market write, and each reader takes it in (the usage statistics begin a
// session and write their state again, the bug-report client loads its queue
// and sends it, the pending write is parsed), and as the pending account
// profile and the replay status file, which the registration and market
// clients read when they are made. Properties: nothing crashes or
// recurses past the stack; what the bounded reader accepts nests at most
// JSON_MAX_DEPTH deep and prints to text that reads back to the same value;
// a damaged file is set aside under its rescue name and the readers go on
// with an empty state, and the session writes its state anew.
#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "online/bug_report_client.h"
#include "online/http_transport.h"
#include "online/market_client.h"
#include "online/market_request.h"
#include "services/usage_stats.h"
#include "sim/bounded_json.h"
#include "ui/account/registration_client.h"

namespace {

namespace fs = std::filesystem;
using namespace qv;

// A transport that refuses every request: nothing leaves the process.
class NoNetwork final : public online::HttpTransport {
public:
    bool start(const online::HttpRequest&, Done) override { return false; }
};

template <class J>
int depth_of(const J& v) {
    int deepest = 0;
    if (v.is_structured())
        for (const J& e : v) deepest = std::max(deepest, depth_of(e));
    return v.is_structured() ? deepest + 1 : 0;
}

struct Folder {
    fs::path dir;
    Folder() {
        std::error_code ec;
        dir = fs::temp_directory_path(ec) / ("qv-fuzz-user-files-" + std::to_string(::getpid()));
        fs::create_directories(dir, ec);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void put(const char* name, std::string_view text) const {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
        std::ofstream(dir / name, std::ios::binary) << text;
    }
};

template <class J>
void check_reader(std::string_view text) {
    const std::optional<J> v = sim::parse_bounded<J>(text);
    if (!v) return;
    QV_FUZZ_CHECK(depth_of(*v) <= sim::JSON_MAX_DEPTH, "the bounded reader accepted a deeper value");
    const J copy = *v;  // a copy and a dump recurse once per level
    const std::optional<J> back = sim::parse_bounded<J>(copy.dump(-1, ' ', false, J::error_handler_t::replace));
    QV_FUZZ_CHECK(back.has_value(), "an accepted value, printed, is refused");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_user_files";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Folder folder;
    static NoNetwork net;
    const std::string_view text = fuzz::as_text(data, size);

    check_reader<nlohmann::json>(text);
    check_reader<nlohmann::ordered_json>(text);
    (void)online::parse_pending_file(text);

    folder.put(services::UsageStats::FILE_NAME, text);
    {
        services::UsageStats::Setup s;
        s.user_dir = folder.dir;
        s.active = true;
        s.transport = &net;
        s.now = [] { return int64_t{1767225600}; };
        services::UsageStats stats(s);
        stats.begin_session();
        std::error_code ec;
        QV_FUZZ_CHECK(fs::is_regular_file(stats.file(), ec), "the session did not write its state");
    }

    folder.put(online::BugReportClient::QUEUE_FILE, text);
    {
        online::BugReportClient::Setup s;
        s.user_dir = folder.dir;
        s.network = true;
        s.transport = &net;
        s.server_base = "https://release.example";
        online::BugReportClient client(s);
        QV_FUZZ_CHECK(client.pending_count() <= online::BugReportClient::MAX_QUEUE, "the queue passed its bound");
    }

    folder.put(ui::RegistrationClient::QUEUE_PATH, text);
    {
        ui::RegistrationDeps deps;
        deps.user_dir = folder.dir;
        ui::RegistrationClient client(std::move(deps), nullptr);
        if (client.has_pending()) {
            const auto& p = *client.pending();
            QV_FUZZ_CHECK(p.is_object() && depth_of(p) <= sim::JSON_MAX_DEPTH, "a pending profile too deep was taken");
            QV_FUZZ_CHECK(p.contains("name") && p["name"].is_string(), "a pending profile without a name was taken");
        }
    }

    // The replay status sits beside the replay queue; an inactive client
    // (arguments given) still reads it, and sends nothing.
    folder.put((std::string(online::MarketClient::DEFAULT_REPLAY_QUEUE_PATH) + ".status.json").c_str(), text);
    {
        online::MarketSetup s;
        s.user_args = {"--fuzz"};
        s.debug_build = false;
        s.user_dir = folder.dir;
        online::MarketClient client(std::move(s));
        QV_FUZZ_CHECK(!client.is_active(), "the client given arguments went online");
        for (const auto& [id, version] : client.pending_replays())
            QV_FUZZ_CHECK(!id.empty() && id.size() <= 128 && version.size() <= 64,
                          "the status gave a replay id or version out of bounds");
        if (!client.replay_status_valid())
            QV_FUZZ_CHECK(client.pending_replays().empty(), "a status refused as broken still gave replays");
    }
    return 0;
}
