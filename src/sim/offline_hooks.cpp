// The offline catch-up in neutral form until the offline rules replace this
// file: nothing is ever owed, so no catch-up starts.
#include "sim/sim_core.h"

namespace qv::sim {

StateJson SimCore::apply_offline_progress(int64_t /*budget_ms*/, double /*replay_span*/, int64_t /*step_cap*/) {
    return StateJson::object();
}

// Drops whatever remainder a tool may have set: there is no catch-up to run it.
bool SimCore::offline_weiter(int64_t /*budget_ms*/, int64_t /*step_cap*/) {
    _offline_rest = 0.0;
    _holt_nach = false;
    return true;
}

double SimCore::offline_rest() const { return _offline_rest > 0.0 ? _offline_rest : 0.0; }

double SimCore::offline_anteil() const { return 1.0; }

}  // namespace qv::sim
