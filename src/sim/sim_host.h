// What a simulation core and its facade are given from outside: the packaged
// data, the log, the clock, the translation callback, and the save loader.
#pragma once

#include <string>
#include <string_view>

#include "sim/host.h"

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
