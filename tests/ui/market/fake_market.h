// A scripted market: the tests set its state and lists, and read back the
// requests the windows made ("request_leaderboard progress honor"). Offline
// (or with `refuse` set, as a full queue) a request answers during the call
// with "not_connected" and returns false, as the client does; online it is
// queued and answered by `deliver()` (or the next event-loop pass) with the
// scripted bodies.
#pragma once

#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/market/market_port.h"

namespace market_test {

// Nearly all calls go through two private helpers: ask() for requests that answer with a signal,
// plain() for those that only return whether they were taken. The getters hand out references to
// the public fields, so a test scripts the market by writing them. Writing a field emits nothing;
// only set_online(), set_status() and set_wallet() also tell the window.
class FakeMarket : public qv::ui::MarketPort {
public:
    bool online = false;
    bool refuse = false;
    std::string url = "https://market.example";
    QString message, detail;
    std::string device = "dev-1";
    // The index is fixed by the getters below, from listings() at 0 to price_history() at 7. The
    // last entry is an object where the others are arrays, so a reorder has to change both places.
    Json lists[8] = {Json::array(), Json::array(), Json::array(), Json::array(),
                     Json::array(), Json::array(), Json::array(), Json::object()};
    Json wallet_rec = Json::object();
    Json heartbeat_rec = Json::object();
    Json leaderboard_body = Json{{"entries", Json::array()}, {"me", nullptr}};
    // Answers by "board sort" (else leaderboard_body); the profile's body
    // and error (a non-empty error answers with an empty body).
    std::map<std::string, Json> leaderboard_bodies;
    // Read when the answer is delivered, so a test may still change it after the request was made.
    Json profile_body = Json::object();
    std::string profile_error;
    // The season's body, and the answer to a season or world-boss claim.
    Json season_body = Json::object();
    Json world_boss_body = Json::object();
    // The clan's body, and the answer to a clan change (a success with no
    // body of its own answers with clan_body).
    Json clan_body = Json::object();

    // Left unscripted, a claim answers with code 0, an empty object and "not_connected", the same
    // values a refused claim gives, even when the market is online.
    struct Claim {
        int code = 0;
        Json body = Json::object();
        std::string error = "not_connected";
    } season_claim, world_boss_claim;
    // The null body makes clan() answer with clan_body. An empty object is not null and is sent as
    // it stands.
    Claim clan_reply{200, Json(), ""};
    std::vector<std::string> requests;
    // Answers still owed, in the order of their requests.
    std::vector<std::function<void()>> later;

    void set_online(bool on) {
        // The field is set before the signal, so a slot that calls is_online() during it already
        // sees the new value.
        online = on;
        Q_EMIT online_changed(on);
    }
    void set_status(const QString& m, const QString& d) {
        message = m;
        detail = d;
        Q_EMIT status_changed(m, d);
    }
    void set_wallet(Json w) {
        wallet_rec = std::move(w);
        // The lists have no setter of their own, so changing one of them emits no data_changed().
        Q_EMIT data_changed();
    }
    void deliver() {
        // The queue is taken out before any answer runs, because an answer can make a new request
        // and so push onto `later` during the loop. Such a request waits for the next deliver(): a
        // clan claim's answer, for example, asks for the clan again, and that takes a second call.
        auto now = std::move(later);
        // A moved-from vector may hold anything, so it is emptied explicitly.
        later.clear();
        for (auto& f : now) f();
    }
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        // rfind with position 0 can match only at the start, so this is a "starts with" that adds
        // 0 or 1. A prefix also counts longer calls: "list_item a 5" counts "list_item a 50" too.
        for (const std::string& r : requests) n += r.rfind(prefix, 0) == 0;
        return n;
    }

    bool is_online() const override { return online; }
    std::string server_url() const override { return url; }
    QString status_message() const override { return message; }
    QString status_detail() const override { return detail; }
    std::string device_id() const override { return device; }
    // It stands still unless a test moves it, so a time left can be checked to the second.
    int64_t now_ms = 1'800'000'000'000;  // the fake clock, Unix ms
    int64_t unix_ms() const override { return now_ms; }
    const Json& listings() const override { return lists[0]; }
    const Json& my_listings() const override { return lists[1]; }
    const Json& trades() const override { return lists[2]; }
    const Json& watchlist() const override { return lists[3]; }
    const Json& vault_items() const override { return lists[4]; }
    const Json& reward_items() const override { return lists[5]; }
    const Json& open_rewards() const override { return lists[6]; }
    const Json& price_history() const override { return lists[7]; }
    const Json& wallet() const override { return wallet_rec; }
    const Json& heartbeat() const override { return heartbeat_rec; }

