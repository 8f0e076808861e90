/*
 * Lets one start at a time through a critical section, made by creating a folder, and decides
 * inside it from the lock file whether another copy holds the program. prepare() skips all this
 * for headless and tool runs; otherwise it calls acquire() and turns a failure into a log line and
 * an alert. The folder exists only during acquire(), while the lock file stays until release(),
 * which the destructor calls for a held lock.
 */
#include "services/single_instance.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

#include "platform/durable_file.h"
#include "platform/process.h"
#include "services/save_game.h"

namespace qv::services {
namespace fs = std::filesystem;

namespace {

// Each pass replaces the first '%' together with the character after it, so %s and %d are treated
// alike and numbers must arrive as text.
std::string format_text(std::string_view pattern, const std::string& a, const std::string& b) {
    std::string out(pattern);
    for (const std::string* arg : {&a, &b}) {
        const size_t at = out.find_first_of('%');
        if (at == std::string::npos || at + 1 >= out.size()) break;
        out.replace(at, 2, *arg);
    }
    return out;
}

}  // namespace

// The clock and the log are kept as references, so both must outlive the guard.
SingleInstance::SingleInstance(fs::path data_dir, const sim::Clock& clock, sim::LogSink& log, Hooks hooks)
    : lock_path(data_dir / LOCK_NAME), mutex_path(data_dir / MUTEX_NAME), clock_(clock), log_(log),
      hooks_(std::move(hooks)) {
    if (!hooks_.runs) hooks_.runs = platform::process_runs_this_program;
    if (!hooks_.sleep) hooks_.sleep = platform::sleep_ms;
}

SingleInstance::~SingleInstance() {
    if (state_ == State::Holding) release(held_pid_);
}

std::string SingleInstance::tr(std::string_view key) const {
    return hooks_.translate ? hooks_.translate(key) : std::string(key);
}

// The number must fill the file apart from surrounding whitespace: "4312\n" gives 4312, while "43
// 12" and "43x" give 0.
int64_t SingleInstance::read_number(const fs::path& path) {
    platform::ReadResult r = platform::read_whole_file(path);
    if (!r) return 0;
    std::string_view text = r.text;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

SingleInstance::State SingleInstance::prepare(bool headless, const std::vector<std::string>& user_args, int64_t pid) {
    state_ = State::NotGuarded;
    if (headless || SaveGame::ist_werkzeuglauf(user_args)) return state_;
    if (acquire(pid)) return state_;  // acquire set Holding or RunningWithoutLock
    state_ = State::Refused;
    if (!problem_.empty()) {
        // Not another copy: the guard could not work. Say what and why.
        log_.error("[single_instance] " + std::string(UNUSABLE_TEXT) + " " + problem_);
        if (hooks_.alert) hooks_.alert(tr(UNUSABLE_TITLE), tr(UNUSABLE_TEXT) + "\n\n" + problem_);
        return state_;
    }
    const std::string title = tr(ALERT_TITLE);
    const std::string text = tr(ALERT_TEXT) + "\n\n" + tr(ALERT_HINT);
    log_.error("[single_instance] " + title + ": " + tr(ALERT_TEXT));
    if (hooks_.alert) hooks_.alert(title, text);
    return state_;
}

// A named owner blocks the cleanup only while it is another process that still runs. Without a
// readable owner, the first start to get here writes the time and fails; a later one may clean
// once the wait is over. With a mark of 1000000 and the default 10000 ms, a start at 1004000 fails
// and one at 1010000 cleans. The mark is wall-clock time because another process has to compare
// it.
bool SingleInstance::may_clean(int64_t pid, int64_t owner) {
    if (owner != 0 && owner != pid && hooks_.runs(owner)) return false;
    if (owner == 0 && ownerless_mutex_wait_msec > 0) {
        const int64_t marked = read_number(orphaned_path());
        const int64_t now = clock_.unix_ms();
        if (marked == 0) {
            if (platform::FileResult w = platform::write_file_synced(orphaned_path(), std::to_string(now)); !w) {
                platform::remove_file(orphaned_path());  // a partly written mark of this start
                return unusable(w.reason);
            }
            return false;
        }
        if (now - marked < ownerless_mutex_wait_msec) return false;
    }
    return true;
}

// The files go first because the folder can only be removed once it is empty.
void SingleInstance::clean_mutex(bool owner_named) {
    if (owner_named) platform::remove_file(owner_path());
    platform::remove_file(orphaned_path());
    platform::remove_empty_dir(mutex_path);
}

// The result is false in every case, so a caller can note the reason and fail in one statement.
// prepare() tells the two kinds of refusal apart by whether this text is empty.
bool SingleInstance::unusable(std::string reason) {
    problem_ = std::move(reason);
    return false;
}

bool SingleInstance::acquire(int64_t pid) {
    problem_.clear();
    int64_t deadline = clock_.monotonic_ms() + mutex_wait_msec;
    bool cleaned = false;
    for (;;) {
        const platform::FileResult made = platform::make_dir_exclusive(mutex_path);
        if (made) break;
        if (clock_.monotonic_ms() >= deadline) {
            // Only a folder of another start is worth waiting for; a folder
            // that cannot be made, or another entry in its place, is reported.
            if (made.error != EEXIST) return unusable(made.reason);
            // symlink_status does not follow links, so a link to a folder is reported as no
            // folder.
            std::error_code ec;
            if (!fs::is_directory(fs::symlink_status(mutex_path, ec)))
                return unusable(ec ? "cannot inspect " + mutex_path.string() + ": " + ec.message()
                                   : mutex_path.string() + " is no folder");
            const int64_t owner = read_number(owner_path());
            if (!may_clean(pid, owner) || cleaned) return false;
            clean_mutex(owner != 0);
            // One cleanup per acquire: the wait then starts afresh, and a folder still in the way
            // at the second deadline fails the start.
            cleaned = true;
            deadline = clock_.monotonic_ms() + mutex_wait_msec;
        }
        hooks_.sleep(WAIT_STEP_MS);
    }

    // The folder is ours. A failed write (a full disk) may leave an empty
    // or partial owner file: it goes too, so no folder of this start stays.
    if (platform::FileResult w = platform::write_file_synced(owner_path(), std::to_string(pid)); !w) {
        platform::remove_file(owner_path());
        platform::remove_file(orphaned_path());
        platform::remove_empty_dir(mutex_path);
        return unusable(w.reason);
    }
    if (read_number(owner_path()) != pid) {
        clean_mutex(true);
        return false;
    }
    platform::remove_file(orphaned_path());

    // Only a live id other than ours refuses the start; the id of a dead process is simply
    // overwritten. If the lock cannot be written, the start still goes ahead, but as
    // RunningWithoutLock.
    const int64_t holder = _held_by();
    bool result = true;
    if (holder != 0 && holder != pid) {
        result = false;
    } else if (_take(pid)) {
        state_ = State::Holding;
        held_pid_ = pid;
    } else {
        state_ = State::RunningWithoutLock;
    }

    // Leaving comes after the lock is written, so the next start to get the folder already finds
    // our id. The folder is removed only while it still names us as owner.
    if (read_number(owner_path()) == pid) clean_mutex(true);
    return result;
}

bool SingleInstance::_take(int64_t pid) {
    if (platform::FileResult w = platform::write_file_synced(lock_path, std::to_string(pid)); !w) {
        log_.error(format_text("[single_instance] Sperre nicht schreibbar (%s): %d — Doppelstart-Schutz ist AUS.",
                               lock_path.string(), std::to_string(w.error)));
        return false;
    }
    const int64_t back = read_number(lock_path);
    if (back != pid) {
        log_.error(format_text(
            "[single_instance] Sperre geschrieben, aber zurueckgelesen kam %d statt %d — Doppelstart-Schutz ist AUS.",
            std::to_string(back), std::to_string(pid)));
        return false;
    }
    return true;
}

int64_t SingleInstance::_held_by() const {
    const int64_t pid = read_number(lock_path);
    if (pid <= 0) return 0;
    return hooks_.runs(pid) ? pid : 0;
}

// The file is read again so that a lock now holding another id stays. The test for pid > 0 matters
// because a missing file also reads as 0.
void SingleInstance::release(int64_t pid) {
    if (pid > 0 && read_number(lock_path) == pid) platform::remove_file(lock_path);
}

}  // namespace qv::services
