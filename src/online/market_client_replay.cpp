// MarketClient: the replay upload. Every finished segment of the game goes
// into the replay queue file (oldest first, at most 288), its head is
// uploaded one at a time, and the ids the server gives back wait in the
// status file until the server has given its verdict. The file is the single
// source of order; the memory list only bridges writes that failed.
#include <QCoreApplication>

#include "online/market_client.h"
#include "platform/durable_file.h"
#include "sim/sim_core.h"
#include "sim/bounded_json.h"

#ifndef QV_GAME_VERSION
#define QV_GAME_VERSION ""
#endif

namespace qv::online {

namespace fs = std::filesystem;

namespace {

constexpr const char* REPLAY_PATH = "/v1/me/replay";

bool text_within(const Json& v, size_t max) {
    return v.is_string() && !v.get_ref<const std::string&>().empty() && v.get_ref<const std::string&>().size() <= max;
}

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) || ec;  // a file that cannot even be looked at counts as there
}

fs::path tmp_of(const fs::path& p) { return fs::path(p.string() + ".tmp"); }

// The first of "<path>.tmp" and "<path>" that opens, parses and passes
// `valid`; nullopt when neither does.
std::optional<Json> read_pair(const fs::path& path, std::size_t max_bytes,
                              const std::function<bool(const Json&)>& valid) {
    for (const fs::path& p : {tmp_of(path), path}) {
        if (!present(p)) continue;
        platform::ReadResult r = platform::read_whole_file(p, max_bytes);
        if (!r.ok()) continue;
        Json j = sim::parse_bounded_or_discarded(r.text);
        if (!j.is_discarded() && valid(j)) return j;
    }
    return std::nullopt;
}

bool queue_entry_valid(const Json& e) {
    if (!e.is_object()) return false;
    for (const char* key : {"body", "idempotency", "method", "path", "tag"})
        if (!e.contains(key) || !e[key].is_string()) return false;
    if (e["method"] != "POST" || e["path"] != REPLAY_PATH || e["tag"] != "replay") return false;
    if (e["idempotency"].get_ref<const std::string&>().empty()) return false;
    // A JSON object: checked without building it (the file holds up to 288
    // segments and is read at every store).
    const std::string& body = e["body"].get_ref<const std::string&>();
    const size_t first = body.find_first_not_of(" \t\r\n");
    return first != std::string::npos && body[first] == '{' && Json::accept(body);
}

bool queue_valid(const Json& j) {
    if (!j.is_array() || j.size() > size_t(MarketClient::MAX_REPLAY_QUEUE)) return false;
    for (const Json& e : j)
        if (!queue_entry_valid(e)) return false;
    return true;
}

bool status_valid(const Json& j) {
    if (!j.is_object() || !j.contains("pending") || !j["pending"].is_object()) return false;
    if (!j.contains("update_version") || !j["update_version"].is_string() ||
        j["update_version"].get_ref<const std::string&>().size() > 64)
        return false;
    for (const auto& [id, version] : j["pending"].items())
        if (id.empty() || id.size() > 128 || !text_within(version, 64)) return false;
    return true;
}

// The queue file as requests; nullopt when it (or its ".tmp") exists but
// none is valid: a broken file, never to be overwritten.
std::optional<std::vector<MarketRequest>> read_queue(const fs::path& path) {
    std::optional<Json> j = read_pair(path, MarketClient::MAX_REPLAY_QUEUE_FILE_BYTES, queue_valid);
    if (!j) {
        if (present(path) || present(tmp_of(path))) return std::nullopt;
        return std::vector<MarketRequest>{};
    }
    std::vector<MarketRequest> out;
    for (const Json& e : *j) {
        MarketRequest r;
        r.method = "POST";
        r.path = REPLAY_PATH;
        r.tag = "replay";
        r.body = e["body"].get<std::string>();
        r.idempotency = e["idempotency"].get<std::string>();
        r.is_signed = true;
        out.push_back(std::move(r));
    }
    return out;
}

