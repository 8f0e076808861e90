// The live window self-check ("--griptest"): the resize grip in the window's
// bottom-right corner, then the live checks of the running game in a fixed
// order, one of them the window-position check with the second half of the
// live chain. The window comes through GripWindow (the program gives the real
// one, tests a stand-in), the frames through a FrameSource, so the runner
// itself needs no toolkit. A live check whose family is not built prints its
// skip line: no check, no count.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "tools/frame_wait.h"
#include "tools/tool_dispatch.h"

namespace qv::tools {

struct GripSize {
    int w = 0;
    int h = 0;
    friend bool operator==(const GripSize&, const GripSize&) = default;
};

struct GripPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const GripPoint&, const GripPoint&) = default;
};

struct GripRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The smallest window, as the window service holds it.
inline constexpr GripSize GRIP_MIN_SIZE{420, 130};

// What the runner drives and reads of the program's window.
class GripWindow {
public:
    virtual ~GripWindow() = default;
    // Looks for the first resize grip in the window tree, in tree order.
    virtual bool find_grip() = 0;
    // The grip and every parent of it are shown.
    virtual bool grip_visible() const = 0;
    // A mouse at the grip reaches the grip and goes no further.
    virtual bool grip_stops_mouse() const = 0;
    // The window's size in pixels, as the platform has it now.
    virtual GripSize window_size() const = 0;
    // One drag on the grip: a left press on it, six motions of offset / 6
    // each by global position, a left release.
    virtual void _send_drag(int dx, int dy) = 0;
    // The work area of the screen that holds the window.
    virtual GripRect usable_rect() const = 0;
    // The window service's placement of a stored position.
    virtual GripPoint clamp_to_screen(GripSize size, GripPoint position) const = 0;
};

// One row of a live chain: a check that runs to its end (it may wait for
// frames), or a pending one that prints its skip line.
struct LiveRow {
    const char* check;    // the check's name
    const char* topic;    // pending: the skip line's topic
    const char* missing;  // pending: what is not built yet
    std::function<WaitingCheck()> run = {};
};

// The state of one live run; it outlives every check it starts.
struct GripRun {
    ToolContext& c;
    GripWindow& window;
    FrameSource& frames;
    // The checks the runner waited for; kept until the run ends, since the
    // runner goes on from inside a finished check's last step.
    std::list<WaitingCheck> finished = {};
};

// The fifteen live checks of the runner and the seventeen of the window
// chain, in their order.
std::vector<LiveRow> grip_rows(GripRun& run);
std::vector<LiveRow> window_chain_rows(GripRun& run);

// Runs the rows in order, each to its end before the next starts.
WaitingCheck run_rows(GripRun& run, std::vector<LiveRow> rows);

// The grip checks, then the live checks (returns when all have ended).
WaitingCheck _run_grip_test(GripRun& run);

// The window-position checks, then the second half of the chain and its banner.
WaitingCheck _check_fenster_bleibt_sichtbar(GripRun& run);

// The whole mode after the view is built: one frame, the clan-text harvest,
// the runner, the replay check. The exit status is the context's failure
// count (1 when any check failed) once the returned check is done.
WaitingCheck run_griptest_mode(GripRun& run, std::function<WaitingCheck()> harvest);

// "=== ANFASSER GRÜN ===" with no failure so far, else "=== <n> FEHLER ===".
std::string grip_banner(int fails);

}  // namespace qv::tools
