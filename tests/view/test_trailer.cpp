// The trailer's storyboard and caption drawing on a recording canvas (a fixed
// advance of 0.55 x size per character).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/folder_data_source.h"
#include "sim/sim_api.h"
#include "view/ease.h"
#include "view/recording_canvas.h"
#include "view/trailer.h"

namespace {

using qv::view::OpKind;
using qv::view::RecordingCanvas;
using qv::view::Trailer;

// The seven lengths add up to 900 (120 + 3 x 150 + 2 x 120 + 90), so stretching one beat also
// breaks the total unless another gives the frames back. The tables are indexed by beat and need
// an entry for each one in Trailer::BEATS, in the same order.
TEST(Trailer, StoryboardOfNineHundredFramesWithItsCaptions) {
    EXPECT_EQ(Trailer::total_frames(), 900);
    const int frames[] = {120, 150, 150, 150, 120, 120, 90};
    const char* captions[] = {"Your clan fights while you work.",
                              "Gold comes in. You decide where it goes.",
                              "The dojo grows where you can see it.",
                              "When the frame pulses, step in.",
                              "Your clan crest is yours alone.",
                              "No servers. No shop. It just runs.",
                              ""};
    const char* modes[] = {"strip", "strip", "wide", "wide", "clan", "wide", "capsule"};
    for (std::size_t i = 0; i < Trailer::BEATS.size(); ++i) {
        const auto& beat = Trailer::BEATS[i];
        EXPECT_EQ(Trailer::frames_of(beat), frames[i]) << i;
        EXPECT_EQ(beat.text, captions[i]) << i;
        EXPECT_EQ(beat.mode, modes[i]) << i;
        EXPECT_EQ(beat.low, i == 4) << i;
        EXPECT_EQ(beat.danger, i == 3) << i;
    }
}

// The per-frame fast-forward of each beat in whole steps of the game's 20 Hz.
TEST(Trailer, StepsPerFrameAtTwentyHertz) {
    qv::platform::FolderDataSource data{std::filesystem::path(QV_SOURCE_DIR)};
    qv::sim::NullLogSink log;
    qv::sim::FakeClock clock;
    qv::sim::SimEnv env{data, log, clock};
    qv::sim::SimOptions options;
    options.tool_run = true;
    qv::sim::SimAPI sim(env, options);
    sim.start();
    sim.debug_reset(5);
    ASSERT_DOUBLE_EQ(sim.tick_hz(), 20.0);
    // One sim runs through the beats in order, so each call starts from the state the one before
    // left. The last two beats expect 0: their frames run no whole step.
    const int64_t want[] = {1, 1, 2, 2, 1, 0, 0};
    for (std::size_t i = 0; i < Trailer::BEATS.size(); ++i)
        EXPECT_EQ(sim.debug_fast_forward(Trailer::BEATS[i].sim), want[i]) << i;
}

TEST(Trailer, CaptionFadesInEasedAndOutLinearly) {
    struct Row {
        double t;
        double hold;
        double opacity;
    };
    // The fade in takes 0.45 s, the fade out the last 0.6 s of the hold. A thirtieth of a second
    // before the end that leaves (1/30) / 0.6 = 0.056, and at t = hold exactly 0.
    const Row rows[] = {
        {0.0, 4.0, 0.0},
        {0.2, 4.0, qv::view::Ease::out_cubic(0.2 / 0.45)},
        {0.45, 4.0, 1.0},
        {3.0, 4.0, 1.0},
        {4.0 - 1.0 / 30.0, 4.0, (1.0 / 30.0) / 0.6},
        {4.0, 4.0, 0.0},
    };
    for (const Row& r : rows) EXPECT_NEAR(Trailer::caption_opacity(r.t, r.hold), r.opacity, 1e-9) << r.t;

    // One canvas serves all three calls, so the single text found at the end also shows that the
    // first two added nothing.
    RecordingCanvas canvas;
    Trailer::draw_caption(canvas, "Your clan fights while you work.", 0.0, 4.0, 1920, 600);
    EXPECT_TRUE(canvas.ops.empty());  // frame 0 of a beat: invisible
    Trailer::draw_caption(canvas, "", 1.0, 4.0, 1920, 600);
    EXPECT_TRUE(canvas.ops.empty());
    // The beat's last frame is still drawn, faintly.
    Trailer::draw_caption(canvas, "Your clan fights while you work.", 4.0 - 1.0 / 30.0, 4.0, 1920, 600);
    const auto texts = canvas.of_kind(OpKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0]->style.color.a, (1.0 / 30.0) / 0.6, 1e-9);
    EXPECT_GT(texts[0]->style.color.a, 0.05);
}

