/*
 * Puts the abstract market port on top of a real MarketClient. Calls go down to the client
 * unchanged, and the client's signals come back up as the port's own, so a window that holds the
 * port never touches the client. The port keeps no market state: lists, status and clock are read
 * from the client at each call. The constructor settles which client is used, and every method
 * relies on that choice.
 */
#include "ui/market/market_port.h"

#include "online/market_client.h"

namespace qv::ui {

using online::MarketClient;

// A client passed in is borrowed: the port never deletes it, so it has to outlive the port. With a
// null pointer the port creates a client, owns it through own_ and points client_ at it. Either
// way client_ is non-null from here on, which is why the methods below use it without a check.
LiveMarketPort::LiveMarketPort(MarketClient* client, QObject* parent) : MarketPort(parent), client_(client) {
    if (client_ == nullptr) {
        own_ = std::make_unique<MarketClient>();
        client_ = own_.get();
    }
    MarketClient* c = client_;
    // Signal is connected to signal, with no slot between. With both objects in one thread the
    // port emits inside the client's own emission, so an answer emitted during a request reaches
    // the windows before that request returns. A signal added to the client and the port needs its
    // line here, or the windows never hear it.
    connect(c, &MarketClient::online_changed, this, &MarketPort::online_changed);
    connect(c, &MarketClient::data_changed, this, &MarketPort::data_changed);
    connect(c, &MarketClient::request_finished, this, &MarketPort::request_finished);
    connect(c, &MarketClient::status_changed, this, &MarketPort::status_changed);
    connect(c, &MarketClient::name_response, this, &MarketPort::name_response);
    connect(c, &MarketClient::leaderboard_received, this, &MarketPort::leaderboard_received);
    connect(c, &MarketClient::profile_received, this, &MarketPort::profile_received);
    connect(c, &MarketClient::world_boss_received, this, &MarketPort::world_boss_received);
    connect(c, &MarketClient::world_boss_claimed, this, &MarketPort::world_boss_claimed);
    connect(c, &MarketClient::season_received, this, &MarketPort::season_received);
    connect(c, &MarketClient::season_claimed, this, &MarketPort::season_claimed);
    connect(c, &MarketClient::clan_received, this, &MarketPort::clan_received);
    connect(c, &MarketClient::clan_action, this, &MarketPort::clan_action);
}

// Defined here and not in the header, where MarketClient is only forward-declared: destroying own_
// needs the complete type.
LiveMarketPort::~LiveMarketPort() = default;

bool LiveMarketPort::is_online() const { return client_->is_online(); }
std::string LiveMarketPort::server_url() const { return client_->server_url(); }
QString LiveMarketPort::status_message() const { return client_->status_message(); }
QString LiveMarketPort::status_detail() const { return client_->status_detail(); }
std::string LiveMarketPort::device_id() const { return client_->device_id(); }
int64_t LiveMarketPort::unix_ms() const { return client_->unix_ms(); }

// The list getters pass on the client's reference without a copy. A caller that needs the values
// beyond a later change in the client should copy them.
const MarketPort::Json& LiveMarketPort::listings() const { return client_->listings(); }
const MarketPort::Json& LiveMarketPort::my_listings() const { return client_->my_listings(); }
const MarketPort::Json& LiveMarketPort::trades() const { return client_->trades(); }
const MarketPort::Json& LiveMarketPort::watchlist() const { return client_->watchlist(); }
const MarketPort::Json& LiveMarketPort::vault_items() const { return client_->vault_items(); }
const MarketPort::Json& LiveMarketPort::reward_items() const { return client_->reward_items(); }
const MarketPort::Json& LiveMarketPort::open_rewards() const { return client_->open_rewards(); }
const MarketPort::Json& LiveMarketPort::price_history() const { return client_->price_history(); }
const MarketPort::Json& LiveMarketPort::wallet() const { return client_->wallet(); }
const MarketPort::Json& LiveMarketPort::heartbeat() const { return client_->heartbeat(); }

void LiveMarketPort::refresh_all() { client_->refresh_all(); }
void LiveMarketPort::refresh_rewards() { client_->refresh_rewards(); }
bool LiveMarketPort::request_open_rewards() { return client_->request_open_rewards(); }
bool LiveMarketPort::set_player_name(const std::string& name) { return client_->set_player_name(name); }
bool LiveMarketPort::purchase_listing(const std::string& id, int64_t price) { return client_->purchase_listing(id, price); }
bool LiveMarketPort::cancel_listing(const std::string& id) { return client_->cancel_listing(id); }
bool LiveMarketPort::watch_item(const std::string& key, bool watching) { return client_->watch_item(key, watching); }
bool LiveMarketPort::claim_item() { return client_->claim_item(); }
bool LiveMarketPort::list_item(const std::string& id, int64_t price) { return client_->list_item(id, price); }
bool LiveMarketPort::bind_item(const std::string& id) { return client_->bind_item(id); }
// The "honor" default stands in both the base and the derived declaration, and C++ picks it by the
// static type of the caller's object. The two have to stay equal, or a call through MarketPort
// would sort differently from one through LiveMarketPort. The same holds for the -1 default of
// request_season.
bool LiveMarketPort::request_leaderboard(const std::string& board, const std::string& sort) {
    return client_->request_leaderboard(board, sort);
}
bool LiveMarketPort::request_profile(const std::string& name) { return client_->request_profile(name); }
bool LiveMarketPort::request_season(const std::string& board, int64_t id) { return client_->request_season(board, id); }
bool LiveMarketPort::claim_season(int64_t id) { return client_->claim_season(id); }
bool LiveMarketPort::request_world_boss() { return client_->request_world_boss(); }
bool LiveMarketPort::claim_world_boss(const std::string& id) { return client_->claim_world_boss(id); }
bool LiveMarketPort::request_clan() { return client_->request_clan(); }
bool LiveMarketPort::create_clan(const std::string& name) { return client_->create_clan(name); }
bool LiveMarketPort::join_clan(const std::string& code) { return client_->join_clan(code); }
bool LiveMarketPort::leave_clan() { return client_->leave_clan(); }
bool LiveMarketPort::claim_clan_boss(const std::string& week) { return client_->claim_clan_boss(week); }

}  // namespace qv::ui
