// MarketClient: the process-wide client of the market server. It decides at
// start whether it works in this run, keeps the device's key and id, and
// sends everything through one queue: at most one request in flight, signed
// writes kept in the pending-write file until the server answered them, a
// back-off after each failure, a heartbeat every minute while registered.
// Answers are decided by `classify` (market_rules.h) in one place and applied
// to the members the market windows read, or passed on in the answer signals.
//
// Per-frame work is `step(dt)`; the network answers on the main loop. No
// key, signature, nonce, idempotency key, body or pending file ever reaches
// the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>

#include "online/device_key.h"
#include "online/http_transport.h"
#include "online/market_request.h"
#include "online/market_rules.h"
#include "services/cloud_save_queue.h"
#include "sim/host.h"
#include "sim/signal.h"

namespace qv::services {
class SaveGame;
class Settings;
}  // namespace qv::services
namespace qv::sim {
class SimAPI;
}

namespace qv::online {

using Json = nlohmann::json;

// What the client needs of the game and its save.
struct MarketGame {
    std::function<Json()> heartbeat_progress;                           // {"kills", "waves"}
    std::function<bool()> can_bind;                                     // a free slot for a bound piece
    std::function<bool(const std::string& id, const Json& payload)> bind;  // bind_market_item
    std::function<bool(const std::string& id)> holds_bound_piece;       // a piece carries this server id
    std::function<bool()> write_save;                                   // write_now of the save service
    // Connects a handler to the finished replay segments of the game.
    std::function<sim::ScopedConnection(std::function<void(const Json&)>)> subscribe_replays;
};
MarketGame market_game(sim::SimAPI& sim, services::SaveGame* save);

// The test options (--market-test, --release-test-url=, --release-test-key=
// and local http addresses) exist only in builds configured with the CMake
// option QV_TEST_OPTIONS, never by the mere absence of NDEBUG.
#ifdef QV_TEST_OPTIONS
inline constexpr bool TEST_OPTIONS = true;
#else
inline constexpr bool TEST_OPTIONS = false;
#endif
#ifdef QV_WEB3
inline constexpr bool WEB3_BUILD = true;
#else
inline constexpr bool WEB3_BUILD = false;
#endif
#ifdef QV_MARKET_RELEASE
inline constexpr bool MARKET_RELEASE = true;
#else
inline constexpr bool MARKET_RELEASE = false;
#endif

// Opens an address in the system's web browser; whether that worked.
using UrlOpener = std::function<bool(const std::string& url)>;

struct MarketSetup {
    std::vector<std::string> user_args;
    bool web3 = WEB3_BUILD;                  // the flavour that links launcher accounts
    UrlOpener open_url;                      // the launcher page; empty: it cannot be opened
    bool headless = false;
    bool debug_build = TEST_OPTIONS;
    bool market_release = MARKET_RELEASE;
    std::filesystem::path user_dir;          // default files live here
    const sim::DataSource* data = nullptr;   // the packaged balance.json
    const sim::Clock* clock = nullptr;       // Unix time of the signatures
    sim::LogSink* log = nullptr;
    services::Settings* settings = nullptr;  // the player name
    MarketGame game;
    // The folder the test options' key and device paths must lie in; empty:
    // "<temp>/ztemp/" ("h:/ztemp/" on Windows).
    std::filesystem::path test_root;
    // The transport; empty: the Qt one (8-s deadline, the test CA if given).
    std::function<std::unique_ptr<HttpTransport>(const std::string& extra_ca_pem)> make_transport;
};

class MarketClient : public QObject, public services::CloudSaveQueue {
    Q_OBJECT

public:
    static constexpr const char* DEFAULT_KEY_PATH = "market_device.key";
    static constexpr const char* DEFAULT_DEVICE_PATH = "market_device.id";
    static constexpr const char* DEFAULT_PENDING_PATH = "market_pending.json";
    static constexpr const char* DEFAULT_REPLAY_QUEUE_PATH = "market_replay_queue.json";
    static constexpr const char* RELEASE_SERVER_URL = "https://release.quorvanth.invalid";
    static constexpr double REQUEST_TIMEOUT = 8.0;
    static constexpr int MAX_QUEUE = 20;
    static constexpr double INITIAL_BACKOFF = 5.0;
    static constexpr double MAX_BACKOFF = 300.0;
    static constexpr double HEARTBEAT_SECONDS = 60.0;
    static constexpr const char* OFFLINE_WARNING = "Player trading offline";
    static constexpr const char* REJECTED_STATUS = "Market request rejected: %s";
    static constexpr int MAX_REPLAY_QUEUE = 288;
    // Largest files read: the pending write may hold a whole cloud save (as a
    // text inside the request, so escaped); the replay queue its segments.
    static constexpr std::size_t MAX_PENDING_FILE_BYTES = std::size_t(128) << 20;
    static constexpr std::size_t MAX_REPLAY_QUEUE_FILE_BYTES = std::size_t(256) << 20;
    static constexpr int64_t REPLAY_HOLD_MSEC = 300000;
    static constexpr const char* UPDATE_REQUIRED = "Update required";
    static constexpr const char* REPLAY_FULL_WARNING = "Replay queue is full; newest segment was not kept";
    static constexpr const char* REPLAY_SAVE_FAILED = "Replay segment could not be saved";
    static constexpr const char* REPLAY_STATUS_FAILED = "Replay status could not be loaded";

