// MarketClient: what a finished request means (the outcome of `classify`)
// and how a valid answer is applied.
#include <QCoreApplication>

#include <cstdint>
#include <optional>

#include "online/market_client.h"
#include "services/settings.h"
#include "sim/bounded_json.h"
#include "sim/det_math.h"
#include "sim/json_read.h"

namespace qv::online {

namespace {

// Turns the answer to the request in `current_` into state changes and signals. `on_answer` parses
// the body, lets `classify` pick an outcome and handles each refusal itself; a success goes on to
// `apply_success`, which picks its action by the request's tag. A pending write is cleared before
// its result is announced, and `finish` then reports the request and starts the next one. List
// pages go to `apply_list_page`, which asks for the following page and drops answers whose epoch
// no longer matches `epochs_`, the counter that `refresh_all` raises.
Json object_or_empty(const Json& body) { return body.is_object() ? body : Json::object(); }

// A number as a whole number truncated toward zero, or nullopt when it is no
// number or lies outside the 64-bit range.
std::optional<int64_t> whole_i64(const Json& v) {
    // Unsigned is tested first because `is_number_integer` is also true for unsigned values:
    // 9223372036854775808 would otherwise turn negative instead of giving nullopt.
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) return sim::checked_trunc_i64(v.get<double>());
    return std::nullopt;
}

// Cuts by length alone, so the caller must know that the tag starts with the prefix; a tag shorter
// than the prefix makes `substr` throw.
std::string after(const std::string& tag, std::string_view prefix) { return tag.substr(prefix.size()); }

std::string translated(const std::string& text) {
    return text.empty() ? text : QCoreApplication::translate("MarketClient", text.c_str()).toStdString();
}

}  // namespace

// Gives the listener of a failed request the same signal that a good answer would use, with an
// empty object and "not_connected". A tag without a branch, such as "wallet" or "name", emits
// nothing here.
void MarketClient::emit_failure_signal(const std::string& tag, int status) {
    const Json empty = Json::object();
    const std::string nc = "not_connected";
    if (tag.starts_with("leaderboard:")) Q_EMIT leaderboard_received(after(tag, "leaderboard:"), empty, nc);
    else if (tag.starts_with("profile:")) Q_EMIT profile_received(after(tag, "profile:"), empty, nc);
    else if (tag.starts_with("season_claim:")) Q_EMIT season_claimed(status, empty, nc);
    else if (tag.starts_with("season:")) Q_EMIT season_received(after(tag, "season:"), empty, nc);
    else if (tag.starts_with("world_boss_claim:")) Q_EMIT world_boss_claimed(status, empty, nc);
    else if (tag == "world_boss") Q_EMIT world_boss_received(empty, nc);
    else if (tag == "clan") Q_EMIT clan_received(empty, nc);
    else if (tag.starts_with("clan_")) Q_EMIT clan_action(tag, status, empty, nc);
    else if (tag == "launcher_link_start")
        Q_EMIT launcher_response("link_start", status, empty, translated("Launcher linking is unavailable."));
}

