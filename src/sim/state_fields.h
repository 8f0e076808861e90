// The field lists of the state record that the save writer and the loader
// share (see record_fields.h for the kinds): the plain counters, and the
// private values of the replay checkpoint with the test each must pass for
// an exact continuation. Internal to the save files of the simulation.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "sim/json_read.h"
#include "sim/record_fields.h"
#include "sim/sim_core.h"

namespace qv::sim::state_fields {

using fields::field;

// Counters the full path takes as their whole part (0 when absent or no
// number) and refuses below 0.
inline constexpr auto COUNTERS = std::make_tuple(
    field("waves", &SimState::waves), field("gold_earned", &SimState::gold_earned),
    field("power_attacks", &SimState::power_attacks), field("equipment_bought", &SimState::equipment_bought),
    field("power_released", &SimState::power_released), field("cards_taken", &SimState::cards_taken),
    field("loot_found", &SimState::loot_found), field("loot_worn", &SimState::loot_worn));

// ---- The checkpoint's private part ---------------------------------------------------

// A checkpoint value: present, of its member's kind (a whole number below
// 9e15, a finite real, a text, a flag, a record of finite reals) and passing
// its test.
template <class T>
struct Checked {
    const char* key;
    T SimState::*member;
    bool (*valid)(const StateJson& raw, const T& value);
};

template <class T>
constexpr Checked<T> checked(const char* key, T SimState::*member,
                             bool (*valid)(const StateJson&, const T&) = nullptr) {
    return {key, member, valid};
}

inline bool read_checked(const StateJson& v, int64_t& out) {
    const auto w = jr::whole_9e15(v);
    if (w) out = *w;
    return w.has_value();
}
inline bool read_checked(const StateJson& v, double& out) {
    const auto x = jr::finite_real(v);
    if (x) out = *x;
    return x.has_value();
}
inline bool read_checked(const StateJson& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}
inline bool read_checked(const StateJson& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}
inline bool read_checked(const StateJson& v, std::map<std::string, double>& out) {
    if (!v.is_object()) return false;
    out.clear();
    for (auto it = v.begin(); it != v.end(); ++it) {
        const auto x = jr::finite_real(it.value());
        if (!x) return false;
        out[it.key()] = *x;
    }
    return true;
}

template <class T>
bool read_one(const StateJson& c, SimState& out, const Checked<T>& f) {
    const StateJson& raw = jr::at(c, f.key);
    T& value = out.*(f.member);
    return read_checked(raw, value) && (f.valid == nullptr || f.valid(raw, value));
}

inline bool fraction(double v) { return v >= 0.0 && v < 1.0; }
inline bool not_negative_tick(const StateJson&, const int64_t& v) { return v >= 0; }
template <class T>
bool safe_from_minus_one(const StateJson& raw, const T&) { return jr::within_safe(raw, -1.0); }
template <class T>
bool safe_from_zero(const StateJson& raw, const T&) { return jr::within_safe(raw, 0.0); }
inline bool is_fraction(const StateJson&, const double& v) { return fraction(v); }
inline bool all_fractions(const StateJson&, const std::map<std::string, double>& v) {
    for (const auto& [key, x] : v) {
        if (!fraction(x)) return false;
    }
    return true;
}
inline bool countdown_ok(const StateJson& raw, const int64_t& v) {
    return jr::within_safe(raw, 0.0) && v <= SimCore::ACH_CHECK_TICKS;
}

// Besides these the checkpoint holds "sim_version" (the rules it was made
// by), "rng_state" as exact text and "saved_at".
inline constexpr auto CHECKPOINT = std::make_tuple(
    checked("sim_tick", &SimState::sim_tick, &not_negative_tick),
    checked("attempt_stage", &SimState::_attempt_stage),
    checked("attempt_seconds", &SimState::_attempt_seconds, &safe_from_minus_one<double>),
    checked("focus_slot", &SimState::focus_slot, &safe_from_minus_one<int64_t>),
    checked("gold_rest", &SimState::_gold_rest, &is_fraction),
    checked("xp_rest", &SimState::_xp_rest, &all_fractions),
    checked("paused", &SimState::_paused),
    checked("in_danger", &SimState::_in_danger),
    checked("danger_timer", &SimState::_danger_timer, &safe_from_zero<double>),
    checked("wave_gold", &SimState::_wave_gold, &safe_from_zero<int64_t>),
    checked("last_band", &SimState::_last_band, &safe_from_minus_one<int64_t>),
    checked("achievement_countdown", &SimState::_ach_countdown, &countdown_ok),
    checked("catching_up", &SimState::_holt_nach));

using fields::each;

}  // namespace qv::sim::state_fields