    // An inactive client: no traffic, no files (windows and tests without a server).
    explicit MarketClient(QObject* parent = nullptr);
    // Runs the start: activation, address, key, registration or the first requests.
    explicit MarketClient(MarketSetup setup, QObject* parent = nullptr);
    ~MarketClient() override;

    // A plain "http://127.0.0.1:<port>" needs `local_http` (debug builds);
    // see url_allowed in market_rules.h.
    static bool url_allowed(const std::string& address, bool local_http) {
        return online::url_allowed(address, local_http);
    }

    // ---- State
    bool is_active() const { return active_; }
    bool is_online() const { return online_; }
    // The Unix time of its clock in milliseconds (the system's without one).
    int64_t unix_ms() const;
    const std::string& device_id() const { return device_id_; }
    bool is_registered() const { return !device_id_.empty() && key_.has_value(); }
    const std::string& server_url() const { return server_url_; }
    const std::filesystem::path& key_path() const { return key_path_; }
    const std::filesystem::path& device_path() const { return device_path_; }
    const std::filesystem::path& pending_path() const { return pending_path_; }
    const std::filesystem::path& replay_queue_path() const { return replay_queue_path_; }
    std::filesystem::path replay_status_path() const { return replay_queue_path_.string() + ".status.json"; }
    QString status_message() const { return status_message_; }
    QString status_detail() const { return status_detail_; }
    const std::string& name_error() const { return name_error_; }
    const std::deque<MarketRequest>& _queue() const { return queue_; }
    const std::optional<MarketRequest>& _current() const { return current_; }
    double backoff_left() const { return backoff_left_; }
    double next_backoff() const { return backoff_next_; }
    double heartbeat_left() const { return heartbeat_left_; }

    // ---- Members the market windows read
    const Json& listings() const { return listings_; }
    const Json& my_listings() const { return my_listings_; }
    const Json& trades() const { return trades_; }
    const Json& watchlist() const { return watchlist_; }
    const Json& vault_items() const { return vault_items_; }
    const Json& reward_items() const { return reward_items_; }
    const Json& open_rewards() const { return open_rewards_; }
    const Json& price_history() const { return price_history_; }
    const Json& wallet() const { return wallet_; }
    const Json& heartbeat() const { return heartbeat_; }

    // ---- The launcher account and its cloud save
    static constexpr int64_t CLOUD_SAVE_INTERVAL_MSEC = 300000;
    static constexpr double LINK_POLL_SECONDS = 600.0;
    static constexpr double LINK_CLAIM_INTERVAL = 2.0;
    static constexpr const char* LINK_UNAVAILABLE = "Launcher linking is unavailable.";
    static constexpr const char* LINK_PAGE_FAILED = "Could not open the launcher page.";
    static constexpr const char* LINK_EXPIRED = "Link code expired.";
    // The settings key "profile/launcher_linked".
    bool is_launcher_linked() const;
    const std::string& launcher_link_code() const { return launcher_link_code_; }
    double link_time_left() const { return link_left_; }
    bool request_launcher_link_start();
    bool request_account_profile();
    bool request_account_profile_update(const Json& profile);
    bool request_cloud_save_download();
    // A save upload; unless `force`, at most one per 5 minutes. A forced one
    // is stored as the pending write at once (false when that fails).
    bool queue_cloud_save(const sim::StateJson& image, bool force = false) override;
    // Stores `request` as the pending write for a forced upload at quit or
    // log-out: it takes the slot over a stored heartbeat (which is dropped;
    // the next one follows a minute later). False when another write holds it.
    bool hold_forced_write(const MarketRequest& request);

