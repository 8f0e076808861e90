// ProfileSession: when the launcher started the game with the address of its
// API and the player's access token (ORVEL_LAUNCHER_API_URL,
// ORVEL_LAUNCHER_JWT), opens a play session there, keeps it alive every 60 s
// and ends it on the main window's close request, after which the program
// ends. Without a token it sends nothing. The token goes only into the
// Authorization header: never into a log, a file or a child's environment.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "online/http_transport.h"

namespace qv::online {

class ProfileSession : public QObject {
    Q_OBJECT

public:
    static constexpr const char* GAME = "orvellin-arena";
    static constexpr const char* DEFAULT_API_URL = "https://launcher.quorvanth.invalid/api/v1";
    static constexpr double HEARTBEAT_SECONDS = 60;
    static constexpr double START_RETRY_SECONDS = 5;
    static constexpr const char* API_ENV = "ORVEL_LAUNCHER_API_URL";
    static constexpr const char* TOKEN_ENV = "ORVEL_LAUNCHER_JWT";

    enum class Kind { none, start, heartbeat, end };

    struct Setup {
        std::string api_url;  // the environment's; "" gives DEFAULT_API_URL
        std::string access_token;
        bool debug_build = false;
        HttpTransport* transport = nullptr;  // null: an own one (10 s)
        std::function<void()> quit;          // ends the program
        std::function<bool()> quit_dialog_open;  // the quit-anyway window is open
    };

    explicit ProfileSession(Setup setup, QObject* parent = nullptr);
    ~ProfileSession() override;

    // Reads the two variables and removes the token from this process's
    // environment, so that no child started later inherits it.
    static Setup from_environment();

    static nlohmann::json request_body(Kind kind, const std::string& session_token = {});
    static bool base_allowed(const std::string& base, bool debug_build);

    bool active() const { return active_; }
    bool has_access_token() const { return !setup_.access_token.empty(); }
    const std::string& api_base() const { return base_; }
    const std::string& session_token() const { return session_token_; }
    Kind in_flight() const { return in_flight_; }

    void step(double dt);
    void end_session(bool quit_after = false);
    // The main window's close request (after the save, or "Quit" of the
    // quit-anyway window): with an access token the session is ended and the
    // program quits after the end answer, at the end of this frame; true
    // then. False without a token: the caller quits as usual.
    bool take_close_request();

private:
    void send(Kind kind);
    void on_answer(Kind kind, const HttpAnswer& a);
    void quit_now();

    Setup setup_;
    std::unique_ptr<HttpTransport> own_;
    std::string base_;
    bool active_ = false;
    std::string session_token_;
    double heartbeat_wait_ = 0;
    double start_wait_ = 0;
    Kind in_flight_ = Kind::none;
    bool end_requested_ = false;
    bool quit_after_end_ = false;
};

}  // namespace qv::online