void MarketClient::on_answer(HttpAnswer answer) {
    if (!current_) return;
    // The request is moved out and `current_` emptied before any signal goes out, so a listener
    // that calls back into the client does not find the finished request still in flight. The
    // reset is needed as well, since a moved-from optional still holds a value.
    const MarketRequest r = std::move(*current_);
    current_.reset();
    const int status = answer.answered ? answer.status : 0;
    // Bodies are UTF-8 JSON; anything else is no usable body. A body nested
    // deeper than the bounded reader takes is refused before it is built.
    Json body = answer.answered ? sim::parse_bounded_or_discarded<Json>(answer.body) : Json();
    if (body.is_discarded()) {
        // `accept` only checks the syntax and builds no value. It tells a valid but too deeply
        // nested body, which is logged, from plain malformed text, which is not; both go on as a
        // null body with the real status.
        if (Json::accept(answer.body))
            log_warning("Market answer to " + r.tag + " refused: nested deeper than " +
                        std::to_string(sim::JSON_MAX_DEPTH) + " levels");
        body = Json();
    }
    if (r.tag == "replay") return on_replay_answer(r, status, body);
    // On false the check has already cleared the pending write and reported the failure, so
    // nothing more may be done here.
    if (!link_start_answer_ok(r, status, body)) return;
    const Outcome o = classify(r.tag, r.method, status, body, {recovery_tried_, is_persistent_write(r)});

    // Must succeed before a result is announced. If the pending write cannot be cleared, the
    // answer ends as a general failure instead, and the caller has to return at once.
    auto cleared = [&] {
        if (!o.clear_pending || clear_pending(r)) return true;
        general_failure(r, status);
        return false;
    };
    // Called after `resume()` in each case that uses it. Listeners hear that this request is over
    // before the next one starts.
    auto finish = [&](bool success) {
        Q_EMIT request_finished(r.tag, status, success);
        start_next();
    };
    const Json obj = object_or_empty(body);

    switch (o.kind) {
    case Case::transport:
    case Case::failure:
        if (o.clear_pending) clear_pending(r);
        general_failure(r, status);
        return;
    case Case::account_refusal:
        resume();
        // Cutting the prefix gives the name that the success path uses too: "account_profile_get"
        // is reported as "profile_get".
        Q_EMIT account_response(after(r.tag, "account_"), status, obj, translated(o.error));
        finish(false);
        return;
    case Case::launcher_refusal:
        if (!cleared()) return;
        // Other refusals leave the code and the remaining time alone, so `advance_link_polling`
        // asks again at its next tick.
        if (r.tag == "launcher_link_claim" && status == 410) {
            launcher_link_code_.clear();  // the code is gone: polling ends
            link_left_ = 0.0;
        }
        resume();
        Q_EMIT launcher_response(after(r.tag, "launcher_"), status, obj, translated(o.error));
        finish(false);
        return;
    case Case::recover:
        send_recovery();
        return;
    case Case::claim_refusal:
        if (!cleared()) return;
        resume();
        if (r.tag.starts_with("season_claim:")) Q_EMIT season_claimed(status, obj, o.error);
        else Q_EMIT world_boss_claimed(status, obj, o.error);
        finish(false);
        return;
    case Case::name_refusal:
        if (!cleared()) return;
        // While this text is set, `sync_player_name` sends nothing, so a refused name is not
        // repeated until `set_player_name` clears it.
        name_error_ = o.error;
        resume();
        Q_EMIT name_response(status, obj, name_error_);
        finish(false);
        return;
    case Case::clan_refusal:
        if (!cleared()) return;
        resume();
        Q_EMIT clan_action(r.tag, status, obj, o.error);
        finish(false);
        return;
    case Case::profile_refusal:
        resume();
        Q_EMIT profile_received(after(r.tag, "profile:"), Json::object(), o.error);
        finish(false);
        return;
    // A failure to close the id locally is reported with status 0, the value an unanswered request
    // has, and not with the server's status.
    case Case::replay_status:
        // 429 leaves the id waiting; any other refusal closes it.
        if (!o.replay_keep_waiting && !close_replay_id(after(r.tag, "replay_status:"), o.replay_stale)) {
            general_failure(r, 0);
            return;
        }
        resume();
        finish(false);
        return;
    case Case::known_refusal:
        if (!cleared()) return;
        resume();
        _set_status(QString::fromLatin1(REJECTED_STATUS), QString::fromStdString(o.rejection));
        finish(false);
        if (o.refresh_lists) refresh_all();
        return;
    case Case::success:
        break;
    }

    // The piece has to be in the game and saved before `cleared()` drops the pending bind below.
    // In the other order, a game that ends in between would have neither the piece nor the request
    // to fetch it again.
    if (r.tag == "bind" && !apply_bind(body)) {
        general_failure(r, status);  // the bind stays pending and is sent again
        return;
    }
    if (r.tag.starts_with("replay_status:")) {
        const std::string& verdict = body["status"].get_ref<const std::string&>();
        // "pending" leaves the id open for a later query; any other verdict closes it, with
        // "stale" passed on as a flag.
        if (verdict != "pending" && !close_replay_id(after(r.tag, "replay_status:"), verdict == "stale")) {
            general_failure(r, 0);
            return;
        }
    }
    if (!cleared()) return;
    // Only a successful write removes the message of an earlier rejection. Reads leave it, or the
    // list refresh after a rejection would wipe it at once.
    if (r.method != "GET" && status_message_.startsWith(QStringLiteral("Market request rejected:")))
        _set_status({}, {});
    // Runs before `finish`, so follow-up requests such as the next list page are made before the
    // next request is started.
    apply_success(r, status, body);
    resume();
    finish(true);
}

