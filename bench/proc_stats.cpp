/*
 * Samples CPU time and resident memory by parsing Linux's per-process text files, except that the
 * process's own CPU time comes from a clock call. The load figure is the difference of two CPU
 * samples taken around a sleep.
 */
#include "proc_stats.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace qv::bench {

double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching from the end also copes with a ')' inside the name.
    const size_t close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos || close + 2 > text.size()) return 0.0;
    // Skips ") ", so "42 (a b) S 1" leaves "S 1" and counting starts at field 3.
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; rest >> field; ++i) {  // field 3 is the state
        if (i == 14) utime = std::stod(field);
        if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    // Both fields count clock ticks: 250 ticks at 100 per second give 2.5.
    return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double own_cpu_seconds() {
    // Finer than /proc's clock ticks, for the short runs of a benchmark.
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double resident_mb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The value is in kB, so "VmRSS: 2048 kB" yields 2.
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

double own_resident_mb() { return resident_mb(::getpid()); }

double core_percent_over(pid_t pid, double seconds) {
    const double cpu0 = cpu_seconds(pid);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // Measured, because a sleep can overrun the requested time.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Several busy threads can push this above 100.
    return wall > 0 ? 100.0 * (cpu_seconds(pid) - cpu0) / wall : 0.0;
}

}  // namespace qv::bench