TEST(Trailer, CaptionSizePlaceAndCut) {
    struct Row {
        std::string text;
        double w;
        double h;
        bool low;
        int size;
        double baseline;
    };
    const std::string wide(400, 'x');  // 0.55 x 10 x 400 = 2200 px > 0.88 x 1920
    // Baselines lie at 0.13 of the height, or 0.9 when low: 78 and 540 of 600, 13 of 100. For 70
    // characters, 44 px would need 1694 px and 43 px needs 1655.5. The 400 characters still
    // overflow at 10 px, so there the text's width limit has to cut them.
    const Row rows[] = {
        {"Your clan fights while you work.", 1920, 600, false, 46, 78},
        {"Your clan crest is yours alone.", 1920, 600, true, 46, 540},
        {"Short", 300, 100, false, 14, 13},
        // 70 characters at 46 px are 1771 px: the largest size that fits 1689.6 px is 43.
        {std::string(70, 'x'), 1920, 600, false, 43, 78},
        {wide, 1920, 600, false, 10, 78},
    };
    for (const Row& r : rows) {
        RecordingCanvas canvas;
        EXPECT_EQ(Trailer::caption_size(canvas, r.text, r.w), r.size) << r.text.size();
        Trailer::draw_caption(canvas, r.text, 1.0, 4.0, r.w, r.h, r.low);
        const auto texts = canvas.of_kind(OpKind::Text);
        ASSERT_EQ(texts.size(), 1u);
        const auto& op = *texts[0];
        EXPECT_DOUBLE_EQ(op.style.size, r.size);
        EXPECT_DOUBLE_EQ(op.points[0].x, r.w * 0.06);
        EXPECT_DOUBLE_EQ(op.points[0].y, r.baseline);
        EXPECT_DOUBLE_EQ(op.style.width, r.w * 0.88);  // the cut
        EXPECT_EQ(op.style.color.r, Trailer::CAPTION.r);
        // The band: from 1.6 sizes above the baseline, 2.6 sizes tall.
        const auto bands = canvas.of_kind(OpKind::Rect);
        ASSERT_EQ(bands.size(), 8u);
        EXPECT_DOUBLE_EQ(bands.front()->dst.y, r.baseline - 1.6 * r.size);
        // The last strip starts on the band's bottom edge, since the eight strips are spaced by a
        // seventh of its height: at size 46 and baseline 78 their tops run from 4.4 to 124.
        EXPECT_NEAR(bands.back()->dst.y, r.baseline + r.size, 1e-9);
        EXPECT_NEAR(bands.front()->color.a, 0.92 * 0.35, 1e-9);
    }
}

TEST(Trailer, BandIsDarkestInTheMiddle) {
    RecordingCanvas canvas;
    Trailer::draw_band(canvas, {0, 70, 1920, 70}, 0.5);
    const auto strips = canvas.of_kind(OpKind::Rect);
    ASSERT_EQ(strips.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const auto& s = *strips[static_cast<std::size_t>(i)];
        // edge is 0 for the outer strips and 6/7 for strips 3 and 4, which gives those 0.5 x (0.35
        // + 0.65 x 6/7) = 0.454. With an even number of strips none sits on the centre, so the
        // full 0.5 is not reached.
        const double edge = 1.0 - std::abs(i / 7.0 - 0.5) * 2.0;
        EXPECT_NEAR(s.color.a, 0.5 * (0.35 + 0.65 * edge), 1e-12) << i;
        EXPECT_NEAR(s.dst.y, 70 + i * 10.0, 1e-9) << i;
        // Strips start 10 px apart and are 11 px tall, so neighbours overlap by 1 px.
        EXPECT_NEAR(s.dst.h, 11.0, 1e-9) << i;
        EXPECT_DOUBLE_EQ(s.dst.w, 1920);
        EXPECT_EQ(s.color.r, 0.04);
    }
    // Edges at 0.35 of the alpha, the two middle strips the darkest.
    EXPECT_NEAR(strips[0]->color.a, 0.175, 1e-12);
    EXPECT_NEAR(strips[7]->color.a, 0.175, 1e-12);
    EXPECT_GT(strips[3]->color.a, strips[1]->color.a);
    EXPECT_DOUBLE_EQ(strips[3]->color.a, strips[4]->color.a);
}

}  // namespace
