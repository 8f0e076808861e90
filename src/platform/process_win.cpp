// Processes on Windows.
#include <windows.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>

#include "platform/process.h"

namespace qv::platform {
namespace fs = std::filesystem;

namespace {

bool id_possible(int64_t pid) { return pid > 0 && pid <= static_cast<int64_t>(std::numeric_limits<DWORD>::max()); }

}  // namespace

int64_t current_pid() { return static_cast<int64_t>(::GetCurrentProcessId()); }

bool process_exists(int64_t pid) {
    if (!id_possible(pid)) return false;
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr) {
        // Refused access means the process exists (another user's, or a
        // protected one); any other failure means no such process.
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    // A handle stays valid after the process ended: only an unsignalled one runs.
    const bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    ::CloseHandle(h);
    return running;
}

fs::path process_executable(int64_t pid) {
    if (!id_possible(pid)) return {};
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr) return {};
    std::wstring buf(32768, L'\0');
    DWORD size = static_cast<DWORD>(buf.size());
    const BOOL ok = ::QueryFullProcessImageNameW(h, 0, buf.data(), &size);
    ::CloseHandle(h);
    if (!ok) return {};
    buf.resize(size);
    return fs::path(buf);
}

bool process_runs_this_program(int64_t pid) {
    if (!process_exists(pid)) return false;
    if (pid == current_pid()) return true;
    const fs::path ours = process_executable(current_pid());
    const fs::path theirs = process_executable(pid);
    if (ours.empty() || theirs.empty()) return false;
    // Windows paths compare without regard to case.
    std::error_code ec;
    return fs::equivalent(ours, theirs, ec) && !ec;
}

void sleep_ms(int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace qv::platform
