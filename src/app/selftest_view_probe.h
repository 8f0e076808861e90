// The self-check's battle view object: a real battle view over the live
// facade, never shown, with its seal and power-drawing handlers and records.
#pragma once

#include <memory>

#include "services/settings.h"
#include "sim/sim_api.h"
#include "tools/battle_view_probe.h"
#include "tools/selftest.h"

namespace qv::app {

std::unique_ptr<tools::BattleViewProbe> make_selftest_view(sim::SimAPI& live, services::Settings& settings);

// The fighter's weapon colour list and its colour per tier, as drawn.
tools::WeaponColours selftest_weapon_colours();

}  // namespace qv::app
