// The command layer: the table of commands with their argument codes, the
// argument normaliser, and apply_input, the one way in which the outside
// changes a game.
#include <cmath>
#include <initializer_list>

#include "sim/json_limits.h"
#include "sim/sim_core.h"

namespace qv::sim {

namespace {

using ApplyFn = StateJson (*)(SimCore&, const StateJson&);
using enum ArgCode;

constexpr CommandSignature cmd(std::string_view name, std::initializer_list<ArgCode> codes, ApplyFn fn) {
    CommandSignature s;
    s.name = name;
    s.apply = fn;
    for (ArgCode c : codes) s.codes[s.count++] = c;
    return s;
}

// Readers of normalised arguments; the normaliser guarantees the kinds.
const std::string& S(const StateJson& a, std::size_t i) { return a[i].get_ref<const std::string&>(); }
int64_t I(const StateJson& a, std::size_t i) { return a[i].get<int64_t>(); }
bool B(const StateJson& a, std::size_t i) { return a[i].get<bool>(); }
const StateJson& D(const StateJson& a, std::size_t i) { return a[i]; }
std::vector<int64_t> IA(const StateJson& a, std::size_t i) {
    std::vector<int64_t> out;
    out.reserve(a[i].size());
    for (const auto& v : a[i]) out.push_back(v.get<int64_t>());
    return out;
}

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

// clang-format off
const std::array<CommandSignature, 55> SimCore::INPUT_SIGNATURES = {
    cmd("buy_fighter_upgrade", {Text, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.buy_fighter_upgrade(S(a, 0), S(a, 1)); }),
    cmd("buy_equipment", {Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.buy_equipment(S(a, 0)); }),
    cmd("upgrade_dojo", {Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.upgrade_dojo(S(a, 0)); }),
    cmd("raise_mastery", {Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.raise_mastery(S(a, 0)); }),
    cmd("raise_element", {Text, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.raise_element(S(a, 0), S(a, 1)); }),
    cmd("reset_elements", {Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.reset_elements(S(a, 0)); }),
    cmd("unlock_hero", {Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.unlock_hero(S(a, 0)); }),
    cmd("recruit_next_hero", {}, [](SimCore& c, const StateJson&) -> StateJson { return c.recruit_next_hero(); }),
    cmd("set_skill_slot", {Text, Whole, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.set_skill_slot(S(a, 0), I(a, 1), S(a, 2)); }),
    cmd("choose_starter", {Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.choose_starter(S(a, 0)); }),
    cmd("swap_party_member", {Whole, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.swap_party_member(I(a, 0), S(a, 1)); }),
    cmd("save_equipment_set", {Text, Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.save_equipment_set(S(a, 0), I(a, 1)); }),
    cmd("clear_equipment_set", {Text, Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.clear_equipment_set(S(a, 0), I(a, 1)); }),
    cmd("apply_equipment_set", {Text, Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.apply_equipment_set(S(a, 0), I(a, 1)); }),
    cmd("save_formation", {Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.save_formation(I(a, 0)); }),
    cmd("clear_formation", {Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.clear_formation(I(a, 0)); }),
    cmd("apply_formation", {Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.apply_formation(I(a, 0)); }),
    cmd("travel_to", {Whole, Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.travel_to(I(a, 0), I(a, 1)); }),
    cmd("claim_chapter_reward", {Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.claim_chapter_reward(I(a, 0)); }),
    cmd("set_boss_hold", {Flag}, [](SimCore& c, const StateJson& a) -> StateJson { return c.set_boss_hold(B(a, 0)); }),
    cmd("challenge_boss", {}, [](SimCore& c, const StateJson&) -> StateJson { return c.challenge_boss(); }),
    cmd("use_heal_wave", {}, [](SimCore& c, const StateJson&) -> StateJson { return c.use_heal_wave(); }),
    cmd("use_heal_focus", {}, [](SimCore& c, const StateJson&) -> StateJson { return c.use_heal_focus(); }),
    cmd("revive_hero", {Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.revive_hero(I(a, 0)); }),
    cmd("buy_auto_revives", {Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.buy_auto_revives(I(a, 0)); }),
    cmd("release_power", {Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.release_power(I(a, 0)); }),
    cmd("release_all_power", {}, [](SimCore& c, const StateJson&) -> StateJson { return c.release_all_power(); }),
    cmd("take_card", {Whole, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.take_card(I(a, 0), S(a, 1)); }),
    cmd("train_hero", {Text, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.train_hero(S(a, 0), S(a, 1)); }),
    cmd("mark_loot_seen", {}, [](SimCore& c, const StateJson&) -> StateJson { return c.mark_loot_seen(); }),
    cmd("forge_loot", {Whole, Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.schmiede_loot(I(a, 0), I(a, 1)); }),
    cmd("reforge_loot", {Whole, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.reforge_loot(I(a, 0), S(a, 1)); }),
    cmd("buy_gem", {Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.kaufe_stein(S(a, 0)); }),
    cmd("insert_gem", {Whole, Text, Whole, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.setze_stein(I(a, 0), S(a, 1), I(a, 2), S(a, 3)); }),
    cmd("salvage_loot", {Whole, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.zerlege_loot(I(a, 0), S(a, 1)); }),
    cmd("bind_market_item", {Text, Record}, [](SimCore& c, const StateJson& a) -> StateJson { return c.bind_market_item(S(a, 0), D(a, 1)); }),
    cmd("store_loot", {Whole, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.einlagern(I(a, 0), S(a, 1)); }),
    cmd("store_all_loot", {}, [](SimCore& c, const StateJson&) -> StateJson { return c.alle_einlagern(); }),
    cmd("take_from_stash", {Whole, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.auslagern(I(a, 0), S(a, 1)); }),
    cmd("take_all_from_stash", {}, [](SimCore& c, const StateJson&) -> StateJson { return c.alle_auslagern(); }),
    cmd("sell_from_stash", {Whole, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.verkaufe_lager(I(a, 0), S(a, 1)); }),
    cmd("salvage_from_stash", {Whole, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.zerlege_lager(I(a, 0), S(a, 1)); }),
    cmd("convert_loot", {Whole, Text, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.wandle_loot(I(a, 0), S(a, 1), S(a, 2)); }),
    cmd("engrave_loot", {Whole, Text, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.graviere_loot(I(a, 0), S(a, 1), S(a, 2)); }),
    cmd("inscribe_loot", {Whole, Text, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.schreibe_inschrift(I(a, 0), S(a, 1), S(a, 2)); }),
    cmd("synthesize_loot", {WholeList, Text, Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.synthetisiere_loot(IA(a, 0), S(a, 1), I(a, 2)); }),
    cmd("synthesize_all_loot", {Text, Whole, Flag}, [](SimCore& c, const StateJson& a) -> StateJson { return c.synthetisiere_alle(S(a, 0), I(a, 1), B(a, 2)); }),
    cmd("equip_loot", {Whole, Text}, [](SimCore& c, const StateJson& a) -> StateJson { return c.lege_loot_an(I(a, 0), S(a, 1)); }),
    cmd("unequip_loot", {Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.lege_loot_ab(I(a, 0)); }),
    cmd("set_loot_locked", {Whole, Flag}, [](SimCore& c, const StateJson& a) -> StateJson { return c.set_loot_locked(I(a, 0), B(a, 1)); }),
    cmd("sell_loot", {Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.verkaufe_loot(I(a, 0)); }),
    cmd("sell_loot_many", {WholeList}, [](SimCore& c, const StateJson& a) -> StateJson { return c.verkaufe_viele(IA(a, 0)); }),
    cmd("buy_back_loot", {Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.kaufe_zurueck(I(a, 0)); }),
    cmd("set_focus", {Whole}, [](SimCore& c, const StateJson& a) -> StateJson { return c.set_focus(I(a, 0)); }),
    cmd("set_paused", {Flag}, [](SimCore& c, const StateJson& a) -> StateJson { return c.set_paused(B(a, 0)); }),
};
// clang-format on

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
