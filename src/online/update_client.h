// UpdateClient: asks the release server whether a newer build exists, holds
// an accepted answer as the current offer, and on Windows downloads the
// offered package, checks its size and SHA-256 digest, hands it to the update
// helper (tools/update_helper.ps1 beside the executable) and ends the game.
// Elsewhere the player is sent to the installer download page.
//
// A manifest counts only when /download/version.json.sig (Base64 RSA-2048
// PKCS#1 v1.5 SHA-256 of its exact bytes) verifies against the release key
// built in: the manifest names the package digest, and the helper runs that
// package. Built into the online library (it needs the HTTP transport).
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/http_transport.h"

namespace qv::online {

class UpdateClient : public QObject {
    Q_OBJECT

public:
    enum class State { idle, checking, current, available, downloading, failed };

    static constexpr const char* PUBLIC_VERSION = "1.0";
    static constexpr const char* RELEASE_SERVER_URL = "https://release.quorvanth.invalid";
    static constexpr const char* MANIFEST_PATH = "/download/version.json";
    static constexpr const char* SIGNATURE_PATH = "/download/version.json.sig";
    static constexpr const char* WEBSITE_PATH = "/download/Quorvanth-Setup.exe";
    // The installer page on the release server (the HUD's tooltip).
    static constexpr const char* WEBSITE_URL = "https://release.quorvanth.invalid/download/Quorvanth-Setup.exe";
    static constexpr int64_t MAX_PACKAGE_BYTES = 2000000000;
    static constexpr int64_t MAX_MANIFEST_BYTES = 64 * 1024;
    static constexpr int DOWNLOAD_TIMEOUT_SECONDS = 3600;
    static constexpr int MANIFEST_TIMEOUT_SECONDS = 20;
    static constexpr const char* PART_FILE = "Quorvanth.zip.part";
    static constexpr const char* PACKAGE_FILE = "Quorvanth.zip";
    static constexpr const char* HELPER = "tools/update_helper.ps1";
    static constexpr const char* HEALTH_ARG = "--update-health-file=";

    struct Setup {
        std::string server_url = RELEASE_SERVER_URL;  // base, no trailing "/"
        std::string public_key_pem;                   // empty: the release key built in
        std::string extra_ca_pem;                     // test servers only
        std::string version;                          // the build's; "" gives "0.0.0"
        std::string sim_version;
        std::filesystem::path user_dir;
        std::filesystem::path executable;  // the running program
        bool debug_build = false;          // local http addresses allowed
        bool windows = false;              // whether update_now may install
        bool network = false;              // false: no request ever (tool runs, tests of the texts)
        // Seams: null transports are made here (20 s and 3600 s deadlines).
        online::HttpTransport* manifest_transport = nullptr;
        online::HttpTransport* package_transport = nullptr;
        // Starts powershell.exe with the arguments, not waited for; its pid.
        std::function<int64_t(const std::vector<std::string>&)> start_helper;
        std::function<void()> quit;
        std::function<int64_t()> now;  // Unix seconds
        std::function<int64_t()> pid;
        std::function<void(const QString&)> opener;
    };

    struct Classified {
        std::string status;     // "available", "current", "offline", "invalid"
        nlohmann::json record;  // the manifest with "size" whole and "status" added
    };

    explicit UpdateClient(QObject* parent = nullptr);
    explicit UpdateClient(Setup setup, QObject* parent = nullptr);
    ~UpdateClient() override;

    // The version configured for this build ("" when none).
    static std::string build_version();
    std::string current_version() const;
    std::string available_version() const;
    static std::string anzeige(const std::string& version);
    bool is_update_available() const { return state_ == State::available; }
    State state() const { return state_; }
    const nlohmann::json& manifest() const { return manifest_; }

    // Starts a manifest check; false when refused or the request cannot
    // start. `manual` is the player's own ask (the HUD's settings row).
    bool check_for_updates(bool manual = true);
    int checks() const { return checks_; }
    bool update_now();
    void open_website();
    std::string website_url() const;
    void set_opener(std::function<void(const QString& url)> opener) { setup_.opener = std::move(opener); }
    void set_ranking_update_required(bool on);
    bool ranking_update_required() const { return ranking_required_; }

    QString status_label() const;
    QString settings_label() const;
    QString settings_value() const;

    static int compare_versions(const std::string& left, const std::string& right);
    // `signature` is the Base64 text served beside the manifest, `public_pem`
    // the key it must verify against; a manifest without a valid signature,
    // or longer than 64 KiB, is "invalid".
    static Classified classify_manifest(bool transport_ok, int status, const std::string& body,
                                        const std::string& running_version, bool debug_addresses,
                                        const std::string& sim_version, const std::string& signature,
                                        const std::string& public_pem);
    // An address a manifest may name: https, or in a debug build a local
    // http address (127.0.0.1 or localhost with a port).
    static bool address_allowed(const std::string& address, bool debug_addresses);
    // The arguments powershell.exe gets for the helper, in their order.
    static std::vector<std::string> helper_arguments(const std::string& helper, const std::string& package,
                                                     const std::string& install_dir, const std::string& exe_name,
                                                     int64_t pid, const std::string& health_file,
                                                     const std::string& sha256);
    // The marker path when `given` names a file ending in ".ok" directly in
    // `updates_dir` once both are made canonical (links resolved); nullopt
    // for anything else.
    static std::optional<std::filesystem::path> health_marker_target(const std::string& given,
                                                                     const std::filesystem::path& updates_dir);
    // Writes "ok" to the marker named by a --update-health-file= argument, if
    // it lies in the updates folder. Whether it wrote.
    bool write_health_marker(const std::vector<std::string>& user_args);
    std::filesystem::path updates_dir() const { return setup_.user_dir / "updates"; }
    static const char* release_key_pem();

    // Seams for captures and the HUD tests: an offer without a server.
    void offer(const std::string& version);
    void set_state(State state);

Q_SIGNALS:
    void state_changed();

private:
    enum class Mode { none, manifest, signature, package };
    void set_state_emit(State s);
    void on_manifest(online::HttpAnswer answer);
    void on_signature(online::HttpAnswer answer);
    void on_package(online::HttpAnswer answer);
    bool start_helper();
    void fail_download();

    Setup setup_;
    std::unique_ptr<online::HttpTransport> own_manifest_;
    std::unique_ptr<online::HttpTransport> own_package_;
    State state_ = State::idle;
    Mode mode_ = Mode::none;
    int generation_ = 0;  // answers of a cancelled request are dropped
    nlohmann::json manifest_ = nlohmann::json::object();
    std::string pending_manifest_;
    bool ranking_required_ = false;
    int checks_ = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> part_{nullptr, &std::fclose};
};

}  // namespace qv::online