    // The two refreshes are only recorded, online or not; no signal follows.
    void refresh_all() override { requests.push_back("refresh_all"); }
    void refresh_rewards() override { requests.push_back("refresh_rewards"); }
    bool request_open_rewards() override { return plain("request_open_rewards"); }
    bool set_player_name(const std::string& name) override { return plain("set_player_name " + name); }
    bool purchase_listing(const std::string& id, int64_t price) override {
        return plain("purchase_listing " + id + " " + std::to_string(price));
    }
    bool cancel_listing(const std::string& id) override { return plain("cancel_listing " + id); }
    bool watch_item(const std::string& key, bool on) override {
        return plain("watch_item " + key + (on ? " 1" : " 0"));
    }
    bool claim_item() override { return plain("claim_item"); }
    bool list_item(const std::string& id, int64_t price) override {
        return plain("list_item " + id + " " + std::to_string(price));
    }
    bool bind_item(const std::string& id) override { return plain("bind_item " + id); }
    bool request_leaderboard(const std::string& board, const std::string& sort) override {
        const auto it = leaderboard_bodies.find(board + " " + sort);
        // The body is picked and copied at the time of the request. Changing leaderboard_body or
        // the map before deliver() does not affect a request already queued, unlike the other
        // bodies, which are read on delivery.
        Json body = it != leaderboard_bodies.end() ? it->second : leaderboard_body;
        return ask("request_leaderboard " + board + " " + sort, [this, board, body](const std::string& e) {
            Q_EMIT leaderboard_received(board, e.empty() ? body : Json::object(), e);
        });
    }
    bool request_profile(const std::string& name) override {
        return ask("request_profile " + name, [this, name](const std::string& e) {
            // A request that could not be sent keeps its own error; profile_error counts only for
            // a delivered answer.
            const std::string error = e.empty() ? profile_error : e;
            Q_EMIT profile_received(name, error.empty() ? profile_body : Json::object(), error);
        });
    }
    bool request_season(const std::string& board, int64_t id) override {
        return ask("request_season " + board + " " + std::to_string(id),
                   [this, board](const std::string& e) {
                       Q_EMIT season_received(board, e.empty() ? season_body : Json::object(), e);
                   });
    }
    bool claim_season(int64_t id) override {
        return ask("claim_season " + std::to_string(id),
                   [this](const std::string& e) {
                       // The scripted code, body and error go out together on delivery, so a
                       // scripted error arrives here with its own code, while code 0 with an empty
                       // object marks a claim that was refused.
                       if (e.empty()) Q_EMIT season_claimed(season_claim.code, season_claim.body, season_claim.error);
                       else Q_EMIT season_claimed(0, Json::object(), e);
                   });
    }
    bool request_world_boss() override {
        return ask("request_world_boss", [this](const std::string& e) {
            Q_EMIT world_boss_received(e.empty() ? world_boss_body : Json::object(), e);
        });
    }
    bool claim_world_boss(const std::string& id) override {
        return ask("claim_world_boss " + id,
                   [this](const std::string& e) {
                       if (e.empty())
                           Q_EMIT world_boss_claimed(world_boss_claim.code, world_boss_claim.body, world_boss_claim.error);
                       else Q_EMIT world_boss_claimed(0, Json::object(), e);
                   });
    }
    bool request_clan() override {
        return ask("request_clan", [this](const std::string& e) {
            Q_EMIT clan_received(e.empty() ? clan_body : Json::object(), e);
        });
    }
    bool create_clan(const std::string& n) override { return clan("clan_create", "create_clan " + n); }
    bool join_clan(const std::string& c) override { return clan("clan_join", "join_clan " + c); }
    bool leave_clan() override { return clan("clan_leave", "leave_clan"); }
    // The tag carries the week, so the answer tells which week was claimed. The tags differ from
    // the texts in `requests`, which count() looks at.
    bool claim_clan_boss(const std::string& w) override { return clan("clan_claim:" + w, "claim_clan_boss " + w); }

private:
    bool plain(const std::string& call) {
        // Recorded even when the call is refused, so count() tells what was asked, not what was
        // accepted.
        requests.push_back(call);
        return online && !refuse;
    }
    // The answer now with "not_connected" when it cannot be sent, else a
    // frame later with the scripted body.
    bool ask(const std::string& call, std::function<void(const std::string&)> answer) {
        // Recorded before the answer, which may itself make requests, so the list stays in the
        // order of the calls.
        requests.push_back(call);
        if (!online || refuse) {
            // The signal goes out inside the call, so the window handles the refusal before it
            // sees the returned false.
            answer("not_connected");
            return false;
        }
        later.push_back([answer] { answer(""); });
        // Each queued request starts its own timer, and the first to fire delivers everything
        // waiting. After a manual deliver() the timer finds an empty queue and does nothing. With
        // `this` as context, the timer is dropped if the market is destroyed first.
        QTimer::singleShot(0, this, [this] { deliver(); });
        return true;
    }
    bool clan(const std::string& tag, const std::string& call) {
        return ask(call, [this, tag](const std::string& e) {
            // The reply is read on delivery, so a test can set clan_reply after the click that
            // sent the request.
            if (!e.empty()) Q_EMIT clan_action(tag, 0, Json::object(), e);
            else Q_EMIT clan_action(tag, clan_reply.code, clan_reply.body.is_null() ? clan_body : clan_reply.body,
                                    clan_reply.error);
        });
    }
};

}  // namespace market_test
