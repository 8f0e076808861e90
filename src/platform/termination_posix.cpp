/*
 * Installs one handler that writes the signal number into a pipe, and reads those numbers back
 * outside the handler. Both sides meet in g_pipe, which is created before the handlers are
 * installed.
 */
#include "platform/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace qv::platform {

namespace {

int g_pipe[2] = {-1, -1};

void on_signal(int sig) {
    // write may change errno while the interrupted code still needs it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

int termination_pipe() {
    if (g_pipe[0] >= 0) return g_pipe[0];
    // Non-blocking at both ends: a full pipe cannot stall the handler, and draining stops once the
    // pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return -1;
    }
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    return g_pipe[0];
}

int drain_termination_pipe(int fd) {
    int last = 0;
    unsigned char byte = 0;
    while (::read(fd, &byte, 1) == 1) last = byte;
    return last;
}

}  // namespace qv::platform
