// Neutral form of the achievement check: nothing is earned until the
// achievement rules replace this file.
#include "sim/sim_core.h"

namespace qv::sim {

void SimCore::_check_achievements() {}

}  // namespace qv::sim
