// Shared set-up of the benchmarks and the fixture generator: cores over the
// packaged data with a fake clock, and the committed mid-game save.
#pragma once


#include <memory>
#include <optional>
#include <string>

#include "platform/folder_data_source.h"
#include "sim/sim_core.h"

namespace qv::bench {

using sim::SimCore;
using sim::StateJson;

// The Unix time (seconds) the fixture save is stamped with; the catch-up
// benchmark sets the clock this far plus the time away.
inline constexpr int64_t FIXTURE_UNIX_SECONDS = 1'767'225'600;  // 2026-01-01 00:00:00 UTC

// Data, log and clock that every core of one benchmark shares. The clock
// stands at the fixture's stamp.
struct Env {
    Env();
    platform::FolderDataSource data;
    sim::NullLogSink log;
    sim::FakeClock clock;
    sim::SimEnv env;

    // A core without facade over the packaged data.
    std::unique_ptr<SimCore> core() const;
};

// The committed fixture save as text (empty when it cannot be read).
std::string fixture_text();
// The fixture parsed with the save's exact-number reader; nullopt when it
// cannot be read or parsed.
std::optional<StateJson> fixture_image();
// A fresh core with the fixture loaded; nullptr (and a message on stderr)
// when the fixture is missing or refused.
std::unique_ptr<SimCore> loaded_core(const Env& env);

}  // namespace qv::bench