bool write_queue(const fs::path& path, const std::vector<MarketRequest>& queue) {
    if (queue.empty()) {
        // Both go when the queue is empty; a ".tmp" left behind would win.
        return platform::remove_file(tmp_of(path)).ok() && platform::remove_file(path).ok();
    }
    Json j = Json::array();
    for (const MarketRequest& r : queue)
        j.push_back({{"body", r.body}, {"idempotency", r.idempotency}, {"method", r.method}, {"path", r.path},
                     {"signed", true}, {"tag", r.tag}});
    return platform::write_file_durably(path, body_text(j)).ok();
}

// The "sim_version" of an upload's segment ("" when it is not a short text).
std::string segment_version(const MarketRequest& r) {
    const Json body = sim::parse_bounded_or_discarded(r.body);
    if (!body.is_object() || !body.contains("sim_version") || !text_within(body["sim_version"], 64)) return {};
    return body["sim_version"].get<std::string>();
}

std::string translated(const char* text) { return QCoreApplication::translate("MarketClient", text).toStdString(); }

}  // namespace

std::string MarketClient::replay_sim_version() { return std::string(sim::SimCore::SIM_VERSION); }

// ---- Status file

void MarketClient::read_replay_status() {
    const fs::path path = replay_status_path();
    std::optional<Json> j = read_pair(path, platform::READ_LIMIT_DEFAULT, status_valid);
    if (!j) {
        if (present(path) || present(tmp_of(path))) {
            replay_status_valid_ = false;
            _set_status(QString::fromLatin1(REPLAY_STATUS_FAILED));
        }
        return;
    }
    pending_replays_.clear();
    for (const auto& [id, version] : (*j)["pending"].items()) pending_replays_.emplace_back(id, version.get<std::string>());
    // The flag of an older simulation clears itself.
    const std::string v = (*j)["update_version"].get<std::string>();
    update_version_ = v == replay_sim_version() ? v : std::string();
    if (update_required()) _set_status(QString::fromLatin1(UPDATE_REQUIRED));
}

bool MarketClient::write_replay_status(const std::vector<std::pair<std::string, std::string>>& pending,
                                       const std::string& update_version) {
    // A status file that could not be read is never replaced: it may hold
    // ids still waiting for their verdict.
    if (!replay_status_valid_) return false;
    Json p = Json::object();
    for (const auto& [id, version] : pending) p[id] = version;
    const Json j = {{"pending", p}, {"update_version", update_version}};
    if (!platform::write_file_durably(replay_status_path(), body_text(j)).ok()) return false;
    pending_replays_ = pending;
    update_version_ = update_version;
    if (!update_version_.empty()) _set_status(QString::fromLatin1(UPDATE_REQUIRED));
    return true;
}

bool MarketClient::close_replay_id(const std::string& id, bool stale) {
    auto pending = pending_replays_;
    std::string version;
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->first != id) continue;
        version = it->second;
        pending.erase(it);
        break;
    }
    std::string update = update_version_;
    if (stale && version == replay_sim_version()) update = version;
    return write_replay_status(pending, update);
}

// ---- Queue file

bool MarketClient::store_replay(const MarketRequest& r) {
    std::optional<std::vector<MarketRequest>> queue = read_queue(replay_queue_path_);
    if (!queue) return false;
    for (const MarketRequest& e : *queue)
        if (e.idempotency == r.idempotency) return true;
    if (queue->size() >= size_t(MAX_REPLAY_QUEUE)) {
        log_warning(translated(REPLAY_FULL_WARNING));
        return true;  // dropped: the file keeps the older ones
    }
    queue->push_back(r);
    return write_queue(replay_queue_path_, *queue);
}

bool MarketClient::remove_replay_head(const std::string& idempotency) {
    std::optional<std::vector<MarketRequest>> queue = read_queue(replay_queue_path_);
    if (!queue) return false;
    if (queue->empty() || queue->front().idempotency != idempotency) return true;  // no longer the head
    queue->erase(queue->begin());
    return write_queue(replay_queue_path_, *queue);
}

bool MarketClient::flush_replays() {
    while (!unsaved_replays_.empty()) {
        if (!store_replay(unsaved_replays_.front())) {
            log_warning(translated(REPLAY_SAVE_FAILED));
            _set_status(QString::fromLatin1(REPLAY_SAVE_FAILED));
            return false;
        }
        unsaved_replays_.pop_front();
    }
    return true;
}

