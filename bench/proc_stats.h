// CPU time and resident memory of a process, read from Linux's /proc. Only
// the benchmarks use them; the cross builds, which build hash_check alone,
// leave them out.
#pragma once

#include <sys/types.h>

namespace qv::bench {

// User plus system CPU seconds of a process so far, from /proc/<pid>/stat
// (0 when it cannot be read).
double cpu_seconds(pid_t pid);
// The same for this process.
double own_cpu_seconds();
// Its resident memory (VmRSS) in MB, from /proc/<pid>/status (0 when it
// cannot be read).
double resident_mb(pid_t pid);
// The same for this process.
double own_resident_mb();
// The share of one core (in %) that process used over the next `seconds`
// of wall time, read from /proc before and after; the caller sleeps here.
double core_percent_over(pid_t pid, double seconds);

}  // namespace qv::bench
