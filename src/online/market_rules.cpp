/*
 * Decides from texts and parsed JSON alone what may be sent and what an answer means. On the way
 * out, url_allowed vets the server address, while encode_segment and path_sent_as_signed keep the
 * requested path equal to the signed one. On the way back, classify picks one Case from tag,
 * method, status and body, and asks answer_valid about the shape of a 2xx body. Nothing here keeps
 * state between calls: the caller passes what it knows in ClassifyState and gets an Outcome to act
 * on.
 */
#include "online/market_rules.h"

#include <QString>
#include <QUrl>

#include <charconv>
#include <vector>

namespace qv::online {

namespace {

bool has_control_or_space(std::string_view s) {
    // The unsigned type matters: as a signed char, a UTF-8 byte such as 0xC3 would be negative and
    // count as a control character.
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7f || c == '\\') return true;
    return false;
}

}  // namespace

bool url_allowed(std::string_view address, bool local_http) {
    if (address.empty() || address.size() > 2048 || has_control_or_space(address)) return false;
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
    // A query or fragment in the address would swallow the "/v1/..." path that is later appended
    // to it.
    if (!url.isValid() || !url.userInfo().isEmpty() || url.hasFragment() || url.hasQuery()) return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme == QLatin1String("http") && local_http)
        return url.host() == QLatin1String("127.0.0.1") && url.port() > 0 &&
               (url.path().isEmpty() || url.path() == QLatin1String("/"));
    return false;
}

bool id_segment_ok(std::string_view id) { return !id.empty() && id.size() <= 128 && id != "." && id != ".."; }

