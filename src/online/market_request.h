// One request of the market client's queue, the text of its body and the
// file form of the one pending write that survives a restart.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qv::online {

struct MarketRequest {
    std::string method;       // "GET", "POST", "PUT", "PATCH" or "DELETE"
    std::string path;         // below the server address, "/v1/...", with its query, exactly as signed
    std::string body;         // JSON text; "" for GET
    std::string tag;          // names the operation and routes its answer
    bool is_signed = false;   // carries the device signature headers
    std::string idempotency;  // 32 hex characters for a signed write, else ""

    bool operator==(const MarketRequest&) const = default;
};

bool is_write_method(std::string_view method);  // POST, PUT, PATCH, DELETE

// Signed, not a GET, and neither the replay upload nor the profile request:
// such a request is kept in the pending-write file until it is answered.
bool is_persistent_write(const MarketRequest& r);

// The body text of every request: compact, keys sorted, reals in full
// precision (the exact writer; a rounded real would change what is signed
// against what the game meant).
std::string body_text(const nlohmann::json& value);

// The pending-write file: {"body", "idempotency", "method", "path", "tag"}.
std::string pending_file_text(const MarketRequest& r);
// The request a pending-write file gives back (signed), or nullopt when the
// text is not a valid pending write: method a write, path under "/v1/",
// body a text that parses to an object, idempotency 1-128 characters, a tag,
// and no other key.
std::optional<MarketRequest> parse_pending_file(std::string_view text);

}  // namespace qv::online
