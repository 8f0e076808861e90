/*
 * Keeps one play session open against a web API: a start request brings back a session token,
 * heartbeats carry it, and an end request retires it. send() issues a request and on_answer()
 * takes its result, while in_flight_ makes step() and end_session() hold back as long as one is
 * pending. step() has to be called regularly with the elapsed seconds, because both waits are
 * counted down there. An end asked for during another request is remembered and sent once that
 * request is answered.
 */
#include "online/profile_session.h"

#include <QTimer>
#include <QtGlobal>

#include "online/market_rules.h"
#include "sim/bounded_json.h"

namespace qv::online {

using J = nlohmann::json;

ProfileSession::ProfileSession(Setup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    base_ = setup_.api_url;
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
    if (base_.empty()) base_ = DEFAULT_API_URL;
    // Decided once: without a token, or with a refused base address, step() does nothing and
    // end_session() only quits.
    active_ = !setup_.access_token.empty() && base_allowed(base_, setup_.debug_build);
    if (!active_) return;
    if (!setup_.transport) {
        QtHttpTransport::Options o;
        o.deadline = std::chrono::seconds(10);
        own_ = std::make_unique<QtHttpTransport>(o);
        setup_.transport = own_.get();
    }
    send(Kind::start);
}

ProfileSession::~ProfileSession() = default;

ProfileSession::Setup ProfileSession::from_environment() {
    Setup s;
    s.api_url = qEnvironmentVariable(API_ENV).toStdString();
    s.access_token = qEnvironmentVariable(TOKEN_ENV).toStdString();
    qunsetenv(TOKEN_ENV);
    return s;
}

J ProfileSession::request_body(Kind kind, const std::string& session_token) {
    if (kind == Kind::start) return J{{"game", GAME}};
    return J{{"game", GAME}, {"token", session_token}};
}

bool ProfileSession::base_allowed(const std::string& base, bool debug_build) {
    if (base == DEFAULT_API_URL) return true;
    // A local test API in a debug build only, its address parsed.
    return debug_build && base.rfind("http://", 0) == 0 && url_allowed(base, true);
}

void ProfileSession::send(Kind kind) {
    // Without a session token there is nothing to end, so a pending quit goes ahead at once.
    if (kind == Kind::end && session_token_.empty()) {
        if (quit_after_end_) quit_now();
        return;
    }
    // Indexed by Kind, so the order must follow the enum; the empty entry stands for Kind::none.
    static const char* const PATHS[] = {"", "/profile/session/start", "/profile/session/heartbeat", "/profile/session"};
    HttpRequest r;
    r.method = "POST";
    r.url = base_ + PATHS[static_cast<int>(kind)];
    r.headers = {{"Authorization", "Bearer " + setup_.access_token}, {"Content-Type", "application/json"}};
    r.body = request_body(kind, session_token_).dump();
    // Set before start(), so that an answer delivered inside that call is not overwritten
    // afterwards.
    in_flight_ = kind;
    const bool started = setup_.transport->start(r, [this, kind](HttpAnswer a) { on_answer(kind, a); });
    if (started) return;
    in_flight_ = Kind::none;
    if (kind == Kind::start) start_wait_ = START_RETRY_SECONDS;
    if (kind == Kind::end) {
        session_token_.clear();
        if (quit_after_end_) quit_now();
    }
    // A heartbeat that cannot start is tried again on the next frame.
}

void ProfileSession::on_answer(Kind kind, const HttpAnswer& a) {
    in_flight_ = Kind::none;
    if (kind == Kind::start) {
        std::string token;
        if (a.answered && a.status >= 200 && a.status <= 299) {
            const J body = sim::parse_bounded_or_discarded<J>(a.body);
            if (body.is_object() && body.contains("data") && body["data"].is_object() &&
                body["data"].contains("token") && body["data"]["token"].is_string())
                token = body["data"]["token"].get<std::string>();
        }
        // A 2xx answer without a usable token counts as a failed start and is tried again after 5
        // s.
        if (!token.empty()) {
            session_token_ = token;
            heartbeat_wait_ = HEARTBEAT_SECONDS;
        } else {
            start_wait_ = START_RETRY_SECONDS;
        }
    } else if (kind == Kind::heartbeat) {
        // A failed heartbeat restarts the 60 s wait too; its answer is not examined and the token
        // is kept.
        heartbeat_wait_ = HEARTBEAT_SECONDS;
    } else if (kind == Kind::end) {
        session_token_.clear();
        if (quit_after_end_) quit_now();
        return;
    }
    // The end held back by end_session() goes out now; after a failed start send() finds no token
    // and goes straight to quitting.
    if (end_requested_) send(Kind::end);
}

void ProfileSession::step(double dt) {
    if (!active_ || in_flight_ != Kind::none || end_requested_) return;
    if (session_token_.empty()) {
        start_wait_ -= dt;
        if (start_wait_ <= 0) send(Kind::start);
    } else {
        heartbeat_wait_ -= dt;
        if (heartbeat_wait_ <= 0) send(Kind::heartbeat);
    }
}

void ProfileSession::end_session(bool quit_after) {
    // Once asked for, the quit stays: a later call with false does not cancel it.
    quit_after_end_ = quit_after_end_ || quit_after;
    end_requested_ = true;
    if (!active_) {
        if (quit_after_end_) quit_now();
        return;
    }
    if (in_flight_ == Kind::none) send(Kind::end);
}

bool ProfileSession::take_close_request() {
    if (!has_access_token()) return false;
    // Runs from the event loop, after the caller has returned; with this as context it is dropped
    // if the object is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (setup_.quit_dialog_open && setup_.quit_dialog_open()) return;
        end_session(true);
    });
    return true;
}

void ProfileSession::quit_now() {
    if (setup_.quit_dialog_open && setup_.quit_dialog_open()) return;
    if (setup_.quit) setup_.quit();
}

}  // namespace qv::online