// Returns true only when the piece is in the game and the save is written. If the first save
// fails, the bind is sent again; `holds_bound_piece` can then accept the piece already there, and
// only the save is repeated.
bool MarketClient::apply_bind(const Json& body) {
    const Json& item = body["item"];
    const std::string id = item["id"].get<std::string>();
    const bool bound = setup_.game.bind && setup_.game.bind(id, item["payload"]);
    // A piece already in the game counts as bound: the server answers the
    // same item again when a bind is re-sent.
    if (!bound && !(setup_.game.holds_bound_piece && setup_.game.holds_bound_piece(id))) return false;
    return setup_.game.write_save && setup_.game.write_save();
}

void MarketClient::apply_success(const MarketRequest& r, int status, const Json& body) {
    const std::string& tag = r.tag;
    if (tag == "register" || tag == "recover") {
        // Each tag has one accepted status: 201 for "register", 200 for "recover". A 200 to
        // "register" therefore stores no device id.
        if (status != (tag == "register" ? 201 : 200)) {
            registration_refused_ = true;  // stays unregistered and idle for the run
            return;
        }
        store_device_id(body["deviceId"].get<std::string>());
        after_registration();
        return;
    }
    if (tag == "name") {
        if (setup_.settings) {
            // The name from the answer replaces the stored one, and the synced flag keeps
            // `sync_player_name` from sending it again.
            setup_.settings->set_value(services::SettingsKeys::PROFILE_PLAYER_NAME, body["name"].get<std::string>());
            setup_.settings->set_value(services::SettingsKeys::PROFILE_PLAYER_NAME_SYNCED, true);
            setup_.settings->flush();
        }
        name_error_.clear();
        Q_EMIT name_response(status, body, "");
        return;
    }
    if (tag.starts_with("leaderboard:")) return Q_EMIT leaderboard_received(after(tag, "leaderboard:"), body, "");
    if (tag.starts_with("profile:")) return Q_EMIT profile_received(after(tag, "profile:"), body, "");
    if (tag.starts_with("season_claim:")) {
        Q_EMIT season_claimed(status, body, "");
        refresh_all();
        return;
    }
    if (tag.starts_with("season:")) return Q_EMIT season_received(after(tag, "season:"), body, "");
    if (tag.starts_with("world_boss_claim:")) {
        Q_EMIT world_boss_claimed(status, body, "");
        refresh_all();
        return;
    }
    if (tag == "world_boss") return Q_EMIT world_boss_received(body, "");
    if (tag == "clan") return Q_EMIT clan_received(body, "");
    if (tag.starts_with("clan_claim:")) {
        Q_EMIT clan_action(tag, status, body, "");
        refresh_all();
        return;
    }
    if (tag == "clan_create" || tag == "clan_join" || tag == "clan_leave")
        return Q_EMIT clan_action(tag, status, body, "");
    if (tag == "rewards_open") {
        // Built apart and then swapped in whole. Entries of another kind or without a usable id
        // are skipped, so one bad entry does not cost the others.
        Json open = Json::array();
        for (const Json& e : body["open"]) {
            if (!e.is_object() || !e.contains("kind") || !e["kind"].is_string()) continue;
            const std::string kind = e["kind"].get<std::string>();
            if (kind != "season" && kind != "world_boss") continue;
            if (!e.contains("id")) continue;
            // Ids are kept as text: a numeric 7 becomes "7", and any other type becomes empty and
            // is skipped.
            std::string id = e["id"].is_string() ? e["id"].get<std::string>()
                             : e["id"].is_number() ? e["id"].dump()
                                                   : std::string();
            if (id.empty()) continue;
            open.push_back({{"kind", kind}, {"id", id}});
        }
        open_rewards_ = std::move(open);
        Q_EMIT data_changed();
        return;
    }
    if (tag.starts_with("replay_status:")) return;
    if (tag.starts_with("launcher_") || tag.starts_with("account_")) return apply_account_success(r, status, body);
    if (tag.starts_with("price_history:")) {
        int64_t high = 0, low = 0;
        // Server numbers become whole numbers only through the checked
        // conversion: a price outside the 64-bit range is no trade here.
        for (const Json& t : body["trades"]) {
            const std::optional<int64_t> price = whole_i64(sim::jr::at(t, "price"));
            if (!price) continue;
            high = std::max(high, *price);
            // Zero means no price yet. Trades of 30, 12 and 50 move low from 0 to 30 to 12 and
            // high from 30 to 50; without trades both stay 0.
            if (low == 0 || *price < low) low = *price;
        }
        price_history_[after(tag, "price_history:")] = {
            {"average", body["average"]},
            {"count", sim::jr::whole_or_i64(body, "count", 0)},
            {"high", high},
            {"low", low}};
        Q_EMIT data_changed();
        return;
    }
    // List tags read list, page, epoch: "listings:1:5" is the first page of refresh 5.
    if (auto lt = parse_list_tag(tag)) {
        apply_list_page(*lt, body);
        return;
    }
    if (tag == "wallet") wallet_ = body["wallet"];
    else if (tag == "heartbeat") heartbeat_ = body;
    // These writes are not patched into the local lists; the lists and the wallet are fetched
    // anew.
    if (tag == "claim" || tag == "list" || tag == "purchase" || tag == "cancel" || tag == "watch" || tag == "bind")
        refresh_all();
    Q_EMIT data_changed();
}

