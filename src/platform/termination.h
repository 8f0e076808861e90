// SIGTERM, SIGINT and SIGHUP turned into a readable byte: the handler writes
// to a pipe whose read end the main loop watches, so the program can take
// its normal close path instead of dying mid-write.
#pragma once

namespace qv::platform {

// Installs the handlers once; returns the pipe's read end, or -1.
int termination_pipe();

// Reads the pending bytes; returns the last signal number read, 0 for none.
int drain_termination_pipe(int fd);

}  // namespace qv::platform