    // ---- Replay upload
    // The simulation version the replays are made with.
    static std::string replay_sim_version();
    // A finished segment of the game (what replay_segment_ready carries).
    void receive_replay_segment(const Json& segment);
    size_t unsaved_replays() const { return unsaved_replays_.size(); }
    // Replay ids uploaded and waiting for their verdict, oldest first, each
    // with the simulation version of its segment.
    const std::vector<std::pair<std::string, std::string>>& pending_replays() const { return pending_replays_; }
    // "" or the current simulation version once the server declared it stale.
    const std::string& update_version() const { return update_version_; }
    bool update_required() const { return !update_version_.empty() && update_version_ == replay_sim_version(); }
    bool replay_status_valid() const { return replay_status_valid_; }
    int64_t replay_hold_until() const { return replay_hold_until_; }

    // ---- Per frame
    void step(double dt);

    // ---- Queue (every request operation goes through it)
    bool _enqueue(const std::string& method, const std::string& path, const Json& body, const std::string& tag,
                  bool is_signed);
    void _set_status(const QString& message, const QString& detail = {});
    void set_status(const QString& message, const QString& detail = {}) { _set_status(message, detail); }
    void _set_online(bool value, const std::string& warning = {});
    // A further reason for the status to read "Update required", besides
    // the replay verdicts that declared this simulation version stale.
    void set_update_required_hook(std::function<bool()> hook) { update_required_ = std::move(hook); }

    // ---- Request catalogue
    void refresh_all();
    void refresh_rewards();
    bool request_open_rewards();
    bool set_player_name(const std::string& name);
    bool sync_player_name();
    bool claim_item();
    bool list_item(const std::string& item_id, int64_t price);
    bool purchase_listing(const std::string& listing_id, int64_t expected_price);
    bool cancel_listing(const std::string& listing_id);
    bool watch_item(const std::string& item_key, bool watching);
    bool bind_item(const std::string& item_id);
    bool request_leaderboard(const std::string& board, const std::string& sort = "honor");
    bool request_profile(const std::string& player_name);
    bool request_world_boss();
    bool claim_world_boss(const std::string& boss_id);
    bool request_season(const std::string& board, int64_t season_id = -1);
    bool claim_season(int64_t season_id);
    bool request_clan();
    bool create_clan(const std::string& clan_name);
    bool join_clan(const std::string& code);
    bool leave_clan();
    bool claim_clan_boss(const std::string& week);

Q_SIGNALS:
    void online_changed(bool online);
    void data_changed();
    void request_finished(const std::string& tag, int status, bool success);
    void status_changed(const QString& message, const QString& detail);
    void leaderboard_received(const std::string& board, const nlohmann::json& body, const std::string& error);
    void world_boss_received(const nlohmann::json& body, const std::string& error);
    void world_boss_claimed(int status, const nlohmann::json& body, const std::string& error);
    void season_received(const std::string& board, const nlohmann::json& body, const std::string& error);
    void season_claimed(int status, const nlohmann::json& body, const std::string& error);
    void launcher_response(const std::string& kind, int status, const nlohmann::json& body, const std::string& error);
    void account_response(const std::string& kind, int status, const nlohmann::json& body, const std::string& error);
    void name_response(int status, const nlohmann::json& body, const std::string& error);
    void profile_received(const std::string& player_name, const nlohmann::json& body, const std::string& error);
    void clan_received(const nlohmann::json& body, const std::string& error);
    void clan_action(const std::string& tag, int status, const nlohmann::json& body, const std::string& error);

private:
    // Start
    void start();
    bool read_test_options();
    void load_server_address();
    void read_device_id();
    void after_registration();
    void send_registration();
    void send_recovery();
    void store_device_id(const std::string& id);

