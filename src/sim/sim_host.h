// What a simulation core and its facade are given from outside: the packaged
// data, the log, the clock, the translation callback, and the save loader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "sim/host.h"
#include "sim/signal.h"

namespace qv::sim {

class SimCore;

// Loads the save into a freshly created core at start. The save service
// implements it; without one every start is a new game.
class SaveLoader {
public:
    virtual ~SaveLoader() = default;
    // True when a usable save was restored into the core (the offline catch-up
    // may have begun); false leaves the core to start a new game.
    virtual bool load_into(SimCore& core) = 0;
    // The loader's own signal for a save it wrote; the facade passes it on
    // as its `save_written`. nullptr: the loader writes nothing.
    virtual Signal<>* save_written_signal() { return nullptr; }
};

// What a core tells whoever drives it (the facade): the core declares it and
// knows nothing of the driver. A core made without a host tells nobody. Each
// call passes the core, so a driver that also runs private cores can tell
// its own apart.
class CoreHost {
public:
    virtual ~CoreHost() = default;
    // A new game was set up (after its first spawn and the starter pause).
    virtual void new_game_started(SimCore& core) = 0;
    // Another game was loaded into the core (a save image or a checkpoint).
    virtual void game_loaded(SimCore& core) = 0;
    // An offline catch-up from the clock begins; `checkpoint` is the state
    // it starts from.
    virtual void catch_up_begins(SimCore& core, const nlohmann::json& checkpoint, double seconds_away) = 0;
    // One slice of that catch-up ran `steps` ticks.
    virtual void catch_up_steps(SimCore& core, int64_t steps) = 0;
    // A tick ended outside a catch-up slice and outside another tick.
    virtual void tick_ended(SimCore& core) = 0;
    // A catch-up ended with this report, or the report was cleared (empty
    // record, on a reset).
    virtual void offline_report(SimCore& core, const nlohmann::json& report) = 0;
};

// The injected pieces every core needs. The referenced objects must outlive
// every core and facade made with them.
struct SimEnv {
    const DataSource& data;
    LogSink& log;
    const Clock& clock;
    Translator translate = {};

    // The translation of a catalogue key; the key itself without a translator.
    std::string tr(std::string_view key) const {
        return translate ? translate(key) : std::string(key);
    }
};

}  // namespace qv::sim
