// The live window self-check's runner over a stand-in window: the grip
// checks and their sizes, the order of the two live chains with their
// pending rows, the window-position cases, the banners with the run's count,
// the runs without a grip or without a work area, and waiting checks that
// hold the chain until they end.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tools/check_harness.h"
#include "tools/griptest_runner.h"
#include "tools_support.h"

using namespace qv;
using namespace qv::tools;
using tools_test::lines_of;
using tools_test::lines_with;

namespace {

// A window on one work area that resizes as the window service does: at
// least the smallest size, cut to the room right of and below its corner.
struct FakeWindow final : GripWindow {
    // When false, find_grip fails and the runner reports that one failure without dragging.
    bool has_grip = true;
    // When false, a drag with a positive part is recorded but changes nothing, while a pure shrink
    // still goes through.
    bool can_grow = true;
    GripRect work{0, 0, 800, 600};
    // The smallest window, 420 x 130, fills the bottom right corner exactly from here: 380 + 420 =
    // 800 and 470 + 130 = 600. It can grow only if its corner moves back.
    GripPoint pos{380, 470};
    GripSize size = GRIP_MIN_SIZE;
    // Chooses how clamp_to_screen answers. Dragging does not look at it, so the position cases can
    // fail while the grip checks pass.
    enum class Clamp { Right, Unchanged, NearEdge } clamp = Clamp::Right;
    std::vector<std::pair<int, int>> drags;

    bool find_grip() override { return has_grip; }
    bool grip_visible() const override { return true; }
    bool grip_stops_mouse() const override { return true; }
    GripSize window_size() const override { return size; }
    void _send_drag(int dx, int dy) override {
        // Stored before any limit applies, so the tests see the distances the runner asked for,
        // including those without effect.
        drags.emplace_back(dx, dy);
        if (!can_grow && (dx > 0 || dy > 0)) return;
        // Like the service: the corner moves back so the wanted size fits.
        GripSize want{std::max(GRIP_MIN_SIZE.w, size.w + dx), std::max(GRIP_MIN_SIZE.h, size.h + dy)};
        if (work.w <= 0 || work.h <= 0) {  // no work area: the size as asked
            size = want;
            return;
        }
        // For the first drag, (180, 90), the wanted size is 600 x 220, so x goes from 380 back to
        // 800 - 600 = 200 and y from 470 to 600 - 220 = 380. The inner max keeps the upper bound
        // from dropping below the lower one when the window is larger than the area; std::clamp is
        // undefined for crossed bounds.
        pos.x = std::clamp(pos.x, work.x, std::max(work.x, work.x + work.w - want.w));
        pos.y = std::clamp(pos.y, work.y, std::max(work.y, work.y + work.h - want.h));
        // The smallest size wins over the room: in an area 400 wide the window stays 420 wide and
        // sticks out. The second drag, (-260, -140), would give 340 x 80 from 600 x 220 and is
        // held at 420 x 130.
        size = {std::max(GRIP_MIN_SIZE.w, std::min(want.w, work.x + work.w - pos.x)),
                std::max(GRIP_MIN_SIZE.h, std::min(want.h, work.y + work.h - pos.y))};
    }
    GripRect usable_rect() const override { return work; }
    GripPoint clamp_to_screen(GripSize s, GripPoint p) const override {
        switch (clamp) {
            case Clamp::Unchanged: return p;
            // Lands inside the area, yet also moves positions that were already valid; the second
            // position case relies on that.
            case Clamp::NearEdge: return {work.x, work.y};
            case Clamp::Right: break;
        }
        // With an area 400 wide and a window 420 wide the upper bound for x would be -20; max
        // lifts it to 0. A point far to the lower right then lands on (0, 470), as 600 - 130 =
        // 470.
        return {std::clamp(p.x, work.x, std::max(work.x, work.x + work.w - s.w)),
                std::clamp(p.y, work.y, std::max(work.y, work.y + work.h - s.h))};
    }
};

// A harvest that waits for nothing: counts itself.
WaitingCheck count_harvest(int& harvests) {
    ++harvests;
    co_return;
}

// The order of the members matters: the context refers to the game and the streams, and the run
// refers to the context, window and frames, so each must be built before its user and destroyed
// after it.
struct GripFixture {
    tools_test::LiveGame game;
    std::ostringstream out, err;
    ToolContext c{*game.sim, out, err, spine_test::packaged_data(), {}};
    FakeWindow window;
    FrameSource frames;
    GripRun run{c, window, frames};
    int harvests = 0;

