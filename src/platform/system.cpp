/*
 * Reads the wall clock and the steady clock, and writes each log message as one line to a standard
 * stream.
 */
#include "platform/system.h"

#include <chrono>
#include <cstdio>

namespace qv::platform {

int64_t SystemClock::unix_seconds() const { return unix_ms() / 1000; }

int64_t SystemClock::unix_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Counts from an arbitrary start, so only the difference between two readings has a meaning.
int64_t SystemClock::monotonic_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void StdLogSink::error(std::string_view message) {
    // The precision limits the read, since a string_view need not end in NUL.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

void StdLogSink::info(std::string_view message) {
    std::fprintf(stdout, "%.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace qv::platform
