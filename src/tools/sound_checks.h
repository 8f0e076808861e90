// The sound and build checks of the self-check modes: every key of the sound
// bank is played somewhere in the audio director and every played key has a
// sound (a scan of the director's source), the hit and coin cues are
// throttled and sound is on by default, the title theme is a long looping
// track, the two store packages were exported together, and the frame cap
// follows the window's focus.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_dispatch.h"

namespace qv::tools {

// The keys the audio director's source plays: on every line that is not a
// comment line ("//"), the quoted names of lower-case letters and "_" from
// the first "play(" (else the first "_play_music(") to the line's end; a
// literal followed by "+" is a prefix, no key. `spell_call` tells whether the
// source holds the spell sounds' call, play("spell_" + effect_id ...).
struct PlayedKeys {
    std::vector<std::string> keys;
    bool spell_call = false;
};
PlayedKeys scan_played_keys(std::string_view source);

// The sound scan's input: the live bank's keys, the director's source (none:
// missing), the spell effect ids, and whether the spell call is sabotaged.
struct SoundScanInput {
    std::vector<std::string> bank_keys;
    std::optional<std::string> source;
    std::vector<std::string> spell_ids;
    bool sabotage_guard = false;
};
// One check line and the live run's banner (with context.fails); from a
// packaged build (`from_source` false) only the skip line.
void _check_jeder_ton_wird_gespielt(ToolContext& context, const SoundScanInput& input, bool from_source);

// The throttle and the muted default, from the sources under the tree; a
// packaged build (no tree) prints nothing.
void _check_ton_nervt_nicht(ToolContext& context, const std::optional<std::filesystem::path>& tree);

// The title theme assets/audio/theme.ogg under the package root.
void _check_titelmusik(ToolContext& context, const std::filesystem::path& package_root);

// The steam and web3 packages (steam/Quorvanth.zip, web3/Quorvanth.zip) in
// the build folder beside the source tree; none: a packaged build, nothing printed.
inline constexpr std::string_view EXPORT_PACKAGE_NAME = "Quorvanth.zip";
void _check_builds_current(ToolContext& context, const std::optional<std::filesystem::path>& build_folder);
// The export folder of a source tree: "build" in the tree's parent folder.
std::filesystem::path export_folder_of(const std::filesystem::path& tree);

// The window service's frame cap as the focus check drives it.
struct FocusProbe {
    std::function<int()> cap;
    std::function<void()> lose_focus;
    std::function<void()> regain_focus;
    std::function<void(int)> put_back;
};
inline constexpr int FPS_FOREGROUND = 30;
inline constexpr int FPS_BACKGROUND = 20;
void _check_background_fps(ToolContext& context, const FocusProbe& probe);

}  // namespace qv::tools
