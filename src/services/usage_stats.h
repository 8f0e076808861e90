// UsageStats: counts installations and daily starts anonymously. One
// "install" event per installation and at most one "start" per UTC day go to
// the release server; unsent events wait in usage_stats.json (written through
// a sibling and a rename, so a torn write never loses the id). An event holds
// only a random installation id, the build's version and the kind of system.
// Switching privacy/usage_stats off forgets the id and deletes the file.
#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "online/http_transport.h"

namespace qv::services {

class Settings;

class UsageStats : public QObject {
    Q_OBJECT

public:
    static constexpr const char* SERVER_URL = "https://release.quorvanth.invalid";
    static constexpr const char* EVENT_PATH = "/v1/stats/event";
    static constexpr const char* KEY = "privacy/usage_stats";
    static constexpr const char* FILE_NAME = "usage_stats.json";
    static constexpr int MAX_QUEUE = 20;
    // The state file holds a few short events; anything larger is refused.
    static constexpr std::size_t MAX_FILE_BYTES = std::size_t(1) << 20;
    static constexpr double RETRY_SECONDS = 300;

    struct Setup {
        std::string server_url = SERVER_URL;
        std::string version;  // "" gives "0.0.0"
        std::string extra_ca_pem;
        std::filesystem::path user_dir;
        const Settings* settings = nullptr;
        // false in tool runs: no file is read or written, nothing is sent.
        bool active = false;
        online::HttpTransport* transport = nullptr;  // null: an own one (10 s)
        std::function<int64_t()> now;                // Unix seconds
    };

    explicit UsageStats(Setup setup, QObject* parent = nullptr);
    ~UsageStats() override;

    bool enabled() const;
    static std::string os_name();
    static std::string day_of(int64_t unix_seconds);
    void begin_session(std::optional<int64_t> unix_seconds = std::nullopt);
    int pending_count() const { return static_cast<int>(queue_.size()); }
    const nlohmann::json& queue() const { return queue_; }
    const std::string& install_id() const { return install_id_; }
    // One frame of running time: counts the retry wait down.
    void step(double dt);
    std::filesystem::path file() const { return setup_.user_dir / FILE_NAME; }

private:
    void read_file();
    void write_file();
    void enqueue(const char* type);
    void flush();
    void retry_later() { retry_left_ = RETRY_SECONDS; }

    Setup setup_;
    std::unique_ptr<online::HttpTransport> own_;
    std::string install_id_;
    bool install_queued_ = false;
    std::string last_start_day_;
    nlohmann::json queue_ = nlohmann::json::array();
    bool in_flight_ = false;
    double retry_left_ = -1;  // below zero: no retry waiting
};

}  // namespace qv::services
