// Loading a save image, in neutral form until the save-image rules replace
// this file: every image is refused, so every start is a new game.
#include "sim/sim_core.h"

namespace qv::sim {

bool SimCore::from_save(const StateJson& /*image*/) { return false; }
bool SimCore::restore_checkpoint(const StateJson& /*checkpoint*/) { return false; }

}  // namespace qv::sim
