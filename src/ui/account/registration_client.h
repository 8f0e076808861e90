// RegistrationClient: the launcher account as the game sees it, the HUD's
// child for the whole run. All traffic goes through the market client; this
// client starts the link and reports it, fetches the profile and the cloud
// save once linked, keeps a profile submission in a file until the server
// took it (sent again every 30 s), and loads an accepted cloud save into the
// live game with the local image kept and restored on any failure.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/records.h"

namespace qv::online {
class MarketClient;
}
namespace qv::services {
class Settings;
}

namespace qv::ui {

struct RegistrationDeps {
    online::MarketClient* market = nullptr;
    services::Settings* settings = nullptr;
    std::function<bool()> write_save;     // write_now of the save service
    std::filesystem::path user_dir;       // the pending profile and the local backup live here
    std::function<sim::StateJson()> to_save;                   // the live game's save image
    std::function<bool(const sim::StateJson&)> load_save;      // the live core's save reader
    // The log-out: the save file and its backup, the cosmetics selection,
    // the restart (the new process's id, -1 when it did not start), ending
    // it again, and the program's end past the close handling.
    std::vector<std::filesystem::path> save_files;
    std::filesystem::path cosmetics_file;
    std::function<int64_t()> restart;
    std::function<void(int64_t)> stop_restart;
    std::function<void()> quit_now;
    std::function<int64_t()> unix_seconds;
};

class RegistrationClient : public QObject {
    Q_OBJECT

public:
    static constexpr const char* NAME = "RegistrationClient";
    static constexpr const char* QUEUE_PATH = "account_profile_pending.json";
    static constexpr const char* LOCAL_BACKUP_PATH = "save.pre_account.json";
    static constexpr double RETRY_SECONDS = 30.0;
    static constexpr const char* CONSENT_VERSION = "2026-11-08";

    // Without services: never linked, nothing sent (windows and tests).
    explicit RegistrationClient(QObject* parent = nullptr);
    // Reads the pending submission, listens to the market client and, when
    // linked, asks for the profile and the cloud save.
    RegistrationClient(RegistrationDeps deps, QObject* parent);

    bool is_linked() const;
    bool start_link();
    bool has_pending() const { return pending_.has_value(); }
    const std::optional<nlohmann::ordered_json>& pending() const { return pending_; }
    double retry_left() const { return retry_left_; }
    bool submit_profile(const std::string& name, const std::string& email, const std::string& country,
                        bool marketing_opt_in);
    static bool valid_email(const std::string& text);
    static bool valid_country(const std::string& text);
    bool accept_cloud_save(const sim::StateJson& image);
    // Uploads the save, then archives the account's files, resets the
    // account settings and restarts the game; true when it waits for the upload.
    bool log_out();
    bool logging_out() const { return logging_out_; }

    // Per frame: the 30-s resend of the pending submission.
    void frame(double dt);

    services::Settings* settings() const { return deps_.settings; }
    std::filesystem::path queue_path() const { return deps_.user_dir / QUEUE_PATH; }
    std::filesystem::path local_backup_path() const { return deps_.user_dir / LOCAL_BACKUP_PATH; }

    // Writes `text` to `path` through ".tmp" and ".bak" siblings: the file is
    // the old one or the new one, and ".bak" holds the old until the move
    // succeeded. The new file is readable by its owner only.
    static bool write_atomic(const std::filesystem::path& path, const std::string& text);

Q_SIGNALS:
    void link_changed(bool linked, const QString& message);
    void profile_received(const nlohmann::json& profile);
    void profile_finished(bool success, const QString& message);
    void cloud_save_available(const nlohmann::json& image);
    void cloud_save_loaded(bool success, const QString& message);
    void logout_finished(bool success, const QString& message);

private:
    void read_pending();
    void send_pending();
    void request_account_data();
    void on_launcher(const std::string& kind, int status, const nlohmann::json& body, const std::string& error);
    void on_account(const std::string& kind, int status, const nlohmann::json& body, const std::string& error);
    std::string locale() const;
    void on_request_finished(const std::string& tag, int status, bool success);
    void complete_log_out();
    void fail_log_out(const QString& message);
    // Moves the account's files into a new archive folder; the moves made.
    bool archive(std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& moves,
                 std::filesystem::path& folder);
    static void move_back(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& moves);

    RegistrationDeps deps_;
    std::optional<nlohmann::ordered_json> pending_;
    double retry_left_ = 0.0;
    bool logging_out_ = false;
};

}  // namespace qv::ui
