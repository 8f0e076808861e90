// The trailer's storyboard and its captions: seven beats of the running game
// (the strip, the clan crest view, the store capsule) filmed at 30 frames per
// second, 1920 x 600, with a fading English caption over a soft dark band.
// The captions are film texts drawn as they stand: the one direct text draw
// of this file, outside the translation catalogue and the text recording.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "view/canvas.h"
#include "view/trailer_format.h"

namespace qv::view {

struct TrailerBeat {
    double hold = 1.0;         // seconds on screen; int(hold x FPS) frames
    double sim = 0.0;          // simulated seconds before each frame
    std::string_view text;     // caption; empty: none
    std::string_view mode;     // "strip", "wide", "clan" or "capsule"
    bool low = false;          // caption near the bottom
    bool danger = false;       // the party is brought into danger for the beat
};

class Trailer {
public:
    static constexpr int FPS = trailer_format::FPS;
    static constexpr int W = trailer_format::W;
    static constexpr int H = trailer_format::H;

    static constexpr std::array<TrailerBeat, 7> BEATS = {{
        {4.0, 0.06, "Your clan fights while you work.", "strip"},
        {5.0, 0.09, "Gold comes in. You decide where it goes.", "strip"},
        {5.0, 0.12, "The dojo grows where you can see it.", "wide"},
        {5.0, 0.1, "When the frame pulses, step in.", "wide", false, true},
        {4.0, 0.08, "Your clan crest is yours alone.", "clan", true},
        {4.0, 0.02, "No servers. No shop. It just runs.", "wide"},
        {3.0, 0.0, "", "capsule"},
    }};

    // The caption colour, warm off-white, and the band's near-black.
    static constexpr Color CAPTION = {0.94, 0.93, 0.88, 1.0};
    static constexpr Color BAND = {0.04, 0.04, 0.04, 1.0};

    static int frames_of(const TrailerBeat& beat) { return static_cast<int>(beat.hold * FPS); }
    static int total_frames(std::span<const TrailerBeat> beats = BEATS);

    // The caption's opacity at t seconds into a beat of `hold` seconds: the
    // eased fade-in over 0.45 s against the linear fade-out over the last 0.6 s.
    static double caption_opacity(double t, double hold);
    // The font size for the text at a drawing width: 3 % of it within 14..46,
    // lowered while the text is wider than 88 % of the width (not below 10).
    static int caption_size(Canvas& canvas, std::string_view text, double width);
    // The baseline: 90 % of the height with `low`, else 13 %.
    static double caption_baseline(double height, bool low) { return height * (low ? 0.9 : 0.13); }

    // One caption frame over a drawing of w x h pixels; an empty text or an
    // opacity of 0.01 and below draws nothing.
    static void draw_caption(Canvas& canvas, std::string_view text, double t, double hold, double w, double h,
                             bool low = false);
    // Eight horizontal strips of near-black, darkest in the middle.
    static void draw_band(Canvas& canvas, const Rect& r, double alpha);
};

}  // namespace qv::view
