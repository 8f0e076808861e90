// BugReportClient: turns the player's description, the automatic screenshot,
// an optional extra image and a few facts about the game into a bug report,
// keeps it in a small queue file (bug_reports_pending.json, written through
// ".tmp" and ".bak" siblings) and delivers it to "/api/bug-report" one at a
// time, retrying every 30 s until the server takes or refuses it. It also
// grants the beta information hint once per run.
//
// The server is the market client's address while that client is active
// (and the address is an allowed one), else the release server.
#pragma once

#include <QImage>
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/http_transport.h"

namespace qv::sim {
class SimAPI;
struct WorldSnapshot;
struct PartySnapshot;
}  // namespace qv::sim

namespace qv::online {

class MarketClient;

class BugReportClient : public QObject {
    Q_OBJECT

public:
    static constexpr const char* NAME = "BugReportClient";
    static constexpr const char* QUEUE_FILE = "bug_reports_pending.json";
    static constexpr const char* DEVICE_FILE = "bug_report_device.id";
    static constexpr const char* LAST_IMAGE = "bug_report_last.png";
    static constexpr const char* HINT_FILE = "bug_report_hint_pending";
    static constexpr const char* REPORT_PATH = "/api/bug-report";
    static constexpr const char* RELEASE_SERVER_URL = "https://release.quorvanth.invalid";
    static constexpr int64_t MAX_IMAGE_BYTES = 2 * 1024 * 1024;
    static constexpr int MAX_TEXT_LENGTH = 4000;
    static constexpr int MAX_QUEUE = 5;
    // The queue file: MAX_QUEUE reports, each with two images in Base64 and
    // its text and facts; a larger file is refused.
    static constexpr std::size_t MAX_QUEUE_FILE_BYTES =
        std::size_t(MAX_QUEUE) * (2 * (std::size_t(MAX_IMAGE_BYTES) / 3 + 1) * 4 + (std::size_t(256) << 10));
    static constexpr double RETRY_SECONDS = 30;

    struct Setup {
        std::filesystem::path user_dir;
        std::string version;          // "" gives "unknown"
        std::string platform;         // "" gives the system's name
        std::string server_base;      // as server_base() chose it
        bool network = false;         // false: reports stay queued
        HttpTransport* transport = nullptr;  // null with network: an own one (10 s)
        std::string extra_ca_pem;
        const sim::SimAPI* sim = nullptr;    // the facts; none: "Unknown · Wave 0", level 0
    };

    // Creates no widget: an empty parent is fine in tests.
    explicit BugReportClient(QObject* parent = nullptr);
    explicit BugReportClient(Setup setup, QObject* parent = nullptr);
    ~BugReportClient() override;

    // The market address when that client is active and the address is
    // allowed (trailing "/" removed), else the release server.
    static std::string server_base(const MarketClient* market, bool debug_build);
    static std::string platform_name();

    bool take_session_hint();
    // On a close request in a run without the hint: the one-byte marker file.
    void note_hint_pending();

    // After the next frame: `grab` gives the picture of the main window; it
    // is made RGB, encoded as PNG, shrunk until it fits and written to
    // bug_report_last.png. `done` gets the path, "" when none could be made.
    void capture_last_frame(std::function<QImage()> grab, std::function<void(const std::string& path)> done);
    // The PNG of `image` (RGB888), shrunk in steps of 0.8 per side (Lanczos-3,
    // at least 320 x 180) while over MAX_IMAGE_BYTES; empty when it does not fit.
    static QByteArray fitting_png(const QImage& image);
    // Lanczos-3 resampling of an RGB888 picture.
    static QImage lanczos3(const QImage& rgb, int width, int height);

    static nlohmann::ordered_json metadata_of(const sim::WorldSnapshot* world, const std::vector<sim::PartySnapshot>& party,
                                      const std::string& version, const std::string& platform);
    nlohmann::ordered_json metadata() const;
    // The image payload {"mime", "data"} of a file, nullopt when it is not
    // a PNG, JPEG or WebP file of 1 to MAX_IMAGE_BYTES bytes.
    static std::optional<nlohmann::ordered_json> image_payload(const std::filesystem::path& path);
    static int text_length(const std::string& utf8);

    std::string submit(const std::string& text, const std::string& screenshot_path,
                       const std::string& attachment_path = {});
    int pending_count() const { return static_cast<int>(queue_.size()); }
    const std::vector<nlohmann::ordered_json>& queue() const { return queue_; }
    std::string device_id();
    // One frame: counts the wait before the next attempt down.
    void step(double dt);

Q_SIGNALS:
    void report_finished(const QString& local_id, bool success, const QString& message);

private:
    void read_queue();
    bool write_queue();
    void send();

    Setup setup_;
    std::unique_ptr<HttpTransport> own_;
    std::vector<nlohmann::ordered_json> queue_;
    std::string in_flight_;
    double wait_ = -1;  // below zero: no attempt waiting
    bool hint_taken_ = false;
    std::string device_id_;
};

}  // namespace qv::online
