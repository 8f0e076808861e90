/*
 * Starts a detached process, restarts the running program through it, and ends or waits for a
 * process by pid. A restart passes the current environment and the extra arguments through the
 * shared restart helpers and hands the result to start_detached, which returns the new pid or -1.
 * Handles are opened and closed within one call, so callers only hold pids.
 */
#include <windows.h>

#include "platform/process.h"
#include "platform/restart.h"

namespace qv::platform {

namespace {

// One argument as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& a) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : a) {
        // Backslashes are held back until the next character is known, because they double only in
        // front of a quote: one backslash before a quote becomes three, while the one in C:\x
        // stays single.
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        if (c == L'"') out.append(slashes * 2 + 1, L'\\');
        else out.append(slashes, L'\\');
        slashes = 0;
        out.push_back(c);
    }
    out.append(slashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

std::wstring wide(const std::string& s) { return std::filesystem::path(s).wstring(); }

}  // namespace

int64_t start_detached(const std::filesystem::path& executable, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
    std::wstring line = quoted(executable.wstring());
    for (const std::string& a : args) line += L" " + quoted(wide(a));
    std::wstring block;
    for (const std::string& e : env) block += wide(e) + L'\0';
    // The extra NUL ends the whole block; each entry already ends in its own.
    block += L'\0';
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    if (!CreateProcessW(executable.wstring().c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, block.data(),
                        nullptr, &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return int64_t(pi.dwProcessId);
}

int64_t start_account_restart(const std::vector<std::string>& extra_args) {
    const std::filesystem::path exe = process_executable(current_pid());
    if (exe.empty()) return -1;
    std::vector<std::string> env;
    if (LPWCH block = GetEnvironmentStringsW()) {
        // Entries lie back to back, and an empty one marks the end.
        for (LPWCH p = block; *p; p += wcslen(p) + 1) env.push_back(std::filesystem::path(p).string());
        FreeEnvironmentStringsW(block);
    }
    return start_detached(exe, restart_arguments(extra_args), restart_environment(env, current_pid()));
}

bool end_process(int64_t pid) {
    if (pid <= 0) return false;
    HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!h) return false;
    const bool ok = TerminateProcess(h, 1) != 0;
    CloseHandle(h);
    return ok;
}

bool wait_for_process_end(int64_t pid, int64_t timeout_ms) {
    if (pid <= 0) return true;
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h) return true;
    const DWORD rc = WaitForSingleObject(h, DWORD(timeout_ms));
    CloseHandle(h);
    return rc == WAIT_OBJECT_0;
}

}  // namespace qv::platform
