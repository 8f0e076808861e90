// The program's own sources as the source scans of the self-check read them:
// one table maps each source a check names to the C++ files that hold it.
// Only a run from the source tree has them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::tools {

// The files of a named source under the tree: "core" is every file of
// src/sim, "sim_core" the core's counter function and its name table,
// "fighter" the fighter drawing of the battle view, "audio" the audio
// director (src/audio/audio*), "settings_keys" the settings keys with their
// defaults table; "hud" the HUD files that raise toasts, "roster_window",
// "inventory_window", "map_window", "arena_view" and "main" the interface
// sources of the translation scan. An unknown name has none.
std::vector<std::filesystem::path> source_files(const std::filesystem::path& tree, std::string_view source);

// The text of the named source (its files joined), none when a file is missing.
std::optional<std::string> source_text(const std::filesystem::path& tree, std::string_view source);

// The counters the core's counter function knows: the quoted names of its
// name table (one per case of the index switch), in order. Only names that
// have their case in the switch count.
std::vector<std::string> known_counters(std::string_view core_text);

// The fighter drawing passes the blade tier's colour on to the attack
// effect: the definition of `Fighter::draw_fx` takes a `blade_tier` and its
// body colours with `waffen_farbe(blade_tier)`, and a call of `draw_fx`
// outside it hands a `blade_tier` in. Lines starting with "//" are skipped.
bool weapon_tier_reaches_effect(std::string_view fighter_text);

}  // namespace qv::tools