    // Queue
    void start_next();
    HttpRequest signed_request(const MarketRequest& r);
    void on_answer(HttpAnswer answer);
    void general_failure(const MarketRequest& r, int status);
    void resume();
    void end_backoff();
    bool registered() const { return is_registered(); }

    // Pending write
    bool store_pending(const MarketRequest& r, bool over_heartbeat = false);
    // Logs once per run that the pending write's entry cannot be used, and why.
    void warn_pending_unusable(const std::string& reason);
    bool clear_pending(const MarketRequest& r);
    void resend_pending();

    // Answers
    void apply_success(const MarketRequest& r, int status, const Json& body);
    bool apply_bind(const Json& body);
    void apply_list_page(const ListTag& lt, const Json& body);
    void emit_failure_signal(const std::string& tag, int status);
    bool clan_write(const std::string& tag, const std::string& path, const Json& body);

    // Hooks of the account link and the replay queue, which come with them.
    void advance_link_polling(double dt);
    bool link_start_answer_ok(const MarketRequest& r, int status, const Json& body);
    void apply_account_success(const MarketRequest& r, int status, const Json& body);
    void resume_replay_queue();

    // Replay upload (market_client_replay.cpp)
    void read_replay_status();
    bool flush_replays();
    bool store_replay(const MarketRequest& r);
    bool remove_replay_head(const std::string& idempotency);
    bool write_replay_status(const std::vector<std::pair<std::string, std::string>>& pending,
                             const std::string& update_version);
    void poll_replay_verdict();
    void on_replay_answer(const MarketRequest& r, int status, const Json& body);
    // False when the status file could not be written.
    bool close_replay_id(const std::string& id, bool stale);
    int64_t now_ms() const { return setup_.clock ? setup_.clock->monotonic_ms() : 0; }

    void log_warning(const std::string& line);

    MarketSetup setup_;
    std::unique_ptr<HttpTransport> transport_;
    bool active_ = false;
    bool test_mode_ = false;
    bool sabotage_ = false;
    bool key_failed_ = false;
    bool registration_refused_ = false;  // a success answer with another status than 201: idle for the run
    bool recovery_tried_ = false;
    std::string server_url_ = "http://127.0.0.1:8787";
    std::string test_ca_pem_;
    std::filesystem::path key_path_;
    std::filesystem::path device_path_;
    std::filesystem::path pending_path_;
    bool pending_unusable_warned_ = false;  // the pending write's entry was named once in the log
    std::filesystem::path replay_queue_path_;
    std::optional<DeviceKey> key_;
    std::string device_id_;

    std::deque<MarketRequest> queue_;
    std::optional<MarketRequest> current_;
    double backoff_left_ = 0.0;
    double backoff_next_ = INITIAL_BACKOFF;
    double heartbeat_left_ = HEARTBEAT_SECONDS;
    bool online_ = false;
    QString status_message_;
    QString status_detail_;
    std::string name_error_;
    std::function<bool()> update_required_;

    std::string launcher_link_code_;
    double link_left_ = 0.0;
    double link_tick_ = 0.0;
    std::optional<int64_t> last_cloud_save_ms_;  // none yet in this run

    std::deque<MarketRequest> unsaved_replays_;
    std::vector<std::pair<std::string, std::string>> pending_replays_;
    std::string update_version_;
    bool replay_status_valid_ = true;
    int64_t replay_hold_until_ = 0;
    sim::ScopedConnection replay_connection_;

    Json listings_ = Json::array();
    Json my_listings_ = Json::array();
    Json trades_ = Json::array();
    Json watchlist_ = Json::array();
    Json vault_items_ = Json::array();
    Json reward_items_ = Json::array();
    Json open_rewards_ = Json::array();
    Json price_history_ = Json::object();
    Json wallet_ = Json::object();
    Json heartbeat_ = Json::object();
    std::map<std::string, int64_t> epochs_;
    // A weak mark the transport's callbacks test, so an answer after the
    // client is gone is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv::online