    // The whole mode: its first frame, then everything that does not wait.
    std::vector<std::string> play() {
        // Meant for one call per fixture: harvests and out add up, and the count below must be
        // exactly 1. Settings on window or c.ops have to be made before it.
        WaitingCheck mode = run_griptest_mode(run, [this] { return count_harvest(harvests); });
        EXPECT_EQ(harvests, 0) << "the harvest waits for the first frame";
        EXPECT_FALSE(mode.done());
        // A single frame must be enough to finish the mode, so a check that waits for more frames
        // can't be run through play().
        frames.fire(1.0 / 30.0);
        EXPECT_TRUE(mode.done());
        EXPECT_EQ(harvests, 1);
        return lines_of(out.str());
    }
};

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A missing line gives lines.size() rather than an error. In the "index + 1" comparisons below, a
// missing first line therefore yields size + 1, which matches no index.
std::size_t index_of(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// Reports only after the second frame, so the place of its line in the output shows whether later
// rows were held back.
WaitingCheck waits_two_frames(FrameSource& frames, ToolContext& c) {
    co_await wait_for(frames, 0.0);
    co_await wait_for(frames, 0.0);
    _check(c, "zwei Bilder gewartet", true);
}

// Already done when it is returned; used where a WaitingCheck is required but nothing has to wait.
WaitingCheck ended_check() { co_return; }

WaitingCheck fails_at_once(ToolContext& c) {
    _check(c, "gleich", false);
    co_return;
}

}  // namespace

TEST(GripTest, PassingRunPrintsGripChecksBothChainsAndTheGreenBanner) {
    GripFixture r;
    const std::vector<std::string> lines = r.play();
    // Pending rows print [SKIP] but don't count as failures, otherwise this run could not be
    // green.
    EXPECT_EQ(r.c.fails, 0) << r.out.str();
    EXPECT_EQ(r.window.drags, (std::vector<std::pair<int, int>>{{180, 90}, {-260, -140}}));
    // 420 x 130 grows to 600 x 220 and is held at the smallest size again.
    const std::vector<std::string> head(lines.begin(), lines.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{
                        "=== Anfasser ===",
                        "  [ok] Anfasser vorhanden",
                        "  [ok] Anfasser sichtbar",
                        "  [ok] Anfasser fängt Maus ab",
                        "  [ok] Ziehen vergrössert ((420, 130) → (600, 220))",
                        "  [ok] Ziehen verkleinert ((600, 220) → (420, 130))",
                        "  [ok] Mindestgrösse hält",
                    }));
    // 12 pending rows, the two position lines, 17 pending rows, the banner,
    // 2 pending rows and the replay line: nothing else.
    ASSERT_EQ(lines.size(), 7u + 12 + 2 + 17 + 1 + 2 + 1) << r.out.str();
    // The iterator range is half open: indexes 7 to 18, which leaves 19 and 20 for the two
    // position lines.
    EXPECT_EQ(lines_with(std::vector<std::string>(lines.begin() + 7, lines.begin() + 19), "  [SKIP] ").size(), 12u);
    EXPECT_EQ(lines[19], "  [ok] Fenster: gespeicherte Position landet immer im sichtbaren Bereich (3 Fälle)");
    EXPECT_EQ(lines[20], "  [ok] Fenster: eine gültige Position bleibt unverändert");
    EXPECT_EQ(lines_with(std::vector<std::string>(lines.begin() + 21, lines.begin() + 38), "  [SKIP] ").size(), 17u);
    // The banner is not the last line. The rows after it still run and can fail without changing
    // it.
    EXPECT_EQ(lines[38], "=== ANFASSER GRÜN ===");
    EXPECT_EQ(lines[39], "  [SKIP] Knopfsymbole: not built yet (the live window checks)");
    EXPECT_EQ(lines[40], "  [SKIP] Schadenszahlen überlappen: not built yet (the live arena checks)");
    EXPECT_EQ(lines[41], "  [ok] Replay: keine Eingabe mitten im Takt (0)");
    // The sound check's banner belongs to that check: not printed while it is pending.
    EXPECT_FALSE(has_line(lines, "=== ALLE TESTS GRÜN ==="));
    // Together with the next check this pins the first and last of the 17 pending rows, indexes 21
    // and 37, so a row added at either end shows up.
    EXPECT_EQ(index_of(lines, "  [SKIP] Menühöhe: not built yet (the text-fit checks)"), 21u);
    EXPECT_EQ(index_of(lines, "  [SKIP] Großansicht: not built yet (the live window checks)"), 37u);
}

