// Processes on POSIX systems; the executable of a process comes from Linux's /proc.
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>
#include <system_error>
#include <thread>

namespace qv::platform {
namespace fs = std::filesystem;

int64_t current_pid() { return static_cast<int64_t>(::getpid()); }

bool process_exists(int64_t pid) {
    // kill treats 0 and negative ids as process groups or all processes, and the upper bound stops
    // the cast from wrapping: 4294967297 would become 1.
    if (pid <= 0 || pid > INT32_MAX) return false;
    // Signal 0 delivers nothing and only checks that the target exists and may be signalled.
    if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
    return errno == EPERM;  // it exists, it is only not ours to signal
}

fs::path process_executable(int64_t pid) {
    if (pid <= 0 || pid > INT32_MAX) return {};
    std::error_code ec;
    fs::path exe = fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "exe", ec);
    if (ec) return {};
    static constexpr std::string_view kDeleted = " (deleted)";
    std::string text = exe.string();
    // The mark is 10 characters long, so "/opt/qv (deleted)" is cut from 17 to 7.
    if (text.size() > kDeleted.size() && text.ends_with(kDeleted)) text.resize(text.size() - kDeleted.size());
    return fs::path(text);
}

bool process_runs_this_program(int64_t pid) {
    if (!process_exists(pid)) return false;
    // The own id needs no lookup, so this holds without /proc too.
    if (pid == current_pid()) return true;
    const fs::path ours = process_executable(current_pid());
    const fs::path theirs = process_executable(pid);
    // Two unreadable paths would compare equal, so an empty one must not match.
    return !ours.empty() && ours == theirs;
}

void sleep_ms(int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace qv::platform