// The narrow set keeps line breaks and spaces, which would split a header line, and slashes out of
// the id.
bool device_id_ok(std::string_view id) {
    if (id.empty() || id.size() > 128) return false;
    for (char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == ':' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Works byte by byte, so "/" (0x2F) becomes "%2F" from its high half 2 and low half 15, and a
// two-byte UTF-8 character becomes two escapes. "%" is escaped too, so text that is already
// encoded gets encoded again.
std::string encode_segment(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

// First rejects dot segments by hand, then lets QUrl parse the joined address and compares its
// output with the input text.
bool path_sent_as_signed(std::string_view base, std::string_view path) {
    if (!path.starts_with("/v1/") || has_control_or_space(path)) return false;
    // Only the part before "?" has segments; without a "?" find gives npos and substr takes the
    // whole path.
    const std::string_view only_path = path.substr(0, path.find('?'));
    // A segment that decodes to "." or ".." would be resolved away by the
    // URL parser (or the server's), and the signed path would not be the one asked.
    size_t start = 1;
    // Starts after the leading slash. For "/v1/%2E./x" the segments are "v1", then "%2E.", which
    // decodes to ".." and is refused.
    while (start <= only_path.size()) {
        size_t end = only_path.find('/', start);
        if (end == std::string_view::npos) end = only_path.size();
        std::string seg(only_path.substr(start, end - start));
        std::string decoded;
        for (size_t i = 0; i < seg.size(); ++i) {
            // Only the escape of a dot is decoded, in either letter case, as this is all the
            // comparison below needs. Other escapes stay as written.
            if (seg[i] == '%' && i + 2 < seg.size() && seg[i + 1] == '2' && (seg[i + 2] == 'e' || seg[i + 2] == 'E')) {
                decoded += '.';
                i += 2;
            } else {
                decoded += seg[i];
            }
        }
        if (decoded == "." || decoded == "..") return false;
        start = end + 1;
    }
    std::string full(base);
    full += path;
    const QUrl url(QString::fromUtf8(full.data(), static_cast<qsizetype>(full.size())), QUrl::StrictMode);
    if (!url.isValid()) return false;
    if (url.adjusted(QUrl::NormalizePathSegments) != url) return false;
    // Any spelling QUrl changes on output makes the texts differ. This covers `base` as well: a
    // host with capitals comes back in lower case and fails.
    return url.toString(QUrl::FullyEncoded).toStdString() == full;
}

// ---- Answers

namespace {

using J = nlohmann::json;

bool is_2xx(int s) { return s >= 200 && s <= 299; }

// The helpers below that use find answer false for a missing key and also for a value that is not
// an object, so callers can test nested values directly.
bool text_nonempty(const J& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}
bool is_bool(const J& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean();
}
bool is_true(const J& o, const char* key) { return is_bool(o, key) && o.at(key).get<bool>(); }
bool is_num(const J& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_number();
}
// Throws when the key is missing or not a number, so is_num has to come first.
double num(const J& o, const char* key) { return o.at(key).get<double>(); }
bool is_array(const J& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_array();
}
bool is_object(const J& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_object();
}
bool text_is(const J& o, const char* key, std::string_view want) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() && it->get_ref<const std::string&>() == want;
}
// The tag must already be known to start with the prefix. The result points into the tag's own
// text.
std::string_view after(std::string_view tag, std::string_view prefix) { return tag.substr(prefix.size()); }

// The whole text must be one number: "12x" stops early and fails, and a value beyond 64 bits gives
// an error code. A minus sign is accepted, so callers check the range.
bool parse_int(std::string_view s, int64_t& out) {
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool season_valid(std::string_view board, const J& b) {
    if (!is_bool(b, "enabled")) return false;
    // A season that is switched off must be {"enabled": false} and nothing else.
    if (!b["enabled"].get<bool>()) return b.size() == 1;
    if (!text_is(b, "board", board)) return false;
    if (!is_num(b, "id") || !is_num(b, "starts_at") || !is_num(b, "ends_at")) return false;
    if (num(b, "id") < 0 || num(b, "starts_at") < 0 || !(num(b, "ends_at") > num(b, "starts_at"))) return false;
    // "me" must be present, as null or as a positive number.
    if (!is_array(b, "entries") || !b.contains("me")) return false;
    if (!b["me"].is_null() && !(b["me"].is_number() && b["me"].get<double>() > 0)) return false;
    for (const J& e : b["entries"]) {
        if (!e.is_object() || !is_num(e, "rank") || !(num(e, "rank") > 0) || !text_nonempty(e, "name")) return false;
        // Board-specific figures are required per entry; a board other than "progress" or "boss"
        // needs just rank and name.
        if (board == "progress")
            for (const char* k : {"honor", "league", "stage"})
                if (!is_num(e, k) || num(e, k) < 0) return false;
        if (board == "boss" && (!is_num(e, "best_boss_ms") || num(e, "best_boss_ms") < 0)) return false;
    }
    return true;
}

bool world_boss_valid(const J& b) {
    // Unlike a season, a disabled world boss may carry further keys, and "enabled" may be missing
    // while the boss runs.
    if (is_bool(b, "enabled") && !b["enabled"].get<bool>()) return true;
    if (!text_nonempty(b, "id")) return false;
    for (const char* k : {"ends_at", "hp_max", "hp_left", "my_damage"})
        if (!is_num(b, k)) return false;
    if (!is_bool(b, "defeated") || !is_array(b, "top")) return false;
    return !b.contains("me") || b["me"].is_null() || b["me"].is_number();
}

// The item must be bound and of type cosmetic. Clan claims pass need_id false, since their item
// may come without an id.
bool cosmetic_item(const J& b, bool need_id) {
    if (!is_object(b, "item")) return false;
    const J& item = b["item"];
    return (!need_id || text_nonempty(item, "id")) && text_is(item, "type", "cosmetic") && is_true(item, "bound");
}

}  // namespace

// Compares contents, not pointers. The result points into the constant table, so it stays valid;
// an unknown name gives nullptr.
const ListPath* find_list(std::string_view list) {
    for (const ListPath& l : LIST_PATHS)
        if (list == l.list) return &l;
    return nullptr;
}

// "listings:2:7" gives list "listings", page 2, epoch 7. A further colon ends up in the epoch text
// and makes it fail as a number, and tags such as "price_history:..." drop out at find_list.
std::optional<ListTag> parse_list_tag(std::string_view tag) {
    const size_t a = tag.find(':');
    if (a == std::string_view::npos) return std::nullopt;
    const size_t b = tag.find(':', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    ListTag out;
    out.list = std::string(tag.substr(0, a));
    if (!find_list(out.list)) return std::nullopt;
    if (!parse_int(tag.substr(a + 1, b - a - 1), out.page) || out.page < 1) return std::nullopt;
    if (!parse_int(tag.substr(b + 1), out.epoch)) return std::nullopt;
    return out;
}

// Two members with both names present means no other key. The address also passes url_allowed, so
// one with a query is refused.
bool link_start_valid(const J& b, bool local_http) {
    if (!b.is_object() || b.size() != 2 || !b.contains("code") || !b.contains("url")) return false;
    if (!b["code"].is_string() || !b["url"].is_string()) return false;
    const std::string& code = b["code"].get_ref<const std::string&>();
    if (code.size() != 8) return false;
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '9'))) return false;
    return url_allowed(b["url"].get_ref<const std::string&>(), local_http);
}

bool answer_valid(std::string_view tag, int status, const J& b) {
    if (!is_2xx(status) || !b.is_object()) return false;
    if (tag == "heartbeat") return is_bool(b, "unlocked") && is_num(b, "verifiedPlaytimeSeconds");
    if (tag == "wallet") return is_object(b, "wallet");
    // find_list cannot give nullptr here, because parse_list_tag accepts only names from the
    // table.
    if (auto lt = parse_list_tag(tag)) return is_array(b, find_list(lt->list)->array_key);
    if (tag.starts_with("price_history:"))
        return is_array(b, "trades") && is_num(b, "average") && is_num(b, "count");
    if (tag.starts_with("leaderboard:"))
        return is_array(b, "entries") && b.contains("me") && (b["me"].is_null() || b["me"].is_number());
    if (tag.starts_with("profile:")) return b.contains("name") && b["name"].is_string();
    if (tag.starts_with("season_claim:")) {
        int64_t id = 0;
        // A season claim must be answered with 201 exactly, and the item's seasonId must match the
        // id in the tag: "season_claim:4" needs seasonId 4.
        if (status != 201 || !parse_int(after(tag, "season_claim:"), id) || !cosmetic_item(b, true)) return false;
        const J& item = b["item"];
        return text_is(item, "defKey", "season_crest") && is_num(item, "seasonId") &&
               item["seasonId"].get<double>() == static_cast<double>(id);
    }
    if (tag.starts_with("season:")) return status == 200 && season_valid(after(tag, "season:"), b);
    if (tag.starts_with("world_boss_claim:")) return cosmetic_item(b, true);
    if (tag == "world_boss") return world_boss_valid(b);
    if (tag.starts_with("clan_claim:")) return cosmetic_item(b, false);
    if (tag == "clan" || tag == "clan_create" || tag == "clan_join" || tag == "clan_leave") return is_bool(b, "enabled");
    if (tag == "name") return text_nonempty(b, "name");
    if (tag == "rewards_open") return is_array(b, "open");
    if (tag == "claim") return is_object(b, "item");
    if (tag == "bind") return is_object(b, "item") && text_nonempty(b["item"], "id") && is_object(b["item"], "payload");
    if (tag == "register" || tag == "recover")
        return text_nonempty(b, "deviceId") && device_id_ok(b["deviceId"].get_ref<const std::string&>());
    // An upload and its later verdict share this shape; the upload handler in MarketClient adds
    // its own limits on the id.
    if (tag == "replay" || tag.starts_with("replay_status:")) return text_nonempty(b, "id") && text_nonempty(b, "status");
    if (tag == "list" || tag == "purchase" || tag == "cancel" || tag == "watch") return !b.empty();
    if (tag == "launcher_link_claim") {
        if (!is_bool(b, "linked")) return false;
        // A linked answer must name the user, while an unlinked one may leave "userId" out.
        if (b["linked"].get<bool>() && !text_nonempty(b, "userId")) return false;
        if (!b.contains("deviceId")) return true;
        // A new device id goes into a file and the signature headers.
        if (!b["deviceId"].is_string()) return false;
        const std::string& id = b["deviceId"].get_ref<const std::string&>();
        // An empty id passes like a missing one; any other must fit the header rule.
        return id.empty() || device_id_ok(id);
    }
    // An empty object passes, otherwise "save" must be an object.
    if (tag == "account_save_download") return b.empty() || is_object(b, "save");
    return true;  // account and launcher answers: an object (their own checks live with them)
}

// The checks run from special to general and the first match wins, so moving one changes the
// result. A 409 for "name" ends as name_refusal, for example, though known_refusal further down
// would take it too.
Outcome classify(std::string_view tag, std::string_view method, int status, const J& body,
                 const ClassifyState& state) {
    Outcome o;
    const bool obj = body.is_object();
    const std::string err = obj && body.contains("error") && body["error"].is_string()
                                ? body["error"].get<std::string>()
                                : std::string();
    // Fills the shared Outcome and returns a copy. The pending file is cleared only if the caller
    // asks for it and the request is a persistent write.
    auto refusal = [&](Case c, std::string error, bool clear) {
        o.kind = c;
        o.error = std::move(error);
        o.clear_pending = clear && state.persistent;
        return o;
    };
    auto or_default = [&](const char* fallback) { return err.empty() ? std::string(fallback) : err; };
    const bool ok_status = is_2xx(status);

    // Without an answer the server may or may not have acted, so clear_pending stays false and the
    // write is kept.
    if (status == 0) {
        o.kind = Case::transport;
        o.general_failure = true;
        return o;
    }
    if (!ok_status &&
        (tag == "account_profile_get" || tag == "account_profile_update" || tag == "account_save_download"))
        return refusal(Case::account_refusal, err, false);
    if (!ok_status && tag.starts_with("launcher_")) return refusal(Case::launcher_refusal, err, true);
    // With recovery_tried set, a second 409 passes this check and ends as a general failure, which
    // prevents an endless loop between register and recover.
    if (tag == "register" && status == 409 && !state.recovery_tried && obj &&
        text_is(body, "recover", "/v1/devices/recover")) {
        o.kind = Case::recover;
        return o;
    }
    const bool claim_tag = tag.starts_with("world_boss_claim:") || tag.starts_with("season_claim:");
    if (claim_tag && (status == 403 || status == 409) && obj)
        return refusal(Case::claim_refusal, or_default("claim_failed"), true);
    if (tag == "name" && (status == 400 || status == 403 || status == 409) && obj)
        return refusal(Case::name_refusal, or_default("name_invalid"), true);
    // The underscore leaves out the plain "clan" tag, whose refusals fall through to the general
    // cases.
    if (tag.starts_with("clan_") &&
        (status == 400 || status == 403 || status == 404 || status == 409 || status == 429) && obj)
        return refusal(Case::clan_refusal, or_default("clan_failed"), true);
    // Needs no JSON body, and even 401 or 429 ends here as "unavailable" instead of a general
    // failure.
    if (tag.starts_with("profile:") && status >= 400 && status <= 499)
        return refusal(Case::profile_refusal, status == 404 ? "not_found" : "unavailable", false);
    if (tag.starts_with("replay_status:") && status >= 400 && status <= 499) {
        // A 401 concerns the device's credentials, not this replay, so the id is not closed by it.
        if (status == 401) {
            o.kind = Case::failure;
            o.general_failure = true;
            return o;
        }
        o.kind = Case::replay_status;
        o.replay_keep_waiting = status == 429;
        o.replay_stale = status == 409;
        return o;
    }
    // Stays empty when the body is not an object, which sends such an answer to the general
    // failure below.
    const std::string rejection = obj ? or_default("Request rejected") : std::string();
    // A 429 counts as a refusal only when its error text begins with "Daily"; any other 429
    // becomes a general failure that keeps the pending write.
    const bool refusal_status = status == 400 || status == 403 || status == 409 || status == 422 ||
                                (status == 429 && rejection.starts_with("Daily"));
    if (refusal_status && !claim_tag && tag != "register" && tag != "recover" && tag != "replay" &&
        !rejection.empty()) {
        o.kind = Case::known_refusal;
        o.rejection = rejection;
        o.clear_pending = state.persistent;
        o.refresh_lists = method != "GET";
        return o;
    }
    if (!ok_status || !answer_valid(tag, status, body)) {
        o.kind = Case::failure;
        o.general_failure = true;
        // A 2xx of the wrong shape still means the server took the write, so it is cleared, except
        // for "bind". The listed 4xx are final answers and clear it as well; 401, 429 and 5xx
        // leave it pending.
        o.clear_pending = state.persistent && ((ok_status && tag != "bind") || status == 400 || status == 403 ||
                                               status == 404 || status == 409 || status == 422);
        return o;
    }
    o.kind = Case::success;
    o.clear_pending = state.persistent;
    return o;
}

}  // namespace qv::online
