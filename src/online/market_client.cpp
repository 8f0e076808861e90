// MarketClient: start, device identity, the queue, signing and the pending write.
#include "online/market_client.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <system_error>

#include "platform/durable_file.h"
#include "services/save_game.h"
#include "services/settings.h"
#include "sim/sha256.h"
#include "sim/sim_api.h"
#include "sim/bounded_json.h"

namespace qv::online {

namespace fs = std::filesystem;

namespace {

// For text that is all white space the first erase empties the string, and the second then has an
// empty range. base() turns the reverse position into the one just past the last kept character.
std::string trimmed(std::string s) {
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), space));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), space).base(), s.end());
    return s;
}

// The first matching argument wins. An absent option and one with nothing after the prefix both
// give an empty string, so callers treat the two alike.
std::string option_value(const std::vector<std::string>& args, std::string_view prefix) {
    for (const auto& a : args)
        if (a.starts_with(prefix)) return a.substr(prefix.size());
    return {};
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string strip_one_slash(std::string s) {
    if (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

int64_t MarketClient::unix_ms() const {
    if (setup_.clock) return setup_.clock->unix_ms();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The functions keep a reference to `sim` and the bare `save` pointer, so both objects must
// outlive the returned value and the client that holds it. A null `save` is allowed: write_save
// then reports false.
MarketGame market_game(sim::SimAPI& sim, services::SaveGame* save) {
    MarketGame g;
    g.heartbeat_progress = [&sim] { return sim.heartbeat_progress(); };
    g.can_bind = [&sim] { return sim.can_bind_market_item(); };
    g.bind = [&sim](const std::string& id, const Json& payload) { return sim.bind_market_item(id, payload); };
    g.holds_bound_piece = [&sim](const std::string& id) {
        for (const auto& p : sim.loot())
            if (p.server_item_id == id) return true;
        for (const auto& p : sim.stash())
            if (p.server_item_id == id) return true;
        return false;
    };
    g.write_save = [save] { return save != nullptr && save->write_now(); };
    g.subscribe_replays = [&sim](std::function<void(const Json&)> handler) {
        return sim.replay_segment_ready.connect_scoped(std::move(handler));
    };
    return g;
}

MarketClient::MarketClient(QObject* parent) : QObject(parent) {}

// The default paths must be in place before start(), which reads files through them. In the test
// mode read_test_options replaces all four.
MarketClient::MarketClient(MarketSetup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    key_path_ = setup_.user_dir / DEFAULT_KEY_PATH;
    device_path_ = setup_.user_dir / DEFAULT_DEVICE_PATH;
    pending_path_ = setup_.user_dir / DEFAULT_PENDING_PATH;
    replay_queue_path_ = setup_.user_dir / DEFAULT_REPLAY_QUEUE_PATH;
    start();
}

// Transport callbacks hold a weak pointer to this flag beside a raw `this`. The flag covers the
// time until the member itself is destroyed; after that the weak pointer has expired. The callback
// tests for both.
MarketClient::~MarketClient() { *alive_ = false; }

void MarketClient::log_warning(const std::string& line) {
    if (setup_.log) setup_.log->error(line);
}

// ---- Start

void MarketClient::start() {
    const std::vector<std::string>& args = setup_.user_args;
    test_mode_ = setup_.debug_build && std::find(args.begin(), args.end(), "--market-test") != args.end();
    if (test_mode_ && !read_test_options()) return;  // invalid test options: inactive, nothing logged
    // Without a user data folder (and outside the test mode) there are no files to read.
    if (test_mode_ || !setup_.user_dir.empty()) read_replay_status();
    read_device_id();
    // Without a user data folder there is nowhere to keep the key and the id.
    active_ = test_mode_ || (args.empty() && !setup_.headless && !setup_.user_dir.empty());
    // Outside the test mode a single user argument of any kind keeps the client inactive, as does
    // a headless run.
    if (!active_) return;
    // In the test mode read_test_options has already set and checked the address, so balance.json
    // has no say there.
    if (!test_mode_) {
        load_server_address();
        // This check comes before the transport and the key, so a refused address causes no
        // traffic and creates no key file.
        if (!online::url_allowed(server_url_, setup_.debug_build)) {
            log_warning("Market server URL is not https; player trading stays offline");
            active_ = false;
            return;
        }
    }
    if (setup_.make_transport) {
        transport_ = setup_.make_transport(test_ca_pem_);
    } else {
        QtHttpTransport::Options options;
        options.deadline = std::chrono::milliseconds(int64_t(REQUEST_TIMEOUT * 1000));
        options.extra_ca_pem = test_ca_pem_;
        transport_ = std::make_unique<QtHttpTransport>(std::move(options));
    }
    // A warning can accompany a usable key, in which case the start goes on. A missing key ends
    // it: active_ stays true, but step() returns at once on key_failed_ and _enqueue refuses
    // signed requests because registered() is false.
    KeyFileResult key = load_or_create_key(key_path_);
    if (!key.warning.empty()) log_warning("Market device key: " + key.warning);
    if (!key.key) {
        // No signed request and no heartbeat in this run: the server could
        // accept none of them. One line; the key itself is never logged.
        key_failed_ = true;
        log_warning("Market device key could not be loaded or made; player trading stays offline: " + key.problem);
        return;
    }
    key_ = std::move(key.key);
    if (setup_.game.subscribe_replays)
        replay_connection_ = setup_.game.subscribe_replays([this](const Json& segment) { receive_replay_segment(segment); });
    // Without an id no signed request is possible, so registration is the one thing to send. The
    // follow-up requests wait for after_registration.
    if (device_id_.empty()) {
        send_registration();
        return;
    }
    // The stored write goes first because the pending file holds one write at a time. If another
    // persistent write reached start_next before it, store_pending would refuse that one, and the
    // refusal counts as a failure with a back-off.
    resend_pending();
    resume_replay_queue();
    sync_player_name();
    // Zero makes the first step() outside a back-off send a heartbeat instead of waiting a full
    // minute.
    heartbeat_left_ = 0.0;
    refresh_all();
}

// All or nothing: members are assigned only once every check that could reject the options has
// passed, so a false return leaves the defaults untouched.
bool MarketClient::read_test_options() {
    const std::vector<std::string>& args = setup_.user_args;
    const std::string url = strip_one_slash(option_value(args, "--market-server-url="));
    const std::string ca_path = option_value(args, "--market-test-ca=");
    auto fix = [](std::string p) {
        std::replace(p.begin(), p.end(), '\\', '/');
        return p;
    };
    const std::string key = fix(option_value(args, "--market-key-path="));
    const std::string device = fix(option_value(args, "--market-device-path="));

    std::string root;
    if (!setup_.test_root.empty()) {
        root = setup_.test_root.generic_string();
    } else {
#ifdef _WIN32
        root = "h:/ztemp/";
#else
        std::error_code ec;
        root = (fs::temp_directory_path(ec) / "ztemp").generic_string();
#endif
    }
    // The closing slash makes the prefix test respect folder borders. With root "/tmp/ztemp/" the
    // path "/tmp/ztemp2/a.key" fails, while without the slash it would pass.
    if (!root.empty() && root.back() != '/') root += '/';
    auto under_root = [&root](const std::string& p) {
        // The path must be longer than the root, so the folder itself is no valid file path.
        // Letter case is ignored in the comparison.
        if (p.size() <= root.size() || !lower(p).starts_with(lower(root))) return false;
        // A ".." segment would leave the test folder whatever the prefix says.
        for (const auto& part : fs::path(p))
            if (part == "..") return false;
        return true;
    };
    if (!under_root(key) || !under_root(device)) return false;

    // The test server: http, or https with the test's own CA.
    if (!online::url_allowed(url, true)) {
        bool https_local = false;
        if (url.starts_with("https://127.0.0.1:") && online::url_allowed(url, false)) https_local = true;
        if (!https_local) return false;
    }
    // An https address on another host ends here even if url_allowed accepted it. A loopback one
    // also needs a CA file that can be read and is not empty.
    if (url.starts_with("https://")) {
        if (!url.starts_with("https://127.0.0.1:") || ca_path.empty()) return false;
        platform::ReadResult ca = platform::read_whole_file(ca_path);
        if (!ca.ok() || ca.text.empty()) return false;
        test_ca_pem_ = ca.text;
    }
    server_url_ = url;
    key_path_ = key;
    device_path_ = device;
    // Both names derive from the device path, which was checked to lie under the test root, so
    // they lie there too: "t/a.id" gives "t/a.id.pending.json".
    pending_path_ = device + ".pending.json";
    replay_queue_path_ = device + ".replay_queue.json";
    sabotage_ = std::find(args.begin(), args.end(), "--market-signature-sabotage") != args.end();
    return true;
}

// The address has three sources, later ones winning: the member's initial value,
// "market.server_url" in balance.json, and the release constant. A missing file, malformed JSON or
// a value of the wrong type leaves the earlier address in place.
void MarketClient::load_server_address() {
    std::optional<std::string> text = setup_.data ? setup_.data->read_text("data/balance.json") : std::nullopt;
    if (text) {
        const Json j = sim::parse_bounded_or_discarded<Json>(*text);
        if (j.is_object() && j.contains("market") && j["market"].is_object()) {
            const Json& m = j["market"];
            if (m.contains("server_url") && m["server_url"].is_string())
                server_url_ = strip_one_slash(m["server_url"].get<std::string>());
        }
    }
    if (setup_.market_release) server_url_ = RELEASE_SERVER_URL;
}

// A missing, unreadable or blank file leaves device_id_ empty without a log line, and start() then
// registers. Trimming lets a file with a trailing line break still count as valid.
void MarketClient::read_device_id() {
    std::error_code ec;
    if (!fs::exists(device_path_, ec)) return;
    platform::ReadResult r = platform::read_whole_file(device_path_);
    if (!r.ok()) return;
    const std::string id = trimmed(r.text);
    if (id.empty()) return;
    if (!device_id_ok(id)) {
        // Registers again and reaches this device through recovery.
        log_warning("Market device id file is invalid; the device registers again");
        return;
    }
    device_id_ = id;
}

void MarketClient::store_device_id(const std::string& id) {
    device_id_ = id;
    // The id holds in memory when the file cannot be written; the next start
    // registers again and finds the device through recovery.
    if (platform::FileResult w = platform::write_file_durably(device_path_, id, platform::FileAccess::Owner); !w)
        log_warning("Market device id could not be stored: " + w.reason);
}

// Sent unsigned because the signing headers need the device id that this request is meant to
// obtain.
void MarketClient::send_registration() {
    if (!key_) return;
    _enqueue("POST", "/v1/devices", Json{{"publicKey", key_->public_pem()}}, "register", false);
}

// The request has no id for the usual headers, so the proof of the key travels in the body: a
// signature over "recover", the time and the nonce. The body repeats time and nonce exactly as
// signed, since the server needs them to rebuild the text.
void MarketClient::send_recovery() {
    if (!key_) return;
    // general_failure clears this mark again for status 0 or 500 and above, so an outage does not
    // count as a tried recovery. Other statuses leave it set.
    recovery_tried_ = true;
    const std::string ts = std::to_string(setup_.clock ? setup_.clock->unix_seconds() : 0);
    const std::string nonce = random_token();
    std::string text = "recover\n" + ts + "\n" + nonce;
    if (sabotage_) text += "x";
    Json body = {{"publicKey", key_->public_pem()}, {"timestamp", ts}, {"nonce", nonce},
                 {"signature", key_->sign_base64(text)}};
    _enqueue("POST", "/v1/devices/recover", body, "recover", false);
}

void MarketClient::after_registration() {
    heartbeat_left_ = 0.0;
    resume_replay_queue();
    sync_player_name();
    refresh_all();
}

// ---- Per frame

void MarketClient::step(double dt) {
    if (!active_ || key_failed_) return;
    // Link polling runs ahead of the back-off test and therefore goes on during a back-off. The
    // heartbeat timer below stands still for that time.
    advance_link_polling(dt);
    if (backoff_left_ > 0.0) {
        backoff_left_ -= dt;
        if (backoff_left_ <= 0.0) {
            // Reset before end_backoff, not after: a request started there can fail at once and
            // begin a new back-off, which a later reset would wipe out.
            backoff_left_ = 0.0;
            end_backoff();
        }
        return;
    }
    if (device_id_.empty()) return;
    heartbeat_left_ -= dt;
    if (heartbeat_left_ <= 0.0) {
        // The timer restarts whether or not _enqueue accepts the heartbeat, so a refused one is
        // skipped and the next attempt follows a minute later.
        heartbeat_left_ = HEARTBEAT_SECONDS;
        const Json progress = setup_.game.heartbeat_progress ? setup_.game.heartbeat_progress() : Json::object();
        _enqueue("POST", "/v1/me/heartbeat", progress, "heartbeat", true);
        resume_replay_queue();
        poll_replay_verdict();
    }
}

// A client without an id can only try to register again, unless the server refused that for this
// run. With an id the order matches start(): the stored write goes before anything new.
void MarketClient::end_backoff() {
    if (device_id_.empty()) {
        if (!registration_refused_) send_registration();
        return;
    }
    resend_pending();
    resume_replay_queue();
    sync_player_name();
    refresh_all();
}

// ---- Queue

bool MarketClient::_enqueue(const std::string& method, const std::string& path, const Json& body,
                            const std::string& tag, bool is_signed) {
    if (!active_ || !transport_) return false;
    // Every signed request needs the device's id and key.
    if (is_signed && !registered()) return false;
    if (!path_sent_as_signed(server_url_, path)) return false;
    // An earlier stored write has to leave the pending file before a new one can use it. The
    // back-off test must come after this call, because the resend can fail at once and start a
    // back-off.
    if (is_signed && method != "GET" && backoff_left_ <= 0.0) resend_pending();
    if (backoff_left_ > 0.0) return false;
    // The request in flight counts too: one in flight and 19 waiting make 20, and the next is
    // refused.
    if (queue_.size() + (current_ ? 1 : 0) >= size_t(MAX_QUEUE)) return false;
    MarketRequest r;
    r.method = method;
    r.path = path;
    r.body = method == "GET" ? std::string() : body_text(body);
    r.tag = tag;
    r.is_signed = is_signed;
    // A second identical request, such as a double click on a purchase, reports true without being
    // queued again. The idempotency key is left out of the comparison because each new request
    // would get its own.
    if (tag == "purchase" || tag == "list" || tag == "cancel" || tag == "name") {
        auto same = [&r](const MarketRequest& o) { return o.tag == r.tag && o.path == r.path && o.body == r.body; };
        if ((current_ && same(*current_)) || std::any_of(queue_.begin(), queue_.end(), same)) return true;
    }
    // The key is made once here and stored with the write, so a resend carries the same key and
    // the server can recognise the repeat. An empty token means none could be made, and the write
    // is refused.
    if (is_signed && method != "GET") {
        r.idempotency = random_token();
        if (r.idempotency.empty()) return false;
    }
    queue_.push_back(std::move(r));
    // True means accepted, not sent: start_next may already have failed the request and reported
    // it through request_finished.
    start_next();
    return true;
}

HttpRequest MarketClient::signed_request(const MarketRequest& r) {
    HttpRequest h;
    h.method = r.method;
    h.url = server_url_ + r.path;
    h.body = r.body;
    h.headers.emplace_back("Content-Type", "application/json");
    // An account save may be large; every other answer stays small.
    if (r.tag == "account_save_download") h.max_answer_bytes = 16 * 1024 * 1024;
    if (!r.is_signed) return h;
    const std::string ts = std::to_string(setup_.clock ? setup_.clock->unix_seconds() : 0);
    const std::string nonce = random_token();
    const std::string hash = sim::sha256_hex(r.body);
    // The signed text is six fields joined by line breaks. A GET has an empty body, whose hash is
    // still included, and an empty idempotency key, so its text ends in a line break. The headers
    // below must carry the same time, nonce and key.
    std::string text = r.method + "\n" + r.path + "\n" + ts + "\n" + nonce + "\n" + hash + "\n" + r.idempotency;
    // The extra character is signed but not sent, so the signature does not fit the request. Only
    // the test options can set this flag.
    if (sabotage_) text += "x";
    h.headers.emplace_back("X-Market-Device-Id", device_id_);
    h.headers.emplace_back("X-Market-Timestamp", ts);
    h.headers.emplace_back("X-Market-Nonce", nonce);
    h.headers.emplace_back("X-Market-Signature", key_->sign_base64(text));
    if (!r.idempotency.empty()) h.headers.emplace_back("Idempotency-Key", r.idempotency);
    return h;
}

void MarketClient::start_next() {
    if (current_ || queue_.empty()) return;
    current_ = std::move(queue_.front());
    queue_.pop_front();
    // A copy, because current_ is reset on the failure paths while general_failure still needs the
    // request.
    const MarketRequest r = *current_;
    // Stored before sending, so a crash or a lost answer leaves the write on disk for
    // resend_pending. A resent write passes because store_pending accepts the one it already
    // holds.
    if (is_persistent_write(r) && !store_pending(r)) {
        current_.reset();
        general_failure(r, 0);
        return;
    }
    // resend_pending puts stored requests into the queue without the registration check of
    // _enqueue, and signed_request uses key_ without testing it.
    if (r.is_signed && !registered()) {
        current_.reset();
        general_failure(r, 0);
        return;
    }
    HttpRequest h = signed_request(r);
    std::weak_ptr<bool> alive = alive_;
    const bool started = transport_->start(h, [this, alive](HttpAnswer a) {
        if (alive.expired() || !*alive.lock()) return;
        on_answer(std::move(a));
    });
    if (!started) {
        // The slot must be freed, since a value left in current_ would make start_next return
        // early from then on.
        current_.reset();
        general_failure(r, 0);
    }
}

void MarketClient::resume() {
    backoff_left_ = 0.0;
    backoff_next_ = INITIAL_BACKOFF;
    _set_online(true);
}

// One failure ends the whole queue, not just this request. The pending file is left alone, so a
// stored write is sent again when the back-off ends.
void MarketClient::general_failure(const MarketRequest& r, int status) {
    emit_failure_signal(r.tag, status);
    if (r.tag == "recover" && (status == 0 || status >= 500)) recovery_tried_ = false;
    queue_.clear();
    _set_online(false, OFFLINE_WARNING);
    Q_EMIT request_finished(r.tag, status, false);
    // Successive failures wait 5, 10, 20, 40, 80, 160 and then 300 seconds, as 320 is capped.
    // resume() sets the next delay back to 5.
    backoff_left_ = backoff_next_;
    backoff_next_ = std::min(backoff_next_ * 2.0, MAX_BACKOFF);
}

void MarketClient::_set_online(bool value, const std::string& warning) {
    // Only a change is signalled and logged, so repeated failures in one outage give one warning.
    // The client begins offline, so a failure before it was ever online gives none.
    if (value == online_) return;
    online_ = value;
    Q_EMIT online_changed(online_);
    if (!online_ && !warning.empty()) log_warning(warning);
}

void MarketClient::_set_status(const QString& message, const QString& detail) {
    // An outdated version overrides whatever message was passed and drops its detail, so later
    // status texts cannot hide it. Either the replay verdict or the optional hook is enough.
    if (update_required() || (update_required_ && update_required_())) {
        status_message_ = QStringLiteral("Update required");
        status_detail_.clear();
    } else {
        status_message_ = message;
        status_detail_ = detail;
    }
    Q_EMIT status_changed(status_message_, status_detail_);
}

// ---- Pending write

namespace {

// `invalid` means the file was read but holds no usable request, and resend_pending deletes it.
// `unreadable` means its content is unknown, so it is kept and blocks new writes.
enum class PendingRead { missing, invalid, valid, unreadable };

// `reason` (when given) receives why an unreadable file cannot be used.
PendingRead read_pending(const fs::path& path, const std::string& base, std::optional<MarketRequest>& out,
                         std::string* reason = nullptr) {
    std::error_code ec;
    // exists() also returns false when the check itself fails. Only `ec` tells that apart from an
    // absent file, and mistaking one for the other could overwrite a stored write.
    if (!fs::exists(path, ec)) {
        if (ec && reason != nullptr) *reason = "cannot inspect " + path.string() + ": " + ec.message();
        return ec ? PendingRead::unreadable : PendingRead::missing;
    }
    platform::ReadResult r = platform::read_whole_file(path, MarketClient::MAX_PENDING_FILE_BYTES);
    if (!r.ok()) {
        if (reason != nullptr) *reason = r.status.reason;
        return PendingRead::unreadable;
    }
    out = parse_pending_file(r.text);
    if (out && !path_sent_as_signed(base, out->path)) out.reset();
    return out ? PendingRead::valid : PendingRead::invalid;
}

// Unlike the duplicate test in _enqueue this includes the idempotency key: two equal purchases
// with different keys are two writes.
bool same_write(const MarketRequest& a, const MarketRequest& b) {
    return a.method == b.method && a.path == b.path && a.body == b.body && a.tag == b.tag &&
           a.idempotency == b.idempotency;
}

}  // namespace

void MarketClient::warn_pending_unusable(const std::string& reason) {
    if (pending_unusable_warned_) return;
    pending_unusable_warned_ = true;
    log_warning("Market pending write cannot be used (" + reason + "); market writes wait until it is removed");
}

// True means the file now holds `r`. An occupied slot is refused even when its content is invalid
// or unreadable; the one exception is a valid heartbeat when `over_heartbeat` is set.
bool MarketClient::store_pending(const MarketRequest& r, bool over_heartbeat) {
    std::optional<MarketRequest> held;
    std::string reason;
    const PendingRead state = read_pending(pending_path_, server_url_, held, &reason);
    if (state == PendingRead::unreadable) warn_pending_unusable(reason);
    if (state == PendingRead::valid && same_write(*held, r)) return true;
    const bool heartbeat_held = state == PendingRead::valid && held->tag == "heartbeat";
    if (state != PendingRead::missing && !(over_heartbeat && heartbeat_held)) return false;
    // A pending write may hold the whole cloud save.
    return platform::write_file_durably(pending_path_, pending_file_text(r), platform::FileAccess::Owner).ok();
}

bool MarketClient::hold_forced_write(const MarketRequest& r) {
    // The idempotency key is required because clear_pending and resend_pending identify a stored
    // write by it.
    if (!active_ || !is_persistent_write(r) || r.idempotency.empty()) return false;
    return store_pending(r, true);
}

// Removes the file only if it holds this very write, matched by key. False means the slot could
// not be confirmed or freed.
bool MarketClient::clear_pending(const MarketRequest& r) {
    std::optional<MarketRequest> held;
    const PendingRead state = read_pending(pending_path_, server_url_, held);
    if (state == PendingRead::missing) return true;
    if (state != PendingRead::valid || held->idempotency != r.idempotency) {
        // A heartbeat's slot may have been taken over by a forced write.
        return r.tag == "heartbeat" && state == PendingRead::valid;
    }
    return platform::remove_file(pending_path_).ok();
}

void MarketClient::resend_pending() {
    std::optional<MarketRequest> held;
    std::string reason;
    const PendingRead state = read_pending(pending_path_, server_url_, held, &reason);
    if (state == PendingRead::unreadable) warn_pending_unusable(reason);
    if (state == PendingRead::missing || state == PendingRead::unreadable) return;
    if (state == PendingRead::invalid) {
        log_warning("Pending market request is invalid");
        // Left in place, the invalid file would make store_pending refuse every later write.
        platform::remove_file(pending_path_);
        return;
    }
    auto same_key = [&held](const MarketRequest& o) { return o.idempotency == held->idempotency; };
    // The file keeps its write while that write is in flight, and this method runs before each new
    // signed write, so without the key test the same write would be queued again.
    if ((current_ && same_key(*current_)) || std::any_of(queue_.begin(), queue_.end(), same_key)) return;
    queue_.push_front(std::move(*held));
    start_next();
}

}  // namespace qv::online
