// Processes: this process's id, whether an id belongs to a running copy of
// this program, short sleeps of the calling thread (process_posix.cpp,
// process_win.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qv::platform {

int64_t current_pid();

// True when a process with that id exists (also one of another user).
bool process_exists(int64_t pid);

// The executable a process runs, from /proc/<pid>/exe (on Windows its image
// name); empty when it cannot be read (no such process, another user's, no
// /proc). A binary replaced or
// deleted while it runs keeps its path (the kernel's " (deleted)" mark is
// dropped), so a rebuilt program still recognises its running copy.
std::filesystem::path process_executable(int64_t pid);

// True when the process with that id runs this program's executable. A
// process id left in a file by a crashed run may since belong to another
// program; that one does not count.
bool process_runs_this_program(int64_t pid);

// Blocks the calling thread.
void sleep_ms(int64_t ms);

}  // namespace qv::platform