// With the program's sound and effect checks handed in, their rows run by
// themselves, once each, in their places.
TEST(GripTest, TheSoundAndEffectRowsRunOnceWhenTheirChecksAreGiven) {
    GripFixture r;
    int sounds = 0, spells = 0, sheets = 0;
    r.c.ops.check_sounds = [&sounds](ToolContext& c) {
        ++sounds;
        _check(c, "Töne", true);
    };
    r.c.ops.check_spell_vfx = [&spells](ToolContext& c) {
        ++spells;
        _check(c, "G498", true);
    };
    r.c.ops.check_pixelfx = [&sheets](ToolContext& c) {
        ++sheets;
        _check(c, "G500", true);
    };
    const std::vector<std::string> lines = r.play();
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(spells, 1);
    EXPECT_EQ(sheets, 1);
    // 43 lines, one more than the 42 of the run with nothing handed in.
    ASSERT_EQ(lines.size(), 7u + 12 + 2 + 17 + 1 + 2 + 1 + 1) << r.out.str();
    EXPECT_EQ(lines[18], "  [ok] Töne");
    EXPECT_FALSE(has_line(lines, "  [SKIP] Jeder Ton gespielt: not built yet (the sound checks)"));
    // The +1 demands direct neighbours: the two effect rows follow each other with nothing in
    // between, and the next check ties them to the row before.
    EXPECT_EQ(index_of(lines, "  [ok] G498") + 1, index_of(lines, "  [ok] G500"));
    EXPECT_EQ(index_of(lines, "  [SKIP] Effekte: not built yet (the live arena checks)") + 1, index_of(lines, "  [ok] G498"));
}

TEST(GripTest, WithoutAGripOneFailureAndNothingElseOfTheRunner) {
    GripFixture r;
    r.window.has_grip = false;
    const std::vector<std::string> lines = r.play();
    // The whole output is compared: without a grip both chains fall away, yet the banner and the
    // replay line are still printed.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "=== Anfasser ===",
                         "  [FEHLER] Anfasser vorhanden",
                         "=== 1 FEHLER ===",
                         "  [ok] Replay: keine Eingabe mitten im Takt (0)",
                     }));
    EXPECT_EQ(r.c.fails, 1);
    EXPECT_TRUE(r.window.drags.empty());
}

TEST(GripTest, WithoutAWorkAreaTheChainIsSkippedButTheLastRowsRun) {
    GripFixture r;
    // With an empty area the window takes each size as asked, so the grip checks pass and the
    // missing area is the one failure counted below.
    r.window.work = {0, 0, 0, 0};
    const std::vector<std::string> lines = r.play();
    EXPECT_TRUE(has_line(lines, "  [FEHLER] Fenster: BLIND — kein nutzbarer Bildschirmbereich"));
    EXPECT_TRUE(lines_with(lines, "  [ok] Fenster:").empty());
    EXPECT_FALSE(has_line(lines, "  [SKIP] Menühöhe: not built yet (the text-fit checks)"));
    // No banner in either form, green or with a count, because the chain ends before reaching it.
    EXPECT_TRUE(lines_with(lines, "=== ANFASSER").empty());
    EXPECT_TRUE(lines_with(lines, "=== 1 FEHLER").empty());
    const std::size_t blind = index_of(lines, "  [FEHLER] Fenster: BLIND — kein nutzbarer Bildschirmbereich");
    // The rows that normally follow the banner come straight after the failure, which shows that
    // only the chain was skipped.
    EXPECT_EQ(index_of(lines, "  [SKIP] Knopfsymbole: not built yet (the live window checks)"), blind + 1);
    EXPECT_EQ(index_of(lines, "  [SKIP] Schadenszahlen überlappen: not built yet (the live arena checks)"), blind + 2);
    EXPECT_EQ(lines.back(), "  [ok] Replay: keine Eingabe mitten im Takt (0)");
    EXPECT_EQ(r.c.fails, 1);
}

