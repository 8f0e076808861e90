/*
 * Turns each session start into queued JSON events, keeps them in a state file and posts them one
 * at a time. begin_session loads the file, adds what is due, saves and calls flush, which sends
 * the front event. A taken answer removes that event, saves again and calls flush for the next;
 * any other outcome arms a wait that step counts down before it calls flush again. in_flight_
 * keeps requests from overlapping, and the queue is shared by all these steps.
 */
#include "services/usage_stats.h"

#include <ctime>
#include <system_error>

#include <QtGlobal>

#include "online/device_key.h"
#include "platform/durable_file.h"
#include "platform/json_file.h"
#include "services/settings.h"

namespace qv::services {

using J = nlohmann::json;

// Trailing slashes go because EVENT_PATH begins with one. An inactive instance gets no transport
// of its own; otherwise own_ holds the object and setup_.transport merely points at it.
UsageStats::UsageStats(Setup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    while (!setup_.server_url.empty() && setup_.server_url.back() == '/') setup_.server_url.pop_back();
    if (!setup_.now) setup_.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    if (setup_.active && !setup_.transport) {
        online::QtHttpTransport::Options o;
        o.deadline = std::chrono::seconds(10);
        o.extra_ca_pem = setup_.extra_ca_pem;
        own_ = std::make_unique<online::QtHttpTransport>(o);
        setup_.transport = own_.get();
    }
}

UsageStats::~UsageStats() = default;

// Without settings, or with the key never stored, counting is on.
bool UsageStats::enabled() const { return !setup_.settings || setup_.settings->get_bool(KEY, true); }

std::string UsageStats::os_name() {
#if defined(_WIN32)
    return "windows";
#elif defined(__APPLE__)
    return "macos";
#elif defined(__linux__)
    return "linux";
#else
    return "other";
#endif
}

std::string UsageStats::day_of(int64_t unix_seconds) {
    // Civil date from days since 1970-01-01 (proleptic Gregorian), no time zone.
    int64_t days = unix_seconds / 86400;
    // Division truncates towards zero, so second -1 gives day 0; the correction makes it day -1,
    // 1969-12-31.
    if (unix_seconds % 86400 < 0) --days;
    // Years are counted from 1 March here, which puts the leap day last. Second 951782400 is day
    // 11016: z = 730484, era 4, doe 146096, yoe 399, doy 365, mp 11, d 29, m 2, and the year moves
    // from 1999 to 2000, giving 2000-02-29.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", static_cast<long long>(y), static_cast<long long>(m),
                  static_cast<long long>(d));
    return buf;
}

void UsageStats::begin_session(std::optional<int64_t> unix_seconds) {
    if (!setup_.active) return;
    if (!enabled()) {
        install_id_.clear();
        install_queued_ = false;
        last_start_day_.clear();
        queue_ = J::array();
        std::error_code ec;
        std::filesystem::remove(file(), ec);
        return;
    }
    read_file();
    const std::string today = day_of(unix_seconds ? *unix_seconds : setup_.now());
    // The id must exist before enqueue, which copies it into the event.
    if (install_id_.empty()) install_id_ = online::random_token();
    if (!install_queued_) {
        install_queued_ = true;
        enqueue("install");
    }
    if (last_start_day_ != today) {
        last_start_day_ = today;
        enqueue("start");
    }
    // Saved before sending, so the new events outlast a run that ends before the answer.
    write_file();
    flush();
}

// A file that gives no JSON object leaves the members as they are; in a valid one, each missing or
// wrongly typed field falls back to its empty value.
void UsageStats::read_file() {
    const platform::JsonFileRead<J> read = platform::read_json_file<J>(file(), MAX_FILE_BYTES);
    if (!read.problem.empty()) qWarning("UsageStats: %s", read.problem.c_str());
    if (!read.value || !read.value->is_object()) return;
    const J& j = *read.value;
    install_id_ = j.contains("install_id") && j["install_id"].is_string() ? j["install_id"].get<std::string>() : "";
    install_queued_ = j.contains("install_queued") && j["install_queued"].is_boolean() && j["install_queued"].get<bool>();
    last_start_day_ =
        j.contains("last_start_day") && j["last_start_day"].is_string() ? j["last_start_day"].get<std::string>() : "";
    queue_ = j.contains("queue") && j["queue"].is_array() ? j["queue"] : J::array();
}

void UsageStats::write_file() {
    // nlohmann's object keeps its keys sorted; dump() is compact.
    const J state{{"install_id", install_id_},
                  {"install_queued", install_queued_},
                  {"last_start_day", last_start_day_},
                  {"queue", queue_}};
    (void)platform::create_private_dir(setup_.user_dir);
    // The install id and the queued events are the player's own.
    (void)platform::write_file_durably(file(), state.dump(), platform::FileAccess::Owner);  // a failed write keeps the events in memory
}

// Beyond MAX_QUEUE the oldest event is dropped: the 21st pushes out the first.
void UsageStats::enqueue(const char* type) {
    queue_.push_back(J{{"type", type},
                       {"install_id", install_id_},
                       {"version", setup_.version.empty() ? std::string("0.0.0") : setup_.version},
                       {"os", os_name()}});
    while (queue_.size() > static_cast<size_t>(MAX_QUEUE)) queue_.erase(queue_.begin());
}

void UsageStats::flush() {
    if (!setup_.active || in_flight_ || queue_.empty()) return;
    if (!enabled()) {
        queue_ = J::array();
        write_file();
        return;
    }
    retry_left_ = -1;
    online::HttpRequest r;
    r.method = "POST";
    r.url = setup_.server_url + EVENT_PATH;
    r.headers = {{"content-type", "application/json"}};
    r.body = queue_.front().dump();
    // Set before start(), so an answer delivered inside that call is not overwritten afterwards.
    in_flight_ = true;
    const bool started = setup_.transport && setup_.transport->start(r, [this](online::HttpAnswer a) {
        in_flight_ = false;
        // Any 2xx is taken; a 4xx other than 429 will never be, so it goes too.
        const bool taken = a.answered && ((a.status >= 200 && a.status <= 299) ||
                                          (a.status >= 400 && a.status <= 499 && a.status != 429));
        if (!taken) {
            retry_later();
            return;
        }
        // begin_session may have emptied the queue while the request was out.
        if (!queue_.empty()) queue_.erase(queue_.begin());
        write_file();
        flush();
    });
    if (!started) {
        in_flight_ = false;
        retry_later();
    }
}

void UsageStats::step(double dt) {
    if (retry_left_ < 0 || in_flight_) return;
    retry_left_ -= dt;
    if (retry_left_ <= 0) {
        // Cleared before flush, which may arm a new wait.
        retry_left_ = -1;
        flush();
    }
}

}  // namespace qv::services
