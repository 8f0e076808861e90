// The restart after an account log-out: the game starts itself again as a
// separate process that waits for the old one to end before it takes the
// single-instance lock (QV_WAIT_PID). No shell or script parses anything on
// any system: the executable's path and every value go as separate
// arguments, so a folder named "$(...)" is only a name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::platform {

// The start marker the restarted game gets; the HUD offers the account
// dialog when it sees it.
inline constexpr const char* ACCOUNT_SWITCH_ARG = "--account-switch";
// The environment variable that names the process to wait for.
inline constexpr const char* WAIT_PID_ENV = "QV_WAIT_PID";
// The launcher's variables belong to the account that logged out: the
// restarted game runs without them.
inline constexpr const char* LAUNCHER_ENV[] = {"ORVEL_LAUNCHER_API_URL", "ORVEL_LAUNCHER_JWT"};
inline constexpr int64_t WAIT_PID_TIMEOUT_MS = 30000;

// The arguments of the restarted game: the marker, then `extra` (the test
// options of a debug test run).
std::vector<std::string> restart_arguments(const std::vector<std::string>& extra);

// The environment of the restarted game: `env` ("NAME=value" entries)
// without the launcher's variables and any earlier wait id, with
// QV_WAIT_PID set to `pid`.
std::vector<std::string> restart_environment(const std::vector<std::string>& env, int64_t pid);

// Starts `executable` with `args` and `env` as a process of its own session,
// not waited for. The child's id, or -1 when it did not start.
int64_t start_detached(const std::filesystem::path& executable, const std::vector<std::string>& args,
                       const std::vector<std::string>& env);

// Starts this program again for another account (restart_arguments, this
// process's environment through restart_environment). The child's id or -1.
int64_t start_account_restart(const std::vector<std::string>& extra_args);

// Ends a process started by start_detached at once. Whether it was ended.
bool end_process(int64_t pid);

// Blocks until the process `pid` has ended or `timeout_ms` passed; true when
// it ended (or never existed). Not for a child of the caller (that one would
// stay until waited for).
bool wait_for_process_end(int64_t pid, int64_t timeout_ms);

// At start: when QV_WAIT_PID names a process, waits for its end (at most 30
// s) and removes the variable. Whether a wait took place.
bool wait_for_previous_instance();

}  // namespace qv::platform
