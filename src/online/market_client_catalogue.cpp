// MarketClient: the public request operations. Each checks its conditions,
// queues one request and returns at once; answers come through the signals.
#include <QString>

#include "online/market_client.h"
#include "services/settings.h"

namespace qv::online {

namespace {

// Turns calls from the rest of the game into requests for `_enqueue`, each with a method, a path,
// a body and a tag. The tag is what ties an answer to its call: `on_answer` and `apply_success`
// choose the signal by it and read the board, id or name after the colon. Operations whose answer
// has a signal of its own mostly emit that signal on a local refusal too, with status 0 where it
// carries one; the others only return false. The refresh operations also number their requests
// through `epochs_`.
const Json EMPTY_BODY = Json::object();

}  // namespace

void MarketClient::refresh_all() {
    if (!active_ || device_id_.empty()) return;
    for (const ListPath& l : LIST_PATHS) {
        const int64_t epoch = epochs_[l.list] + 1;
        // The new epoch counts only once its request is queued. Were it raised after a refusal,
        // pages still under way would be dropped as outdated with nothing coming to replace them.
        if (_enqueue("GET", l.path, Json(), std::string(l.list) + ":1:" + std::to_string(epoch), true))
            epochs_[l.list] = epoch;
    }
    _enqueue("GET", "/v1/me/wallet", Json(), "wallet", true);
}

// Refreshes the one list, numbered as in `refresh_all`, so its pages pass the same epoch check in
// `apply_list_page`.
void MarketClient::refresh_rewards() {
    if (!active_ || device_id_.empty()) return;
    const int64_t epoch = epochs_["rewards"] + 1;
    if (_enqueue("GET", "/v1/me/rewards", Json(), "rewards:1:" + std::to_string(epoch), true))
        epochs_["rewards"] = epoch;
}

bool MarketClient::request_open_rewards() {
    if (!online_ || !registered()) return false;
    return _enqueue("GET", "/v1/me/rewards/open", Json(), "rewards_open", true);
}

// The name is stored as unsynced and flushed before sending is tried, so a name that cannot go out
// now is still there for a later `sync_player_name`. The old refusal must be cleared first,
// because it blocks that call.
bool MarketClient::set_player_name(const std::string& name) {
    if (setup_.settings) {
        setup_.settings->set_value(services::SettingsKeys::PROFILE_PLAYER_NAME, name);
        setup_.settings->set_value(services::SettingsKeys::PROFILE_PLAYER_NAME_SYNCED, false);
        setup_.settings->flush();
    }
    name_error_.clear();
    return sync_player_name();
}

// False means either that there is nothing to send (no name, already synced, or refused by the
// server) or that the request could not be queued.
bool MarketClient::sync_player_name() {
    if (!setup_.settings || !active_ || !registered() || !name_error_.empty()) return false;
    const std::string name = setup_.settings->get_text(services::SettingsKeys::PROFILE_PLAYER_NAME, "");
    if (name.empty() || setup_.settings->get_bool(services::SettingsKeys::PROFILE_PLAYER_NAME_SYNCED, false))
        return false;
    return _enqueue("PUT", "/v1/me/name", Json{{"name", name}}, "name", true);
}

bool MarketClient::claim_item() {
    if (!online_) return false;
    return _enqueue("POST", "/v1/me/claims", EMPTY_BODY, "claim", true);
}

// The item id travels in the body, so it only has to be non-empty; ids that become part of a path
// must pass `id_segment_ok` and are encoded.
bool MarketClient::list_item(const std::string& item_id, int64_t price) {
    if (!online_ || item_id.empty() || price <= 0) return false;
    return _enqueue("POST", "/v1/listings", Json{{"itemId", item_id}, {"price", price}}, "list", true);
}

bool MarketClient::purchase_listing(const std::string& listing_id, int64_t expected_price) {
    if (!online_ || !id_segment_ok(listing_id) || expected_price <= 0) return false;
    return _enqueue("POST", "/v1/listings/" + encode_segment(listing_id) + "/purchase",
                    Json{{"expectedPrice", expected_price}}, "purchase", true);
}

bool MarketClient::cancel_listing(const std::string& listing_id) {
    if (!online_ || !id_segment_ok(listing_id)) return false;
    return _enqueue("POST", "/v1/listings/" + encode_segment(listing_id) + "/cancel", EMPTY_BODY, "cancel", true);
}

// Adding and removing share the path and the tag, so either success ends in the same
// `refresh_all`.
bool MarketClient::watch_item(const std::string& item_key, bool watching) {
    if (!online_ || item_key.empty()) return false;
    return _enqueue(watching ? "PUT" : "DELETE", "/v1/me/watchlist", Json{{"itemKey", item_key}}, "watch", true);
}

bool MarketClient::bind_item(const std::string& item_id) {
    if (!online_ || !id_segment_ok(item_id)) return false;
    // Asked before the request goes out, because `apply_bind` must be able to put the answered
    // piece into the game. A missing callback counts as no.
    if (!setup_.game.can_bind || !setup_.game.can_bind()) return false;
    return _enqueue("POST", "/v1/me/items/" + encode_segment(item_id) + "/bind", EMPTY_BODY, "bind", true);
}

bool MarketClient::request_leaderboard(const std::string& board, const std::string& sort) {
    const bool board_ok = board == "progress" || board == "boss";
    // The sort is checked for "boss" as well, although only "progress" puts it into the path:
    // "progress" with "level" asks for "?board=progress&sort=level". The tag holds the board
    // alone, so the answer's signal does not tell the sort.
    const bool sort_ok = sort == "honor" || sort == "level" || sort == "kills" || sort == "playtime";
    if (!board_ok || !sort_ok) {
        Q_EMIT leaderboard_received(board, Json::object(), "invalid_board");
        return false;
    }
    std::string path = "/v1/leaderboard?board=" + board;
    if (board == "progress") path += "&sort=" + sort;
    if (!online_ || !registered() || !_enqueue("GET", path, Json(), "leaderboard:" + board, true)) {
        Q_EMIT leaderboard_received(board, Json::object(), "not_connected");
        return false;
    }
    return true;
}

bool MarketClient::request_profile(const std::string& player_name) {
    // Counts code points, not UTF-16 units, so an emoji outside the basic plane counts as one of
    // the 32 allowed characters and not as two.
    const qsizetype length = QString::fromStdString(player_name).toUcs4().size();
    // Unlike the other lookups with a signal, this one does not need a registered device. A name
    // of the wrong length is also reported as "not_connected".
    if (length < 1 || length > 32 || !online_ || !id_segment_ok(player_name) ||
        !_enqueue("GET", "/v1/profile/" + encode_segment(player_name), Json(), "profile:" + player_name, false)) {
        Q_EMIT profile_received(player_name, Json::object(), "not_connected");
        return false;
    }
    return true;
}

bool MarketClient::request_world_boss() {
    if (!online_ || !registered() || !_enqueue("GET", "/v1/world-boss", Json(), "world_boss", true)) {
        Q_EMIT world_boss_received(Json::object(), "not_connected");
        return false;
    }
    return true;
}

bool MarketClient::claim_world_boss(const std::string& boss_id) {
    // The id is checked before the connection, so a bad id gives "invalid_boss" even when offline.
    if (!id_segment_ok(boss_id)) {
        Q_EMIT world_boss_claimed(0, Json::object(), "invalid_boss");
        return false;
    }
    if (!online_ || !registered() ||
        !_enqueue("POST", "/v1/me/world-boss/" + encode_segment(boss_id) + "/claim", EMPTY_BODY,
                  "world_boss_claim:" + boss_id, true)) {
        Q_EMIT world_boss_claimed(0, Json::object(), "not_connected");
        return false;
    }
    return true;
}

bool MarketClient::request_season(const std::string& board, int64_t season_id) {
    if ((board != "progress" && board != "boss") || season_id < -1) {
        Q_EMIT season_received(board, Json::object(), "invalid_request");
        return false;
    }
    std::string path = "/v1/season?board=" + board;
    // A `season_id` of -1 leaves the parameter out and the choice of season to the server; 0 is a
    // real id and gives "&season=0".
    if (season_id >= 0) path += "&season=" + std::to_string(season_id);
    if (!online_ || !registered() || !_enqueue("GET", path, Json(), "season:" + board, true)) {
        Q_EMIT season_received(board, Json::object(), "not_connected");
        return false;
    }
    return true;
}

bool MarketClient::claim_season(int64_t season_id) {
    if (season_id < 0) {
        Q_EMIT season_claimed(0, Json::object(), "invalid_season");
        return false;
    }
    // Only digits are left after the check above, so the id needs no encoding in the path.
    const std::string id = std::to_string(season_id);
    if (!online_ || !registered() ||
        !_enqueue("POST", "/v1/me/season/" + id + "/claim", EMPTY_BODY, "season_claim:" + id, true)) {
        Q_EMIT season_claimed(0, Json::object(), "not_connected");
        return false;
    }
    return true;
}

bool MarketClient::request_clan() {
    if (!online_ || !registered() || !_enqueue("GET", "/v1/me/clan", Json(), "clan", true)) {
        Q_EMIT clan_received(Json::object(), "not_connected");
        return false;
    }
    return true;
}

// Shared by the clan writes. The tag doubles as the action name in `clan_action`, so listeners see
// the same name for a local refusal as for an answer.
bool MarketClient::clan_write(const std::string& tag, const std::string& path, const Json& body) {
    if (!online_ || !registered() || !_enqueue("POST", path, body, tag, true)) {
        Q_EMIT clan_action(tag, 0, Json::object(), "not_connected");
        return false;
    }
    return true;
}

bool MarketClient::create_clan(const std::string& clan_name) {
    return clan_write("clan_create", "/v1/clan", Json{{"name", clan_name}});
}

bool MarketClient::join_clan(const std::string& code) { return clan_write("clan_join", "/v1/clan/join", Json{{"code", code}}); }

bool MarketClient::leave_clan() { return clan_write("clan_leave", "/v1/clan/leave", EMPTY_BODY); }

bool MarketClient::claim_clan_boss(const std::string& week) {
    // A week that cannot stand in a path is reported as "not_connected", with the week kept in the
    // tag.
    if (!id_segment_ok(week)) {
        Q_EMIT clan_action("clan_claim:" + week, 0, Json::object(), "not_connected");
        return false;
    }
    return clan_write("clan_claim:" + week, "/v1/me/clan/boss/" + encode_segment(week) + "/claim", EMPTY_BODY);
}

}  // namespace qv::online
