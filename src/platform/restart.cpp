/*
 * Builds the arguments and environment for the restarted game, and on its side consumes the wait
 * id passed through that environment.
 */
#include "platform/restart.h"

#include <algorithm>
#include <cstdlib>

namespace qv::platform {

std::vector<std::string> restart_arguments(const std::vector<std::string>& extra) {
    std::vector<std::string> a{ACCOUNT_SWITCH_ARG};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

std::vector<std::string> restart_environment(const std::vector<std::string>& env, int64_t pid) {
    std::vector<std::string> out;
    for (const std::string& e : env) {
        // Without "=", find gives npos and the whole entry is the name.
        const std::string name = e.substr(0, e.find('='));
        const bool dropped = name == WAIT_PID_ENV || std::any_of(std::begin(LAUNCHER_ENV), std::end(LAUNCHER_ENV),
                                                                 [&name](const char* n) { return name == n; });
        if (!dropped) out.push_back(e);
    }
    // Any older wait id was dropped above, so exactly one remains.
    out.push_back(std::string(WAIT_PID_ENV) + "=" + std::to_string(pid));
    return out;
}

bool wait_for_previous_instance() {
    const char* raw = std::getenv(WAIT_PID_ENV);
    if (raw == nullptr) return false;
    char* end = nullptr;
    const long long pid = std::strtoll(raw, &end, 10);
    // The whole text must be a positive number: "12x", "" and "0" are refused.
    const bool valid = end != raw && *end == '\0' && pid > 0;
#ifdef _WIN32
    _putenv_s(WAIT_PID_ENV, "");
#else
    unsetenv(WAIT_PID_ENV);
#endif
    // The variable is already gone here, so even a bad value is not inherited by later children.
    if (!valid) return false;
    wait_for_process_end(pid, WAIT_PID_TIMEOUT_MS);
    // Also true when the wait timed out.
    return true;
}

}  // namespace qv::platform
