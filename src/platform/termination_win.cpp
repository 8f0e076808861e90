// Windows has no SIGTERM or SIGHUP to turn into a byte: a session end or a
// close reaches the program as window messages, which the toolkit delivers
// as its close and session-end events. No pipe, so the main loop watches none.
#include "platform/termination.h"

namespace qv::platform {

int termination_pipe() { return -1; }

int drain_termination_pipe(int) { return 0; }

}  // namespace qv::platform
