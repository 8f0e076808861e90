// The market client's rules that need neither a server nor a window: which
// server addresses are allowed, which ids may become a path segment or a
// header, and what an answer means (`classify`), decided in one table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qv::online {

// A server address the client may talk to: https with a host and no user
// info; with `local_http` (debug builds and the test mode) also a plain
// "http://127.0.0.1:<port>" whose host is exactly 127.0.0.1. The address is
// parsed, never compared by prefix ("http://127.0.0.1:1@evil.example/" has
// the host evil.example).
bool url_allowed(std::string_view address, bool local_http);

// An id that goes into a path as one encoded segment: 1-128 characters and
// not "." or ".." (which stay themselves when encoded and would move the path).
bool id_segment_ok(std::string_view id);

// A device id from the server, which goes into a file and a header: 1-128 of
// A-Z a-z 0-9 . _ : -
bool device_id_ok(std::string_view id);

// A path segment with everything but A-Z a-z 0-9 - . _ ~ percent-encoded.
std::string encode_segment(std::string_view text);

// True when `base` + `path` reaches the server as exactly that path: no dot
// segment, no encoded dot segment, nothing a URL parser would normalise away.
bool path_sent_as_signed(std::string_view base, std::string_view path);

// ---- Answer dispatch

// How one finished request ends. Cases in the order they are checked:
enum class Case {
    transport,        // no HTTP answer: general failure, status 0
    account_refusal,  // account requests refused: account_response
    launcher_refusal, // launcher requests refused: launcher_response
    recover,          // registration answered 409 with the recovery path: send the recovery
    claim_refusal,    // season or world-boss claim refused (403, 409)
    name_refusal,     // player name refused (400, 403, 409)
    clan_refusal,     // clan write refused
    profile_refusal,  // profile lookup refused (4xx)
    replay_status,    // replay verdict request refused (4xx, not 401)
    known_refusal,    // shown in the status line
    failure,          // by status or shape: general failure
    success,
};

struct ClassifyState {
    bool recovery_tried = false;
    bool persistent = false;  // the request is a persistent write
};

struct Outcome {
    Case kind = Case::failure;
    bool clear_pending = false;  // a persistent write clears its pending file first
    bool general_failure = false;
    std::string error;           // the error text of the answer signal
    std::string rejection;       // the status-line detail of a known refusal
    bool refresh_lists = false;  // a known refusal of a write refreshes every list
    bool replay_keep_waiting = false;  // replay_status: 429 leaves the id waiting
    bool replay_stale = false;         // replay_status: 409 closes the id as stale
};

// `status` 0 means no HTTP answer; `body` is the parsed answer (discarded
// when it is not JSON). Validation of success answers is part of the table.
Outcome classify(std::string_view tag, std::string_view method, int status, const nlohmann::json& body,
                 const ClassifyState& state);

// ---- Answer records

// A link-start answer: exactly "code" (8 of A-Z and 2-9) and "url", an
// address url_allowed accepts with `local_http`.
bool link_start_valid(const nlohmann::json& body, bool local_http);

// Whether a success answer (status in 200-299) has the shape its tag needs.
bool answer_valid(std::string_view tag, int status, const nlohmann::json& body);

// A list tag "name:page:epoch" taken apart.
struct ListTag {
    std::string list;
    int64_t page = 0;
    int64_t epoch = 0;
};
std::optional<ListTag> parse_list_tag(std::string_view tag);

// The six lists in their order: tag, path, array key.
struct ListPath {
    const char* list;
    const char* path;
    const char* array_key;
};
inline constexpr ListPath LIST_PATHS[] = {
    {"listings", "/v1/listings", "listings"}, {"my_listings", "/v1/me/listings", "listings"},
    {"trades", "/v1/me/trades", "trades"},    {"watchlist", "/v1/me/watchlist", "watchlist"},
    {"vault", "/v1/me/items", "items"},       {"rewards", "/v1/me/rewards", "items"},
};
const ListPath* find_list(std::string_view list);

inline constexpr int MAX_LIST_PAGES = 10;
inline constexpr int MAX_PRICE_KEYS = 20;

}  // namespace qv::online
