// SingleInstance, the guard that keeps a second copy of the game from
// running beside the first. The running game's process id sits in
// instance.lock in the user data folder; a start that finds a live id there
// alerts and quits. Two starts at the same moment serialise on the creation
// of the folder instance.mutex, the only atomic step across processes; the
// lock file is written only inside it.
//
// A live id counts only when its process runs this program's executable
// (injectable liveness): after a crash the id may have passed to another
// program, and the game must not refuse to start until that one ends.
//
// Runs without a display and tool runs (any user argument) touch no file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host.h"

namespace qv::services {

class SingleInstance {
public:
    static constexpr std::string_view LOCK_NAME = "instance.lock";
    static constexpr std::string_view MUTEX_NAME = "instance.mutex";
    static constexpr std::string_view OWNER_NAME = "owner";
    static constexpr std::string_view ORPHANED_NAME = "orphaned_at";
    static constexpr int64_t WAIT_STEP_MS = 50;

    static constexpr std::string_view ALERT_TITLE = "Already running";
    static constexpr std::string_view ALERT_TEXT = "Orvellin: Quorvanth is already running.";
    static constexpr std::string_view ALERT_HINT =
        "The window sits at the bottom edge of your screen. If you cannot see it, bring it back from the taskbar icon.";
    // The alert when the guard itself cannot work (a full disk, no rights,
    // something else in the mutex folder's place): the system's reason follows.
    static constexpr std::string_view UNUSABLE_TITLE = "Cannot start";
    static constexpr std::string_view UNUSABLE_TEXT =
        "Orvellin: Quorvanth cannot make sure it runs only once: the mutex folder cannot be made and cannot be "
        "inspected usefully.";

    enum class State { NotGuarded, Holding, RunningWithoutLock, Refused };

    struct Hooks {
        // Whether a process id belongs to a running copy of this program.
        std::function<bool(int64_t pid)> runs;
        std::function<void(int64_t ms)> sleep;
        // Shows the blocking alert (title, text), both translated.
        std::function<void(const std::string& title, const std::string& text)> alert;
        sim::Translator translate;
    };

    // The guard without preparation: paths in `data_dir`, nothing touched.
    // Missing hooks take the real ones (process check, thread sleep, log only).
    SingleInstance(std::filesystem::path data_dir, const sim::Clock& clock, sim::LogSink& log, Hooks hooks = {});
    // Deletes the lock file when it still holds this process's id.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The preparation at start: nothing without a display or in a tool run;
    // otherwise acquire with this process's id, or alert. Returns the state;
    // Refused means the caller quits.
    State prepare(bool headless, const std::vector<std::string>& user_args, int64_t pid);

    // The critical section and the lock: true when this start may run.
    bool acquire(int64_t pid);
    // Writes the pid into the lock file and reads it back.
    bool _take(int64_t pid);
    // The id in the lock file when that process runs, else 0.
    int64_t _held_by() const;
    // Deletes the lock file when it holds `pid` (done at destruction for the
    // pid that took it).
    void release(int64_t pid);

    State state() const { return state_; }
    // Why the last acquire failed when another copy was not the cause: what
    // failed, where, and the system's reason; "" otherwise.
    const std::string& problem() const { return problem_; }

    // Changeable for tests.
    std::filesystem::path lock_path;
    std::filesystem::path mutex_path;
    int64_t mutex_wait_msec = 2000;
    int64_t ownerless_mutex_wait_msec = 10000;

    // A file's decimal number; 0 when missing or not a number.
    static int64_t read_number(const std::filesystem::path& path);

private:
    std::filesystem::path owner_path() const { return mutex_path / OWNER_NAME; }
    std::filesystem::path orphaned_path() const { return mutex_path / ORPHANED_NAME; }
    // Decides whether a folder found after the deadline may be cleaned; false
    // means the start fails.
    bool may_clean(int64_t pid, int64_t owner);
    void clean_mutex(bool owner_named);
    // Notes why the guard cannot work and fails the acquire.
    bool unusable(std::string reason);
    std::string tr(std::string_view key) const;

    const sim::Clock& clock_;
    sim::LogSink& log_;
    Hooks hooks_;
    State state_ = State::NotGuarded;
    int64_t held_pid_ = 0;
    std::string problem_;
};

}  // namespace qv::services
