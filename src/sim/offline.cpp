// Offline progress: the time away (closed game or standby) becomes simulated
// time, run through ordinary ticks in slices bounded by a millisecond budget,
// and summed up in an offline report at the end. With a given span and step
// caps the same catch-up re-runs exactly, without any clock (replay path).
#include <algorithm>
#include <set>

#include "sim/balance_paths.h"
#include "sim/capped.h"
#include "sim/json_read.h"
#include "sim/sim_core.h"

namespace qv::sim {
namespace {

// Catch-up is on unless the balance data turns it off.
bool offline_enabled(const DataTables& d) { return jr::flag_or(jr::object_or_empty(d.balance(), "offline"), "enabled", true); }

// Compared with the capped time away, before efficiency scales it.
constexpr double MIN_COUNTED_SECONDS = 60.0;

}  // namespace

// Returns the report only when the whole catch-up finishes within this call. An empty object means
// either that none started or that time is still owed; offline_rest() tells the two apart, and
// offline_weiter() runs the rest.
StateJson SimCore::apply_offline_progress(int64_t budget_ms, double replay_span, int64_t step_cap) {
    if (starter_selection_pending) return StateJson::object();
    const bool from_replay = replay_span >= 0.0;  // NaN counts as no span
    if (!offline_enabled(d) || (!from_replay && _last_saved_unix == 0)) return StateJson::object();
    // A clock that was set back since the last save gives 0 seconds, not a negative span.
    const double away = from_replay
                            ? replay_span
                            : static_cast<double>(std::max<int64_t>(0, env_.clock.unix_seconds() - _last_saved_unix));
    // 10 hours away under an 8 hour limit count as 28800 seconds; an efficiency of 0.5 then leaves
    // 14400 seconds to simulate.
    const double counted = std::min(away, std::max(0.0, d.b(bal::OFFLINE_MAX_HOURS)) * 3600.0);
    // Written as a negated comparison so that a NaN ends here too.
    if (!(counted >= MIN_COUNTED_SECONDS)) return StateJson::object();
    const double efficiency = std::max(0.0, d.b(bal::OFFLINE_EFFICIENCY));
    if (!(counted * efficiency > 0.0)) return StateJson::object();

    // The host receives its checkpoint before the wave is spawned and before any catch-up field
    // changes, so it holds the state the catch-up starts from.
    if (!from_replay && host_ != nullptr) host_->catch_up_begins(*this, checkpoint(), away);
    offline_from_replay_ = from_replay;
    if (foes.empty()) _spawn_wave();

    // Start values for the report. They are kept in members because the catch-up may run over many
    // calls.
    _offline_before = StateJson::object();
    _offline_before["gold"] = gold;
    _offline_before["kills"] = kills;
    _offline_before["honor"] = honor;
    _offline_before["earned"] = earned;
    _offline_before["unseen"] = unseen_loot();
    _offline_loot.clear();
    _offline_lager = 0;
    _offline_gems = 0;
    _offline_rest = _offline_gesamt = counted * efficiency;
    // One step length everywhere: without a coarser catch-up step the
    // catch-up steps as the live game does (the clamped rate), never by a
    // raw 1 / "tick/hz".
    const double catchup_dt = d.b(bal::OFFLINE_CATCHUP_DT);
    _offline_dt = catchup_dt > 0.0 ? catchup_dt : tick_dt();
    _offline_away = away;
    _offline_capped = counted;
    _offline_gold_delta = _offline_kills_delta = _offline_honor_delta = 0;

    offline_weiter(budget_ms, step_cap);
    if (_offline_rest > 0.0) return StateJson::object();
    return last_report_;
}

// True means nothing is owed any more, which includes the case that no catch-up was running.
bool SimCore::offline_weiter(int64_t budget_ms, int64_t step_cap) {
    if (!(_offline_rest > 0.0)) return true;
    // Without a budget the clock is never read, which keeps a replay independent of real time.
    const int64_t started = budget_ms > 0 ? env_.clock.monotonic_ms() : 0;
    int64_t steps = 0;
    // Taken anew for each slice, so gold, kills or honor that change between two slices stay out
    // of the report.
    const int64_t gold0 = gold;
    const int64_t kills0 = kills;
    const int64_t honor0 = honor;

    d.set_catchup_cache(true);
    _holt_nach = true;
    _attempt_seconds = -1.0;
    // At least one step runs whatever the limits say, so repeated calls reach the end. A budget of
    // 0 or less and a negative step cap each mean no limit.
    do {
        tick(_offline_dt);
        _offline_rest -= _offline_dt;
        ++steps;
        if (budget_ms > 0 && env_.clock.monotonic_ms() - started >= budget_ms) break;
        if (step_cap >= 0 && steps >= step_cap) break;
    } while (_offline_rest > 0.0);
    d.set_catchup_cache(false);

    // The host learns how many steps fitted into this slice; passed back as step_cap, that number
    // ends a slice at the same step without a clock.
    if (!offline_from_replay_ && host_ != nullptr) host_->catch_up_steps(*this, steps);
    _tick_danger(0.0);
    add_capped(_offline_gold_delta, gold - gold0);
    add_capped(_offline_kills_delta, kills - kills0);
    add_capped(_offline_honor_delta, honor - honor0);
    _holt_nach = false;

    if (_offline_rest > 0.0) return false;
    // The last step usually overshoots: 1 second left with a step of 0.4 ends near -0.2 after
    // three steps.
    _offline_rest = 0.0;
    _offline_abschluss();
    return true;
}

void SimCore::_offline_abschluss() {
    StateJson report = StateJson::object();
    report["seconds_away"] = checked_trunc(_offline_away, COMMAND_INT_BOUND).value_or(0);
    report["seconds_counted"] = checked_trunc(_offline_capped, COMMAND_INT_BOUND).value_or(0);
    report["gold"] = std::max<int64_t>(0, _offline_gold_delta);
    report["kills"] = _offline_kills_delta;
    report["honor"] = _offline_honor_delta;

    std::set<std::string> before_earned;
    if (auto it = _offline_before.find("earned"); it != _offline_before.end() && it->is_array()) {
        for (const auto& id : *it) {
            if (id.is_string()) before_earned.insert(id.get<std::string>());
        }
    }
    StateJson new_ids = StateJson::array();
    for (const std::string& id : earned) {
        if (before_earned.count(id) == 0) new_ids.push_back(id);
    }
    report["achievements"] = std::move(new_ids);

    // The same piece is the same uid: a drop sold and another one kept do not mix.
    int64_t kept = 0;
    int64_t best_grade = -1;
    for (const LootItem& piece : loot) {
        // Counts only pieces that are still in the inventory, still unseen and recorded as drops
        // of this catch-up. If none is left, the grade stays -1.
        if (piece.seen) continue;
        const bool dropped = std::any_of(_offline_loot.begin(), _offline_loot.end(),
                                         [&](const LootItem& p) { return p.uid == piece.uid; });
        if (!dropped) continue;
        ++kept;
        best_grade = std::max(best_grade, piece.grad);
    }
    _offline_loot.clear();
    report["loot_kept"] = kept;
    report["loot_grade"] = best_grade;
    report["loot_stashed"] = _offline_lager;
    _offline_lager = 0;
    report["gems"] = _offline_gems;
    if (_offline_gems > 0) note("Boss dropped %s gems", StateJson::array({std::to_string(_offline_gems)}));
    _offline_gems = 0;
    report["unseen_loot"] = unseen_loot();

    _emit_loot_seen_changed(_offline_before.value("unseen", int64_t{0}));
    // Stored before the host and the listeners are told, because apply_offline_progress() returns
    // this member.
    last_report_ = report;
    if (host_ != nullptr && !muted()) host_->offline_report(*this, report);
    sig().offline_progress_ready.emit(report);
}

double SimCore::offline_rest() const { return _offline_rest > 0.0 ? _offline_rest : 0.0; }

double SimCore::offline_anteil() const {
    // No total or no remainder counts as complete, which also keeps the division below from a zero
    // total.
    if (!(_offline_gesamt > 0.0) || !(_offline_rest > 0.0)) return 1.0;
    return std::clamp(1.0 - _offline_rest / _offline_gesamt, 0.0, 1.0);
}

}  // namespace qv::sim
