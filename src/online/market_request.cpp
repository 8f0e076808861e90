/*
 * Turns a market request into the text of the pending-write file and back. The signed flag is not
 * written, since parse_pending_file sets it on every request it returns.
 */
#include "online/market_request.h"

#include "sim/json_writer.h"
#include "sim/bounded_json.h"

namespace qv::online {

bool is_write_method(std::string_view m) { return m == "POST" || m == "PUT" || m == "PATCH" || m == "DELETE"; }

bool is_persistent_write(const MarketRequest& r) {
    // The replay path is exempt because uploads wait in their own queue file, which keeps more
    // than one.
    return r.is_signed && r.method != "GET" && r.path != "/v1/me/replay" && r.path != "/v1/me/profile";
}

std::string body_text(const nlohmann::json& value) { return sim::write_json_full_precision(value); }

std::string pending_file_text(const MarketRequest& r) {
    nlohmann::json j = {{"body", r.body}, {"idempotency", r.idempotency}, {"method", r.method}, {"path", r.path},
                        {"tag", r.tag}};
    return sim::write_json_full_precision(j);
}

std::optional<MarketRequest> parse_pending_file(std::string_view text) {
    const nlohmann::json j = sim::parse_bounded_or_discarded(text);
    // Exactly five members here, together with the five names required below, leave no room for an
    // extra key.
    if (!j.is_object() || j.size() != 5) return std::nullopt;
    for (const char* key : {"body", "idempotency", "method", "path", "tag"})
        if (!j.contains(key) || !j[key].is_string()) return std::nullopt;
    MarketRequest r;
    r.method = j["method"].get<std::string>();
    r.path = j["path"].get<std::string>();
    r.body = j["body"].get<std::string>();
    r.tag = j["tag"].get<std::string>();
    r.idempotency = j["idempotency"].get<std::string>();
    r.is_signed = true;
    if (!is_write_method(r.method) || !r.path.starts_with("/v1/")) return std::nullopt;
    // The body is a text holding JSON, so it is parsed a second time.
    if (!sim::parse_bounded_or_discarded(r.body).is_object()) return std::nullopt;
    if (r.idempotency.empty() || r.idempotency.size() > 128 || r.tag.empty()) return std::nullopt;
    return r;
}

}  // namespace qv::online
