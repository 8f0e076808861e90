// Checks that wait for frames: resumed in place by the frame source, in
// order, the status computed after the last, and an object gone during a
// wait reported instead of touched.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/frame_wait.h"

namespace qv::tools {
namespace {

// The script that several tests below step through; the log shows how far it got. The coroutine
// keeps references to frames and log, so both must outlive the returned check.
WaitingCheck two_waits(FrameSource& frames, std::vector<std::string>& log) {
    log.push_back("start");
    co_await wait_for(frames, 0.0);
    log.push_back("after one frame");
    // Only frames after the first wait count towards this second. In the first test the opening
    // 0.25 is not carried over: with it, three frames of 0.3 would make 1.15 and end the wait too
    // early.
    co_await wait_for(frames, 1.0);
    log.push_back("after one second");
}

TEST(FrameWait, ResumesInOrderOnTheFramesAndEndsAfterTheLast) {
    FrameSource frames;
    std::vector<std::string> log;
    // A value log.size() can't give, so it shows that the callback has not run yet.
    int status = -1;
    WaitingCheck check = two_waits(frames, log);
    // Set after the coroutine has started, which is in time because it is suspended at its first
    // wait.
    check.on_done([&] { status = static_cast<int>(log.size()); });
    EXPECT_EQ(log, std::vector<std::string>{"start"});  // runs to its first wait at once
    EXPECT_FALSE(check.done());
    frames.fire(0.25);
    EXPECT_EQ(log.back(), "after one frame");
    for (int i = 0; i < 3; ++i) frames.fire(0.3);  // 0.9 s of game: still waiting
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(status, -1);
    // On paper 0.9 and 0.1 make the full second, but the four frames added up as doubles end a
    // hair below 1.0. The wait has to end here all the same, so mind the rounding when changing
    // how it counts.
    frames.fire(0.1);
    EXPECT_TRUE(check.done());
    EXPECT_EQ(log.back(), "after one second");
    EXPECT_EQ(status, 3) << "the status is taken after the last statement";
    EXPECT_EQ(frames.waiting(), 0u);
    frames.fire(1.0);  // nothing listens any more
    EXPECT_EQ(log.size(), 3u);
}

TEST(FrameWait, NegativeFrameTimeCountsAsNothing) {
    FrameSource frames;
    std::vector<std::string> log;
    WaitingCheck check = two_waits(frames, log);
    frames.fire(0.0);
    // If this were taken off the time waited so far, the 1.0 that follows would not be enough.
    frames.fire(-5.0);
    EXPECT_FALSE(check.done());
    frames.fire(1.0);
    EXPECT_TRUE(check.done());
}

struct Widget {
    double width = 100.0;
};

// The weak pointer is taken by value: the coroutine has its own copy across the wait, yet does not
// keep the widget alive.
WaitingCheck measure_after_frame(FrameSource& frames, std::weak_ptr<Widget> watched, std::vector<std::string>& lines) {
    // The third argument is asked whether the object still exists, and its answer comes back as
    // the result of the wait.
    const bool alive = co_await wait_for(frames, 0.0, [watched] { return !watched.expired(); });
    if (!alive) {
        lines.push_back("  [FEHLER] Fenster: verschwand während des Wartens");
        co_return;
    }
    // lock() can be used without a check because alive was just true and nothing runs in between.
    // The cast prints 100.0 as "100" instead of "100.000000".
    lines.push_back("  [ok] Fenster: Breite " + std::to_string(static_cast<int>(watched.lock()->width)));
}

TEST(FrameWait, AnObjectGoneDuringTheWaitIsReportedNotTouched) {
    FrameSource frames;
    std::vector<std::string> lines;
    auto kept = std::make_shared<Widget>();
    auto gone = std::make_shared<Widget>();
    WaitingCheck a = measure_after_frame(frames, kept, lines);
    WaitingCheck b = measure_after_frame(frames, gone, lines);
    // Drops the sole owner while b is waiting; the weak copies inside the coroutine don't count.
    gone.reset();
    frames.fire(0.03);
    EXPECT_EQ(lines, (std::vector<std::string>{"  [ok] Fenster: Breite 100",
                                               "  [FEHLER] Fenster: verschwand während des Wartens"}));
    EXPECT_TRUE(a.done() && b.done());
}

TEST(FrameWait, ACheckDroppedWhileWaitingStopsListening) {
    FrameSource frames;
    std::vector<std::string> log;
    {
        // The inner block destroys the check in the middle of its first wait, which must also
        // remove it from the frame source.
        WaitingCheck check = two_waits(frames, log);
        EXPECT_EQ(frames.waiting(), 1u);
    }
    EXPECT_EQ(frames.waiting(), 0u);
    frames.fire(1.0);  // no dangling resume
    EXPECT_EQ(log, std::vector<std::string>{"start"});
}

}  // namespace
}  // namespace qv::tools

#include <sstream>

#include "tools/memory_report.h"

namespace qv::tools {
namespace {

TEST(MemoryReport, PrintsTheHeadingAndSevenLines) {
    std::ostringstream out;
    // The buffer memory is left unset and has to print as 0.0 MB. The three counts differ from one
    // another, so swapped lines would show. A megabyte is 1024 x 1024 bytes here: 1,572,864 /
    // 1,048,576 = 1.5.
    MemoryFigures f;
    f.resident_bytes = 88'080'384;  // 84 MB
    f.objects = 61;
    f.nodes = 54;
    f.resources = 32;
    f.texture_bytes = 1'572'864;  // 1.5 MB
    _report_memory(out, f);
    EXPECT_EQ(out.str(),
              "=== Speicher ===\n"
              "  Engine statisch    : 84.0 MB\n"
              "  Objekte            : 61\n"
              "  Knoten             : 54\n"
              "  Ressourcen         : 32\n"
              "  Textur-VRAM        : 1.5 MB\n"
              "  Puffer-VRAM        : 0.0 MB\n"
              "  Klangvorrat        : ~1.8 MB (32 erzeugte Puffer, 22 kHz, 16 Bit)\n");
}

}  // namespace
}  // namespace qv::tools