void MarketClient::apply_list_page(const ListTag& lt, const Json& body) {
    // If a refresh raises the epoch from 4 to 5 while page 2 of epoch 4 is under way, that page
    // would otherwise be appended to the newer list.
    if (epochs_[lt.list] != lt.epoch) return;  // a late page of an older refresh
    const ListPath* lp = find_list(lt.list);
    // A new list needs its own branch here, because an unmatched name falls through to
    // `reward_items_`.
    Json* member = lt.list == "listings"      ? &listings_
                   : lt.list == "my_listings" ? &my_listings_
                   : lt.list == "trades"      ? &trades_
                   : lt.list == "watchlist"   ? &watchlist_
                   : lt.list == "vault"       ? &vault_items_
                                              : &reward_items_;
    const Json& page = body[lp->array_key];
    // The old entries stay visible until the first page arrives and replaces them; later pages are
    // appended.
    if (lt.page == 1) *member = page;
    else
        for (const Json& e : page) member->push_back(e);

    const bool more = body.contains("nextCursor") && body["nextCursor"].is_string() &&
                      !body["nextCursor"].get_ref<const std::string&>().empty();
    // The next tag keeps the epoch, so "listings:1:5" is followed by "listings:2:5". At the page
    // limit the cursor is ignored, and listings go on to the price histories with what has
    // arrived.
    if (more && lt.page < MAX_LIST_PAGES) {
        const std::string path = std::string(lp->path) + "?cursor=" +
                                 encode_segment(body["nextCursor"].get_ref<const std::string&>());
        _enqueue("GET", path, Json(), lt.list + ":" + std::to_string(lt.page + 1) + ":" + std::to_string(lt.epoch),
                 true);
    } else if (lt.list == "listings") {
        price_history_ = Json::object();
        std::vector<std::string> keys;
        for (const Json& l : listings_) {
            if (keys.size() >= size_t(MAX_PRICE_KEYS)) break;
            if (!l.is_object() || !l.contains("itemKey") || !l["itemKey"].is_string()) continue;
            const std::string key = l["itemKey"].get<std::string>();
            // Several listings can share an item key; one history request per key is enough.
            if (key.empty() || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
            keys.push_back(key);
        }
        // The path carries the encoded key but the tag the plain one, so `price_history_` can be
        // looked up by `itemKey`.
        for (const std::string& key : keys)
            if (id_segment_ok(key)) _enqueue("GET", "/v1/defs/" + encode_segment(key) + "/trades", Json(),
                                             "price_history:" + key, true);
    }
    Q_EMIT data_changed();
}

}  // namespace qv::online