void MarketClient::receive_replay_segment(const Json& segment) {
    if (!segment.is_object()) return;
    MarketRequest r;
    r.method = "POST";
    r.path = REPLAY_PATH;
    r.tag = "replay";
    r.is_signed = true;
    r.idempotency = random_token();
    if (r.idempotency.empty()) return;
    Json body = segment;
    body["client_version"] = std::string(QV_GAME_VERSION);
    r.body = body_text(body);
    if (unsaved_replays_.size() >= size_t(MAX_REPLAY_QUEUE)) {
        log_warning(translated(REPLAY_FULL_WARNING));
        return;
    }
    unsaved_replays_.push_back(std::move(r));
    if (flush_replays()) resume_replay_queue();
}

void MarketClient::resume_replay_queue() {
    if (!active_) return;
    flush_replays();
    if (device_id_.empty() || !key_ || backoff_left_ > 0.0 || now_ms() < replay_hold_until_) return;
    // Without a readable status file no verdict could be kept: nothing goes out.
    if (!replay_status_valid_) return;
    // One upload at a time: while one is out or waiting, the file need not be read.
    auto upload = [](const MarketRequest& o) { return o.tag == "replay"; };
    if ((current_ && upload(*current_)) || std::any_of(queue_.begin(), queue_.end(), upload)) return;
    std::optional<std::vector<MarketRequest>> queue = read_queue(replay_queue_path_);
    if (!queue || queue->empty()) return;
    const MarketRequest& head = queue->front();
    auto same = [&head](const MarketRequest& o) { return o.idempotency == head.idempotency; };
    if ((current_ && same(*current_)) || std::any_of(queue_.begin(), queue_.end(), same)) return;
    queue_.push_front(head);
    start_next();
}

// ---- Verdicts

void MarketClient::poll_replay_verdict() {
    if (pending_replays_.empty() || !replay_status_valid_) return;
    const std::string id = pending_replays_.front().first;
    if (!id_segment_ok(id)) {
        // An id that cannot be asked for as a path segment: given up.
        close_replay_id(id, false);
        return;
    }
    const std::string tag = "replay_status:" + id;
    auto same = [&tag](const MarketRequest& o) { return o.tag == tag; };
    if ((current_ && same(*current_)) || std::any_of(queue_.begin(), queue_.end(), same)) return;
    _enqueue("GET", std::string(REPLAY_PATH) + "/" + encode_segment(id), Json(), tag, true);
}

// ---- Upload answers

void MarketClient::on_replay_answer(const MarketRequest& r, int status, const Json& body) {
    if (status == 429) {
        // A rate limit holds the uploads only; the back-off and the other
        // requests go on.
        replay_hold_until_ = now_ms() + REPLAY_HOLD_MSEC;
        Q_EMIT request_finished(r.tag, status, false);
        _set_online(true);
        start_next();
        return;
    }
    if (status >= 400 && status <= 499 && status != 401) {
        // The server will never take this segment: dropped.
        bool ok = true;
        if (status == 409 && segment_version(r) == replay_sim_version())
            ok = write_replay_status(pending_replays_, replay_sim_version());
        if (!ok || !remove_replay_head(r.idempotency)) {
            general_failure(r, status);
            return;
        }
        Q_EMIT request_finished(r.tag, status, false);
        resume();
        resume_replay_queue();
        start_next();
        return;
    }
    // An upload counts as taken only with the record's rule ("id" and
    // "status" non-empty texts); an answer without "status" is a failed one.
    const bool answered = answer_valid(r.tag, status, body) && text_within(body["id"], 128) &&
                          id_segment_ok(body["id"].get_ref<const std::string&>());
    const std::string version = segment_version(r);
    if (!answered || version.empty()) {
        general_failure(r, status);
        return;
    }
    const std::string id = body["id"].get<std::string>();
    auto pending = pending_replays_;
    if (std::none_of(pending.begin(), pending.end(), [&id](const auto& p) { return p.first == id; }))
        pending.emplace_back(id, version);
    if (!write_replay_status(pending, update_version_) || !remove_replay_head(r.idempotency)) {
        general_failure(r, status);  // the head goes out again with the same key
        return;
    }
    if (status_message_.startsWith(QStringLiteral("Market request rejected:"))) _set_status({}, {});
    resume();
    Q_EMIT request_finished(r.tag, status, true);
    resume_replay_queue();
    start_next();
}

}  // namespace qv::online
