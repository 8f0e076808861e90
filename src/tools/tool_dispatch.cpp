/*
 * Carries out the chosen mode and turns its outcome into an exit status. Modes that check things
 * end with the failure count of the shared context, which the operations and the checks here
 * raise; modes that render, capture or report return 0 once their work has run. A mode tests the
 * operations it needs before calling the first, except the two self-tests, which count a missing
 * one as a failed check and carry on.
 */
#include "tools/tool_dispatch.h"

#include "tools/balance_run.h"
#include "tools/check_harness.h"
#include "tools/offline_vergleich.h"
#include "tools/tool_text.h"

namespace qv::tools {

namespace {

// Any number of failures gives 1: the count itself would not do, as POSIX keeps the low eight bits
// of a status and 256 failures would read as 0.
int result(const ToolContext& c) { return c.fails > 0 ? 1 : 0; }

int not_built(ToolMode mode, ToolContext& c) {
    c.err << "quorvanth: " << tool_mode_flag(mode) << " is not built yet.\n";
    return 1;
}

// Runs a check, or counts it as failed when it is not built.
void check(const ToolOps::Op& op, const char* what, ToolContext& c) {
    // An empty std::function throws when called, so it is tested first.
    if (op) {
        op(c);
        return;
    }
    c.err << "quorvanth: the " << what << " is not built yet.\n";
    ++c.fails;
}

std::filesystem::path folder_arg(const ToolArgs& args, std::string_view flag, const ToolContext& c) {
    const auto v = args.value(flag);
    // The value may be the next flag: "--trailer --breite 1280" yields "--breite", which is taken
    // for no folder, so the user folder is used.
    if (v && !v->starts_with("--")) return *v;
    return c.user_dir;
}

std::string path_arg(const ToolArgs& args, std::string_view flag, const char* fallback, const ToolContext& c) {
    const auto v = args.value(flag);
    if (v && !v->starts_with("--")) return *v;
    return (c.user_dir / fallback).string();
}

}  // namespace

void check_keine_eingabe_im_takt(ToolContext& c) {
    const int64_t n = c.sim.core().eingaben_im_takt;
    _check(c, strf("Replay: keine Eingabe mitten im Takt (%lld)", static_cast<long long>(n)), n == 0);
}

int run_tool_mode(ToolMode mode, const ToolArgs& args, ToolContext& c) {
    const ToolOps& ops = c.ops;
    switch (mode) {
        case ToolMode::Offlinevergleich:
            OfflineVergleich(c.sim, c.out).run();
            return 0;
        case ToolMode::Balance:
            BalanceRun(c.sim, c.out, c.package_root, c.protected_files).run(args);
            return 0;
        case ToolMode::AssetSelftest: {
            const auto flag = [](bool on) { return on ? "true" : "false"; };
            c.out << "=== Asset-Selbsttest ===\n";
            c.out << strf("  [build] steam=%s web3=%s mobile=%s", flag(ops.steam), flag(ops.web3), flag(ops.mobile))
                  << "\n";
            // Both checks run even if the first one fails; the total is printed after them.
            check(ops.check_spell_vfx, "spell-effect asset check", c);
            check(ops.check_pixelfx, "pixel-effect asset check", c);
            c.out << strf("SELFTEST failures=%d", c.fails) << "\n";
            return result(c);
        }
        case ToolMode::Selftest:
            check(ops.run_selftest, "self-check suite", c);
            // Comes after the suite, so that the counter covers what happened while it ran.
            check_keine_eingabe_im_takt(c);
            c.out << strf("SELFTEST failures=%d", c.fails) << "\n";
            return result(c);
        case ToolMode::Mem:
            // Tested together up front, so no view is built for a mode that could not finish.
            if (!ops.report_memory || !ops.build_view || !ops.wait) return not_built(mode, c);
            ops.build_view();
            ops.wait(6.0);
            ops.report_memory(c);
            return 0;
        case ToolMode::Griptest:
            if (!ops.sammle_klanzeilen || !ops.run_grip_test || !ops.build_view || !ops.wait)
                return not_built(mode, c);
            ops.build_view();
            // One frame passes before the text lines are gathered from the new view.
            ops.wait(0.0);
            ops.sammle_klanzeilen(c);
            ops.run_grip_test(c);
            check_keine_eingabe_im_takt(c);
            return result(c);
        case ToolMode::Trailer:
            if (!ops.render_trailer) return not_built(mode, c);
            ops.render_trailer(c, folder_arg(args, "--trailer", c));
            return 0;
        case ToolMode::AbilityVideo:
            if (!ops.render_ability_video) return not_built(mode, c);
            ops.render_ability_video(c, folder_arg(args, "--ability-video", c));
            return 0;
        case ToolMode::SpielgefuehlVideo:
            if (!ops.render_spielgefuehl_video) return not_built(mode, c);
            ops.render_spielgefuehl_video(c);
            return 0;
        case ToolMode::Kapsel:
            if (!ops.render_capsules) return not_built(mode, c);
            ops.render_capsules(c, folder_arg(args, "--kapsel", c));
            return 0;
        case ToolMode::Vfxsheet:
            if (!ops.build_vfx_sheet || !ops.capture) return not_built(mode, c);
            ops.build_vfx_sheet(c);
            ops.capture(path_arg(args, "--vfxsheet", "vfx.png", c));
            return 0;
        case ToolMode::Monsheet:
            if (!ops.build_mon_sheet || !ops.capture) return not_built(mode, c);
            ops.build_mon_sheet(c);
            ops.capture(path_arg(args, "--monsheet", "mon.png", c));
            return 0;
        case ToolMode::Normal:
            return 0;
    }
    // Reached only by a value that is none of the enumerators, since each case returns.
    return not_built(mode, c);
}

}  // namespace qv::tools
