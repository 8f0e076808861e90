// What the self-check needs of a battle view object: its loot-seal and
// power-drawing handlers and what they left. The program hands in a probe
// over a real view; the checks never see the toolkit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sim/records.h"
#include "sim/sim_api.h"

namespace qv::tools {

class BattleViewProbe {
public:
    virtual ~BattleViewProbe() = default;
    // ---- loot seals
    virtual void on_loot_kept(int64_t grade, int64_t foe_slot) = 0;
    virtual void on_offline_loot(const sim::StateJson& report) = 0;
    virtual int seals() const = 0;
    virtual int ancient_seals() const = 0;
    virtual void clear_seals() = 0;
    // ---- power drawings
    virtual int power_max() const = 0;
    virtual double power_time() const = 0;
    virtual void on_power_attack(int64_t hero_slot, const std::string& kind, int64_t total, int64_t targets,
                                 int64_t hits) = 0;
    // Drawn powers, and whether a newest one is held.
    virtual int powers() const = 0;
    virtual bool newest_power() const = 0;
    // One step of the view's simulation handler.
    virtual void step(double seconds) = 0;
    virtual void clear_overlays() = 0;
};

// Makes a view over the live facade (its handlers read the game through it).
using BattleViewFactory = std::function<std::unique_ptr<BattleViewProbe>(sim::SimAPI& live)>;

}  // namespace qv::tools
