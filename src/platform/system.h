// The real clock and the standard log streams.
#pragma once

#include "sim/host.h"

namespace qv::platform {

class SystemClock final : public sim::Clock {
public:
    int64_t unix_seconds() const override;
    int64_t unix_ms() const override;
    int64_t monotonic_ms() const override;
};

// Errors to stderr, information to stdout.
class StdLogSink final : public sim::LogSink {
public:
    void error(std::string_view message) override;
    void info(std::string_view message) override;
};

}  // namespace qv::platform