TEST(GripTest, PositionCasesListWhatLandsOutsideAndTheBannerCarriesTheRunsCount) {
    struct Case {
        const char* name;
        GripRect work;
        FakeWindow::Clamp clamp;
        bool can_grow;
        // Each line must occur somewhere in the output; order and further lines are not checked
        // here.
        std::vector<std::string> expected;  // lines that must be there
    };
    // In the first case the area reaches from (100, 50) to (900, 650). The three positions come
    // back unmoved and all lie outside: (4900, 3650) is far past the lower right corner, (-4900,
    // -4950) is 5000 before the upper left one, and at x = 897 only 3 pixels of a 420 wide window
    // would show. In the second case every answer is the corner (100, 50), which is inside, so the
    // list passes and only the valid position is reported as moved.
    const Case cases[] = {
        {"a clamp that moves nothing", {100, 50, 800, 600}, FakeWindow::Clamp::Unchanged, true,
         {"  [FEHLER] Fenster: gespeicherte Position landet immer im sichtbaren Bereich (3 Fälle) — "
          "weit rechts unten (zweiter Monitor weg) → (4900, 3650), negativ (Monitor links abgezogen) → "
          "(-4900, -4950), knapp über den rechten Rand → (897, 50)",
          "  [ok] Fenster: eine gültige Position bleibt unverändert", "=== 1 FEHLER ==="}},
        {"a clamp to the corner moves a valid position", {100, 50, 800, 600}, FakeWindow::Clamp::NearEdge, true,
         {"  [ok] Fenster: gespeicherte Position landet immer im sichtbaren Bereich (3 Fälle)",
          "  [FEHLER] Fenster: eine gültige Position bleibt unverändert", "=== 1 FEHLER ==="}},
        {"a work area narrower than the smallest window", {0, 0, 400, 600}, FakeWindow::Clamp::Right, true,
         {"  [FEHLER] Fenster: gespeicherte Position landet immer im sichtbaren Bereich (3 Fälle) — "
          "weit rechts unten (zweiter Monitor weg) → (0, 470), negativ (Monitor links abgezogen) → (0, 0), "
          "knapp über den rechten Rand → (0, 0)"}},
        // No room to grow: the grow check fails, so does the shrink from
        // the unchanged size; the banner shows the run's two failures.
        {"a window that cannot grow", {0, 0, 800, 600}, FakeWindow::Clamp::Right, false,
         {"  [FEHLER] Ziehen vergrössert ((420, 130) → (420, 130))",
          "  [FEHLER] Ziehen verkleinert ((420, 130) → (420, 130))", "  [ok] Mindestgrösse hält",
          "=== 2 FEHLER ==="}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new fixture for each case, because the output, the failure count and the window's
        // position carry over from run to run.
        GripFixture r;
        r.window.work = k.work;
        r.window.clamp = k.clamp;
        r.window.can_grow = k.can_grow;
        const std::vector<std::string> lines = r.play();
        for (const std::string& line : k.expected) EXPECT_TRUE(has_line(lines, line)) << line << "\n" << r.out.str();
        EXPECT_GT(r.c.fails, 0);
    }
}

// A live check handed in by name takes its own row's place, once; one that
// waits holds the chain until its frames came; the other rows stay pending.
TEST(GripTest, LiveChecksByNameRunInTheirRowsAndAWaitingOneHoldsTheChain) {
    GripFixture r;
    int inputs = 0, symbols = 0;
    // Turns a plain function into a live check: the body runs when its row is reached, not when it
    // is handed in, and the ended check lets the chain go straight on.
    const auto now = [](std::function<void()> body) {
        return [body](FrameSource&) {
            body();
            return ended_check();
        };
    };
    r.c.ops.live_checks["_check_input_wiring"] = now([&] {
        ++inputs;
        _check(r.c, "Eingabe", true);
    });
    r.c.ops.live_checks["_check_knoepfe_haben_symbole"] = now([&] {
        ++symbols;
        _check(r.c, "Symbole", true);
    });
    // Passes on the frame source it is given, so the check waits on the same frames the test
    // fires.
    r.c.ops.live_checks["_check_rekord_sichtbar"] = [&r](FrameSource& f) { return waits_two_frames(f, r.c); };
    WaitingCheck mode = run_griptest_mode(r.run, [] { return ended_check(); });
    r.frames.fire(1.0 / 30.0);  // the harvest's frame; the record check waits
    EXPECT_FALSE(mode.done());
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(symbols, 0) << "rows after the waiting one wait too";
    // The record check began its first wait inside the frame above, so it takes these two to end
    // both of its waits; the rows behind it then run within the last one.
    r.frames.fire(1.0 / 30.0);
    r.frames.fire(1.0 / 30.0);
    EXPECT_TRUE(mode.done());
    EXPECT_EQ(symbols, 1);
    const std::vector<std::string> lines = lines_of(r.out.str());
    // Index 7 is the first line after the heading and the six grip checks, the place of the first
    // row in the chain.
    EXPECT_EQ(index_of(lines, "  [ok] Eingabe"), 7u);
    EXPECT_EQ(index_of(lines, "  [ok] zwei Bilder gewartet"), 10u);
    // This row belongs behind the banner, where the pending button symbol row stands in the
    // passing run.
    EXPECT_EQ(index_of(lines, "=== ANFASSER GRÜN ===") + 1, index_of(lines, "  [ok] Symbole"));
    EXPECT_FALSE(has_line(lines, "  [SKIP] Eingaben verdrahtet: not built yet (the live arena checks)"));
    EXPECT_TRUE(has_line(lines, "  [SKIP] Wiederbelebung verdrahtet: not built yet (the live arena checks)"));
    // An empty entry counts as absent.
    GripFixture empty;
    empty.c.ops.live_checks["_check_dojofenster"] = nullptr;
    EXPECT_TRUE(has_line(empty.play(), "  [SKIP] Dojofenster: not built yet (the live window checks)"));
}

TEST(GripTest, BannerForms) {
    EXPECT_EQ(grip_banner(0), "=== ANFASSER GRÜN ===");
    // Any count other than zero must lose the green wording, as the banner is the summary of the
    // run.
    EXPECT_EQ(grip_banner(2), "=== 2 FEHLER ===");
}

TEST(GripTest, RowsRunInOrderAndAWaitingCheckHoldsTheNextUntilItEnds) {
    tools_test::LiveGame game;
    std::ostringstream out, err;
    ToolContext c{*game.sim, out, err, spine_test::packaged_data(), {}};
    FakeWindow window;
    FrameSource frames;
    GripRun run{c, window, frames};
    // A row with a function runs it and prints what the check reports. The row without one prints
    // [SKIP] with its label and, in brackets, its third field.
    std::vector<LiveRow> rows = {
        {"a", "Wartet", "", [&] { return waits_two_frames(frames, c); }},
        {"b", "Später", "its issue"},
        {"c", "Danach", "", [&] { return fails_at_once(c); }},
    };
    // Starts the first row at once, and that one waits, so nothing is printed yet. The rows and
    // all they refer to are declared earlier and thus outlive this check.
    WaitingCheck all = run_rows(run, rows);
    EXPECT_EQ(out.str(), "");
    frames.fire(0.03);
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(all.done());
    // The second frame ends the first row, and the other two follow within the same call because
    // neither waits.
    frames.fire(0.03);
    EXPECT_TRUE(all.done());
    EXPECT_EQ(lines_of(out.str()), (std::vector<std::string>{
                                       "  [ok] zwei Bilder gewartet",
                                       "  [SKIP] Später: not built yet (its issue)",
                                       "  [FEHLER] gleich",
                                   }));
    // Only the third row counts: the skipped one is no failure, and a failure in a row does not
    // stop the chain from ending.
    EXPECT_EQ(c.fails, 1);
    EXPECT_EQ(frames.waiting(), 0u);
}
