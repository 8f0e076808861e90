// The command table: every command a replay can re-apply, by name, with the
// core member it calls. Each row's argument codes are deduced from the
// member's parameters (CommandArgs), so a row cannot disagree with its
// member, and the table's length is the one count of commands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "sim/sim_core.h"

namespace qv::sim {

// The argument code of a parameter type and how a normalised argument of
// that code is read back. A parameter type without a code does not compile.
template <class T>
struct ArgKind;

template <>
struct ArgKind<std::string> {
    static constexpr ArgCode code = ArgCode::Text;
    static const std::string& read(const StateJson& v) { return v.get_ref<const std::string&>(); }
};

template <>
struct ArgKind<int64_t> {
    static constexpr ArgCode code = ArgCode::Whole;
    static int64_t read(const StateJson& v) { return v.get<int64_t>(); }
};

template <>
struct ArgKind<bool> {
    static constexpr ArgCode code = ArgCode::Flag;
    static bool read(const StateJson& v) { return v.get<bool>(); }
};

template <>
struct ArgKind<std::vector<int64_t>> {
    static constexpr ArgCode code = ArgCode::WholeList;
    static std::vector<int64_t> read(const StateJson& v) {
        std::vector<int64_t> out;
        out.reserve(v.size());
        for (const auto& e : v) out.push_back(e.get<int64_t>());
        return out;
    }
};

template <>
struct ArgKind<StateJson> {
    static constexpr ArgCode code = ArgCode::Record;
    static const StateJson& read(const StateJson& v) { return v; }
};

template <class T>
using ArgKindOf = ArgKind<std::remove_cvref_t<T>>;

// The parameters of a member function (const or not) and their codes.
template <class M>
struct CommandArgs;

template <class R, class C, class... P>
struct CommandArgs<R (C::*)(P...)> {
    using Params = std::tuple<P...>;
    static constexpr std::size_t count = sizeof...(P);
    template <std::size_t I>
    static constexpr ArgCode code() {
        return ArgKindOf<std::tuple_element_t<I, Params>>::code;
    }
};

template <class R, class C, class... P>
struct CommandArgs<R (C::*)(P...) const> : CommandArgs<R (C::*)(P...)> {};

// Calls the member with the normalised arguments read by their codes.
template <auto Member>
StateJson apply_member(SimCore& core, const StateJson& args) {
    using A = CommandArgs<decltype(Member)>;
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> StateJson {
        return StateJson((core.*Member)(ArgKindOf<std::tuple_element_t<I, typename A::Params>>::read(args[I])...));
    }(std::make_index_sequence<A::count>{});
}

// One table row: the command's name and the member it calls.
template <auto Member>
constexpr CommandSignature command_row(std::string_view name) {
    using A = CommandArgs<decltype(Member)>;
    static_assert(A::count <= std::tuple_size_v<decltype(CommandSignature::codes)>, "too many arguments for a row");
    CommandSignature s;
    s.name = name;
    s.count = static_cast<uint8_t>(A::count);
    [&]<std::size_t... I>(std::index_sequence<I...>) { ((s.codes[I] = A::template code<I>()), ...); }(
        std::make_index_sequence<A::count>{});
    s.apply = &apply_member<Member>;
    return s;
}

// clang-format off
inline constexpr auto COMMAND_TABLE = std::to_array<CommandSignature>({
    command_row<&SimCore::buy_fighter_upgrade>("buy_fighter_upgrade"),
    command_row<&SimCore::buy_equipment>("buy_equipment"),
    command_row<&SimCore::upgrade_dojo>("upgrade_dojo"),
    command_row<&SimCore::raise_mastery>("raise_mastery"),
    command_row<&SimCore::raise_element>("raise_element"),
    command_row<&SimCore::reset_elements>("reset_elements"),
    command_row<&SimCore::unlock_hero>("unlock_hero"),
    command_row<&SimCore::recruit_next_hero>("recruit_next_hero"),
    command_row<&SimCore::set_skill_slot>("set_skill_slot"),
    command_row<&SimCore::choose_starter>("choose_starter"),
    command_row<&SimCore::swap_party_member>("swap_party_member"),
    command_row<&SimCore::save_equipment_set>("save_equipment_set"),
    command_row<&SimCore::clear_equipment_set>("clear_equipment_set"),
    command_row<&SimCore::apply_equipment_set>("apply_equipment_set"),
    command_row<&SimCore::save_formation>("save_formation"),
    command_row<&SimCore::clear_formation>("clear_formation"),
    command_row<&SimCore::apply_formation>("apply_formation"),
    command_row<&SimCore::travel_to>("travel_to"),
    command_row<&SimCore::claim_chapter_reward>("claim_chapter_reward"),
    command_row<&SimCore::set_boss_hold>("set_boss_hold"),
    command_row<&SimCore::challenge_boss>("challenge_boss"),
    command_row<&SimCore::use_heal_wave>("use_heal_wave"),
    command_row<&SimCore::use_heal_focus>("use_heal_focus"),
    command_row<&SimCore::revive_hero>("revive_hero"),
    command_row<&SimCore::buy_auto_revives>("buy_auto_revives"),
    command_row<&SimCore::release_power>("release_power"),
    command_row<&SimCore::release_all_power>("release_all_power"),
    command_row<&SimCore::take_card>("take_card"),
    command_row<&SimCore::train_hero>("train_hero"),
    command_row<&SimCore::mark_loot_seen>("mark_loot_seen"),
    command_row<&SimCore::schmiede_loot>("forge_loot"),
    command_row<&SimCore::reforge_loot>("reforge_loot"),
    command_row<&SimCore::kaufe_stein>("buy_gem"),
    command_row<&SimCore::setze_stein>("insert_gem"),
    command_row<&SimCore::zerlege_loot>("salvage_loot"),
    command_row<&SimCore::bind_market_item>("bind_market_item"),
    command_row<&SimCore::einlagern>("store_loot"),
    command_row<&SimCore::alle_einlagern>("store_all_loot"),
    command_row<&SimCore::auslagern>("take_from_stash"),
    command_row<&SimCore::alle_auslagern>("take_all_from_stash"),
    command_row<&SimCore::verkaufe_lager>("sell_from_stash"),
    command_row<&SimCore::zerlege_lager>("salvage_from_stash"),
    command_row<&SimCore::wandle_loot>("convert_loot"),
    command_row<&SimCore::graviere_loot>("engrave_loot"),
    command_row<&SimCore::schreibe_inschrift>("inscribe_loot"),
    command_row<&SimCore::synthetisiere_loot>("synthesize_loot"),
    command_row<&SimCore::synthetisiere_alle>("synthesize_all_loot"),
    command_row<&SimCore::lege_loot_an>("equip_loot"),
    command_row<&SimCore::lege_loot_ab>("unequip_loot"),
    command_row<&SimCore::set_loot_locked>("set_loot_locked"),
    command_row<&SimCore::verkaufe_loot>("sell_loot"),
    command_row<&SimCore::verkaufe_viele>("sell_loot_many"),
    command_row<&SimCore::kaufe_zurueck>("buy_back_loot"),
    command_row<&SimCore::set_focus>("set_focus"),
    command_row<&SimCore::set_paused>("set_paused"),
});
// clang-format on

// The row of a command name; nullptr for none. Usable at compile time.
constexpr const CommandSignature* command_row_named(std::string_view name) {
    for (const CommandSignature& row : COMMAND_TABLE) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

constexpr bool command_names_unique() {
    for (std::size_t i = 0; i < COMMAND_TABLE.size(); ++i) {
        for (std::size_t j = i + 1; j < COMMAND_TABLE.size(); ++j) {
            if (COMMAND_TABLE[i].name == COMMAND_TABLE[j].name) return false;
        }
    }
    return true;
}
static_assert(command_names_unique(), "two rows of the command table share a name");

// True when a caller's member (a facade command) takes the same argument
// kinds, in the same order, as the row of that name; a trailing
// std::string* (a refusal reason out-parameter) is not an argument.
template <auto Caller>
constexpr bool caller_matches_row(std::string_view name) {
    const CommandSignature* row = command_row_named(name);
    if (row == nullptr) return false;
    using A = CommandArgs<decltype(Caller)>;
    constexpr std::size_t n = [] {
        if constexpr (A::count > 0) {
            using Last = std::tuple_element_t<A::count - 1, typename A::Params>;
            if constexpr (std::is_same_v<Last, std::string*>) return A::count - 1;
        }
        return A::count;
    }();
    if (row->count != n) return false;
    bool same = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((same = same && A::template code<I>() == row->codes[I]), ...);
    }(std::make_index_sequence<n>{});
    return same;
}

}  // namespace qv::sim
