// MarketPort: the market windows' one seam over the market client. The
// client's requests are plain members, so the windows talk to this port and
// tests hand them a scripted one (tests/ui/market/fake_market.h).
//
// The contract is the client's: a request returns whether it was queued;
// when it was not (offline, a full queue, a bad argument) its answer signal
// has already been emitted during the call, mostly with "not_connected".
// Lists are the client's JSON as it keeps them (they stay while offline).
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace qv::online {
class MarketClient;
}

namespace qv::ui {

class MarketPort : public QObject {
    Q_OBJECT

public:
    using Json = nlohmann::json;
    explicit MarketPort(QObject* parent = nullptr) : QObject(parent) {}
    ~MarketPort() override = default;

    // ---- state
    virtual bool is_online() const = 0;
    virtual std::string server_url() const = 0;
    virtual QString status_message() const = 0;
    virtual QString status_detail() const = 0;
    virtual std::string device_id() const = 0;
    // Now as Unix milliseconds, on the client's clock.
    virtual int64_t unix_ms() const = 0;

    // ---- lists
    virtual const Json& listings() const = 0;
    virtual const Json& my_listings() const = 0;
    virtual const Json& trades() const = 0;
    virtual const Json& watchlist() const = 0;
    virtual const Json& vault_items() const = 0;
    virtual const Json& reward_items() const = 0;
    virtual const Json& open_rewards() const = 0;
    virtual const Json& price_history() const = 0;
    virtual const Json& wallet() const = 0;
    virtual const Json& heartbeat() const = 0;

    // ---- requests, by the client's names
    virtual void refresh_all() = 0;
    virtual void refresh_rewards() = 0;
    virtual bool request_open_rewards() = 0;
    virtual bool set_player_name(const std::string& name) = 0;
    virtual bool purchase_listing(const std::string& listing_id, int64_t expected_price) = 0;
    virtual bool cancel_listing(const std::string& listing_id) = 0;
    virtual bool watch_item(const std::string& item_key, bool watching) = 0;
    virtual bool claim_item() = 0;
    virtual bool list_item(const std::string& item_id, int64_t price) = 0;
    virtual bool bind_item(const std::string& item_id) = 0;
    virtual bool request_leaderboard(const std::string& board, const std::string& sort = "honor") = 0;
    virtual bool request_profile(const std::string& player_name) = 0;
    virtual bool request_season(const std::string& board, int64_t season_id = -1) = 0;
    virtual bool claim_season(int64_t season_id) = 0;
    virtual bool request_world_boss() = 0;
    virtual bool claim_world_boss(const std::string& boss_id) = 0;
    virtual bool request_clan() = 0;
    virtual bool create_clan(const std::string& clan_name) = 0;
    virtual bool join_clan(const std::string& code) = 0;
    virtual bool leave_clan() = 0;
    virtual bool claim_clan_boss(const std::string& week) = 0;

Q_SIGNALS:
    void online_changed(bool online);
    void data_changed();
    void request_finished(const std::string& tag, int status, bool success);
    void status_changed(const QString& message, const QString& detail);
    void name_response(int status, const nlohmann::json& body, const std::string& error);
    void leaderboard_received(const std::string& board, const nlohmann::json& body, const std::string& error);
    void profile_received(const std::string& player_name, const nlohmann::json& body, const std::string& error);
    void world_boss_received(const nlohmann::json& body, const std::string& error);
    void world_boss_claimed(int status, const nlohmann::json& body, const std::string& error);
    void season_received(const std::string& board, const nlohmann::json& body, const std::string& error);
    void season_claimed(int status, const nlohmann::json& body, const std::string& error);
    void clan_received(const nlohmann::json& body, const std::string& error);
    void clan_action(const std::string& tag, int status, const nlohmann::json& body, const std::string& error);
};

// The port over the program's market client; its signals are the client's.
// Without a client (a run that built none) it keeps an inactive one, which
// answers every request as the client does offline.
class LiveMarketPort final : public MarketPort {
    Q_OBJECT

public:
    explicit LiveMarketPort(online::MarketClient* client, QObject* parent = nullptr);
    ~LiveMarketPort() override;
    online::MarketClient& client() const { return *client_; }

    bool is_online() const override;
    std::string server_url() const override;
    QString status_message() const override;
    QString status_detail() const override;
    std::string device_id() const override;
    int64_t unix_ms() const override;

    const Json& listings() const override;
    const Json& my_listings() const override;
    const Json& trades() const override;
    const Json& watchlist() const override;
    const Json& vault_items() const override;
    const Json& reward_items() const override;
    const Json& open_rewards() const override;
    const Json& price_history() const override;
    const Json& wallet() const override;
    const Json& heartbeat() const override;

    void refresh_all() override;
    void refresh_rewards() override;
    bool request_open_rewards() override;
    bool set_player_name(const std::string& name) override;
    bool purchase_listing(const std::string& listing_id, int64_t expected_price) override;
    bool cancel_listing(const std::string& listing_id) override;
    bool watch_item(const std::string& item_key, bool watching) override;
    bool claim_item() override;
    bool list_item(const std::string& item_id, int64_t price) override;
    bool bind_item(const std::string& item_id) override;
    bool request_leaderboard(const std::string& board, const std::string& sort = "honor") override;
    bool request_profile(const std::string& player_name) override;
    bool request_season(const std::string& board, int64_t season_id = -1) override;
    bool claim_season(int64_t season_id) override;
    bool request_world_boss() override;
    bool claim_world_boss(const std::string& boss_id) override;
    bool request_clan() override;
    bool create_clan(const std::string& clan_name) override;
    bool join_clan(const std::string& code) override;
    bool leave_clan() override;
    bool claim_clan_boss(const std::string& week) override;

private:
    std::unique_ptr<online::MarketClient> own_;  // the inactive stand-in
    online::MarketClient* client_ = nullptr;
};

}  // namespace qv::ui
