// The command layer: the table of commands with their argument codes, the
// argument normaliser, and apply_input, the one way in which the outside
// changes a game.
#include <cmath>

#include "sim/command_table.h"
#include "sim/json_limits.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

using enum ArgCode;

// Whole-number arguments: integers, or reals that are finite and whole. Both
// must stay below 9e15 in magnitude, so no rule ever adds to a value near the
// int64 limit.
std::optional<int64_t> normalize_whole(const StateJson& v) {
    constexpr int64_t BOUND = 9'000'000'000'000'000;
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u >= static_cast<uint64_t>(BOUND)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        if (i >= BOUND || i <= -BOUND) return std::nullopt;
        return i;
    }
    if (v.is_number_float()) {
        const double r = v.get<double>();
        if (!std::isfinite(r) || std::trunc(r) != r || !(std::fabs(r) < COMMAND_INT_BOUND)) return std::nullopt;
        return checked_trunc(r, COMMAND_INT_BOUND);
    }
    return std::nullopt;
}

std::optional<StateJson> normalize_one(ArgCode code, const StateJson& v) {
    switch (code) {
        case Text:
            if (v.is_string()) return v;
            return std::nullopt;
        case Whole:
            if (auto w = normalize_whole(v)) return StateJson(*w);
            return std::nullopt;
        case Flag:
            if (v.is_boolean()) return v;
            return std::nullopt;
        case WholeList: {
            if (!v.is_array()) return std::nullopt;
            StateJson out = StateJson::array();
            for (const auto& e : v) {
                auto w = normalize_whole(e);
                if (!w) return std::nullopt;
                out.push_back(*w);
            }
            return out;
        }
        case Record:
            // Records come from outside (a market server's payload): bounded
            // before they are copied into the log.
            if (v.is_object() && json_within_limits(v, MARKET_PAYLOAD_MAX_BYTES, MARKET_PAYLOAD_MAX_DEPTH)) return v;
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

const std::span<const CommandSignature> SimCore::INPUT_SIGNATURES = COMMAND_TABLE;

const CommandSignature* SimCore::find_command(std::string_view name) {
    for (const auto& s : INPUT_SIGNATURES) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

std::optional<StateJson> SimCore::normalize_args(const CommandSignature& sig, const StateJson& args) {
    if (!args.is_array() || args.size() != sig.count) return std::nullopt;
    StateJson out = StateJson::array();
    for (std::size_t i = 0; i < sig.count; ++i) {
        auto v = normalize_one(sig.codes[i], args[i]);
        if (!v) return std::nullopt;
        out.push_back(std::move(*v));
    }
    return out;
}

std::optional<StateJson> SimCore::apply_input(std::string_view name, const StateJson& args) {
    const CommandSignature* sig = find_command(name);
    if (sig == nullptr) return std::nullopt;
    std::optional<StateJson> normalised = normalize_args(*sig, args);
    if (!normalised) return std::nullopt;

    // The operation and the log each get their own copy of the arguments.
    const StateJson op_args = *normalised;
    StateJson result;
    {
        const StatEvent stat_event(_memo.serial);  // any command may touch a stat input
        result = sig->apply(*this, op_args);
    }

    if (_im_takt) eingaben_im_takt += 1;
    input_log.push_back(InputLogEntry{sim_tick, std::string(sig->name), std::move(*normalised)});
    while (input_log.size() > INPUT_LOG_MAX) input_log.pop_front();
    return result;
}

bool SimCore::set_loot_locked(int64_t index, bool locked) {
    if (index < 0 || index >= static_cast<int64_t>(loot.size())) return false;
    loot[static_cast<std::size_t>(index)].locked = locked;
    return true;
}

bool SimCore::set_boss_hold(bool on) {
    boss_halten = on;
    return true;
}

bool SimCore::set_paused(bool paused) {
    _paused = paused;
    return true;
}

}  // namespace qv::sim
