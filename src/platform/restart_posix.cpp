#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>

#include "platform/process.h"
#include "platform/restart.h"

extern char** environ;

namespace qv::platform {

int64_t start_detached(const std::filesystem::path& executable, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
    const std::string exe = executable.string();
    // A program that is not there or cannot run fails here: where a spawn
    // cannot report the child's failed exec (an emulated system), it would
    // hand back the pid of a child that ends at once.
    if (::access(exe.c_str(), X_OK) != 0) return -1;
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return -1;
    // A session of its own: the old game's end (or its terminal's) does not take it along.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), nullptr, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? int64_t(pid) : -1;
}

int64_t start_account_restart(const std::vector<std::string>& extra_args) {
    const std::filesystem::path exe = process_executable(current_pid());
    if (exe.empty()) return -1;
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    return start_detached(exe, restart_arguments(extra_args), restart_environment(env, current_pid()));
}

bool end_process(int64_t pid) { return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0; }

bool wait_for_process_end(int64_t pid, int64_t timeout_ms) {
    if (pid <= 0) return true;
#ifdef SYS_pidfd_open
    const long fd = syscall(SYS_pidfd_open, pid_t(pid), 0);
    if (fd >= 0) {
        pollfd p{int(fd), POLLIN, 0};
        int rc;
        do {
            rc = ::poll(&p, 1, int(timeout_ms));
        } while (rc < 0 && errno == EINTR);
        ::close(int(fd));
        return rc > 0;
    }
    if (errno == ESRCH) return true;
#endif
    // Without pidfds: look every 50 ms.
    for (int64_t waited = 0; waited < timeout_ms; waited += 50) {
        if (!process_exists(pid)) return true;
        sleep_ms(50);
    }
    return !process_exists(pid);
}

}  // namespace qv::platform
