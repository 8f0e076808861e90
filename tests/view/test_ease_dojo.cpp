/*
 * Checks the easing curves and countdown timers by the numbers they return, and the dojo drawing
 * by counting the operations a recording canvas collects, so no pixels are compared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "view/dojo_view.h"
#include "view/ease.h"
#include "view/recording_canvas.h"

namespace qv::view {

TEST(Ease, CurvesAtTheirEdgesAndMiddle) {
    struct Case { double got, want; };
    // Inputs outside 0 to 1 are clamped for out_cubic. The last approach case closes half the gap:
    // 10 * (1 - e^-ln 2) = 5.
    const Case cases[] = {
        {Ease::out_cubic(-1), 0},       {Ease::out_cubic(2), 1},   {Ease::out_cubic(0.5), 0.875},
        {Ease::in_cubic(0.5), 0.125},   {Ease::out_back(0), 0},    {Ease::out_back(1), 1},
        {Ease::spring_decay(0), 0},     {Ease::spring_decay(1), std::sin(34.0)},
        {Ease::approach(3, 9, 5, 0), 3}, {Ease::approach(0, 10, 1, std::log(2.0)), 5},
        {Ease::stagger(3), 0.18},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, 1e-9);
    // The curve overshoots 1 before it settles; the wider tolerance allows for the rounded figure.
    EXPECT_NEAR(Ease::out_back(0.8), 1.046, 0.001);
}

TEST(Ease, DecayCountsDownAndForgets) {
    Ease::Timers t;
    EXPECT_EQ(Ease::decay(t, 4, 0.1, 0.3), 0.0);
    // Asking for a missing key must not insert it.
    EXPECT_FALSE(t.count(4));
    // 0.05 less the 0.1 step falls below zero, so the entry is erased.
    t[1] = 0.05;
    EXPECT_EQ(Ease::decay(t, 1, 0.1, 0.3), 0.0);
    EXPECT_FALSE(t.count(1));
    t[2] = 0.3;
    // 0.3 - 0.1 leaves 0.2, returned as a share of the full 0.3.
    EXPECT_NEAR(Ease::decay(t, 2, 0.1, 0.3), 0.6667, 1e-3);
    EXPECT_NEAR(t.at(2), 0.2, 1e-12);
}

TEST(DojoView, EachTierAddsItsParts) {
    struct Tier { int tier; int lines; int polygons; int rects; };
    // posts 4; rails 2; hall posts 2 and a roof; plinth; gate 4 lines;
    // upper posts 2, roof, mast, flag.
    const Tier tiers[] = {{-2, 4, 0, 0}, {0, 4, 0, 0}, {1, 6, 0, 0}, {2, 8, 1, 0},
                          {3, 8, 1, 1},  {4, 12, 1, 1}, {5, 15, 3, 1}, {9, 15, 3, 1}};
    // Tiers -2 and 9 draw as 0 and 5.
    for (const auto& t : tiers) {
        RecordingCanvas c;
        DojoView::draw(c, {10, 100}, 40, t.tier);
        EXPECT_EQ(int(c.of_kind(OpKind::Line).size()), t.lines) << "tier " << t.tier;
        EXPECT_EQ(int(c.of_kind(OpKind::Polygon).size()), t.polygons) << "tier " << t.tier;
        EXPECT_EQ(int(c.of_kind(OpKind::Rect).size()), t.rects) << "tier " << t.tier;
    }
    // From tier 3 the posts stand on the plinth.
    RecordingCanvas c3;
    DojoView::draw(c3, {10, 100}, 40, 3);
    // Relies on a post being the first line drawn; its foot is at 100 - 5.2 = 94.8.
    EXPECT_NEAR(c3.of_kind(OpKind::Line)[0]->points[0].y, 100 - 0.13 * 40, 1e-9);
    RecordingCanvas c0;
    DojoView::draw(c0, {10, 100}, 40, 0);
    EXPECT_NEAR(c0.of_kind(OpKind::Line)[0]->points[0].y, 100, 1e-9);
}

}  // namespace qv::view
