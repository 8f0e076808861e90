// What the simulation needs from outside, as small interfaces. The simulation
// reads no files, clocks or environment of its own; the program (or a test)
// hands it these.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::sim {

// Packaged game data: read a file by its path relative to the package root
// ("data/balance.json"), list a folder ("data/dlc").
class DataSource {
public:
    virtual ~DataSource() = default;
    // The whole file as text, or nullopt when it cannot be read.
    virtual std::optional<std::string> read_text(std::string_view path) const = 0;
    // File names (not paths) directly inside the folder, or nullopt when the
    // folder cannot be opened.
    virtual std::optional<std::vector<std::string>> list_dir(std::string_view path) const = 0;
};

// Where the simulation's messages go.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void error(std::string_view message) = 0;
    virtual void info(std::string_view message) = 0;
};

// Drops everything; for private cores (replay verifier, background reload).
class NullLogSink final : public LogSink {
public:
    void error(std::string_view) override {}
    void info(std::string_view) override {}
};

// Keeps every line; for tests.
class MemoryLogSink final : public LogSink {
public:
    void error(std::string_view message) override { errors.emplace_back(message); }
    void info(std::string_view message) override { infos.emplace_back(message); }
    std::vector<std::string> errors;
    std::vector<std::string> infos;
};

// Wall clock and monotonic clock. Read only outside ticks.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t unix_seconds() const = 0;
    virtual int64_t unix_ms() const = 0;
    virtual int64_t monotonic_ms() const = 0;
};

// A clock that tests move by hand.
class FakeClock final : public Clock {
public:
    int64_t unix_seconds() const override { return unix_ms_ / 1000; }
    int64_t unix_ms() const override { return unix_ms_; }
    int64_t monotonic_ms() const override { return mono_ms_; }
    void set_unix_ms(int64_t ms) { unix_ms_ = ms; }
    void set_monotonic_ms(int64_t ms) { mono_ms_ = ms; }
    void advance_ms(int64_t ms) { unix_ms_ += ms; mono_ms_ += ms; }

private:
    int64_t unix_ms_ = 1'767'225'600'000;  // 2026-01-01
    int64_t mono_ms_ = 0;
};

// Looks up the translation of a catalogue key; identity when none is given.
using Translator = std::function<std::string(std::string_view key)>;

}  // namespace qv::sim
