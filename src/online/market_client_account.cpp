// MarketClient: the launcher account. The link start hands out a code and a
// page the player opens in the browser; the claim is then polled every 2 s
// for up to 10 minutes. A linked device reads and changes the account
// profile and keeps a cloud copy of the save (at most one upload per 5
// minutes unless forced, a forced one stored as the pending write at once).
#include <QCoreApplication>

#include "online/market_client.h"
#include "services/settings.h"
#include "services/settings_keys.h"

namespace qv::online {

namespace {

std::string translated(const char* text) { return QCoreApplication::translate("MarketClient", text).toStdString(); }

}  // namespace

bool MarketClient::is_launcher_linked() const {
    return setup_.settings != nullptr &&
           setup_.settings->get_bool(services::SettingsKeys::PROFILE_LAUNCHER_LINKED, false);
}

bool MarketClient::request_launcher_link_start() {
    if (setup_.web3 && active_ && registered() &&
        _enqueue("POST", "/v1/me/launcher/link-start", Json::object(), "launcher_link_start", true))
        return true;
    Q_EMIT launcher_response("link_start", 0, Json::object(), translated(LINK_UNAVAILABLE));
    return false;
}

bool MarketClient::request_account_profile() {
    if (!is_launcher_linked() || !active_) return false;
    return _enqueue("GET", "/v1/me/profile", Json(), "account_profile_get", true);
}

bool MarketClient::request_account_profile_update(const Json& profile) {
    if (!is_launcher_linked() || !active_ || !profile.is_object()) return false;
    return _enqueue("PATCH", "/v1/me/profile", profile, "account_profile_update", true);
}

bool MarketClient::request_cloud_save_download() {
    if (!is_launcher_linked() || !active_) return false;
    return _enqueue("GET", "/v1/me/save", Json(), "account_save_download", true);
}

bool MarketClient::queue_cloud_save(const sim::StateJson& image, bool force) {
    if (!is_launcher_linked() || !active_ || !image.is_object() || image.empty()) return false;
    const int64_t now = now_ms();
    // The first upload of a run is never held back.
    if (!force && last_cloud_save_ms_ && now - *last_cloud_save_ms_ < CLOUD_SAVE_INTERVAL_MSEC) return false;
    int64_t version = 1;
    if (image.contains("version") && image["version"].is_number()) {
        const double v = image["version"].get<double>();
        version = v >= 1000.0 ? 1000 : v <= 1.0 ? 1 : int64_t(v);
    }
    const Json body = {{"save", image},
                       {"saved_at", setup_.clock ? setup_.clock->unix_seconds() : 0},
                       {"version", version}};
    if (!_enqueue("PUT", "/v1/me/save", body, "account_save_upload", true)) return false;
    last_cloud_save_ms_ = now;
    if (!force) return true;
    // Stored at once, so that it survives the game ending right after.
    if (current_ && current_->tag == "account_save_upload") return hold_forced_write(*current_);
    for (const MarketRequest& r : queue_)
        if (r.tag == "account_save_upload") return hold_forced_write(r);
    return false;
}

void MarketClient::advance_link_polling(double dt) {
    if (link_left_ <= 0.0 || launcher_link_code_.empty()) return;
    link_left_ -= dt;
    link_tick_ -= dt;
    if (link_left_ <= 0.0) {
        link_left_ = 0.0;
        launcher_link_code_.clear();
        Q_EMIT launcher_response("link_claim", 410, Json::object(), translated(LINK_EXPIRED));
        return;
    }
    if (link_tick_ > 0.0) return;
    link_tick_ = LINK_CLAIM_INTERVAL;
    _enqueue("GET", "/v1/me/launcher/link-claim?code=" + encode_segment(launcher_link_code_), Json(),
             "launcher_link_claim", true);  // refused (a back-off): the next tick tries again
}

bool MarketClient::link_start_answer_ok(const MarketRequest& r, int status, const Json& body) {
    if (r.tag != "launcher_link_start" || status < 200 || status > 299) return true;
    if (link_start_valid(body, setup_.debug_build)) return true;
    // A malformed answer: its write is done with, and the general failure
    // tells the caller linking is unavailable.
    clear_pending(r);
    general_failure(r, status);
    return false;
}

void MarketClient::apply_account_success(const MarketRequest& r, int status, const Json& body) {
    const std::string& tag = r.tag;
    if (tag == "launcher_link_start") {
        launcher_link_code_ = body["code"].get<std::string>();
        link_left_ = LINK_POLL_SECONDS;
        link_tick_ = 0.0;  // the first claim goes out in the next frame
        std::string error;
        if (!setup_.open_url || !setup_.open_url(body["url"].get<std::string>())) error = translated(LINK_PAGE_FAILED);
        Q_EMIT launcher_response("link_start", status, body, error);
        return;
    }
    if (tag == "launcher_link_claim") {
        if (body["linked"].get<bool>()) {
            launcher_link_code_.clear();
            link_left_ = 0.0;
            if (body.contains("deviceId") && !body["deviceId"].get_ref<const std::string&>().empty())
                store_device_id(body["deviceId"].get<std::string>());
            if (setup_.settings) {
                setup_.settings->set_value(services::SettingsKeys::PROFILE_LAUNCHER_LINKED, true);
                setup_.settings->flush();
            }
        }
        Q_EMIT launcher_response("link_claim", status, body, "");
        return;
    }
    if (tag == "account_profile_get") return Q_EMIT account_response("profile_get", status, body, "");
    if (tag == "account_profile_update") return Q_EMIT account_response("profile_update", status, body, "");
    if (tag == "account_save_download") return Q_EMIT account_response("save_download", status, body, "");
    if (tag == "account_save_upload") return Q_EMIT account_response("save_upload", status, body, "");
}

}  // namespace qv::online
