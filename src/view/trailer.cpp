/*
 * Computes the trailer's length and draws its captions. draw_caption() takes opacity and font size
 * first, then paints the band and the text over it; nothing is kept between frames, so a frame
 * depends only on its arguments.
 */
#include "view/trailer.h"

#include <algorithm>
#include <cmath>

#include "view/ease.h"

namespace qv::view {

int Trailer::total_frames(std::span<const TrailerBeat> beats) {
    int n = 0;
    for (const TrailerBeat& b : beats) n += frames_of(b);
    return n;
}

double Trailer::caption_opacity(double t, double hold) {
    const double fade_in = std::clamp(t / 0.45, 0.0, 1.0);
    // With a hold of 4 s, t = 3.7 leaves 0.3 s and gives 0.5.
    const double fade_out = std::clamp((hold - t) / 0.6, 0.0, 1.0);
    return std::min(Ease::out_cubic(fade_in), fade_out);
}

int Trailer::caption_size(Canvas& canvas, std::string_view text, double width) {
    // A width of 1920 gives 57, held to 46; a width of 400 gives 12, raised to 14.
    int size = std::clamp(static_cast<int>(width * 0.03), 14, 46);
    const double room = width * 0.88;
    while (size > 10 && canvas.text_width(text, size) > room) --size;
    return size;
}

void Trailer::draw_band(Canvas& canvas, const Rect& r, double alpha) {
    for (int i = 0; i < 8; ++i) {
        const double at = i / 7.0;
        // 0 at the first and last strip, about 0.86 at the two middle ones.
        const double edge = 1.0 - std::abs(at - 0.5) * 2.0;
        canvas.rect({r.x, r.y + at * r.h, r.w, r.h / 7.0 + 1.0}, BAND.alpha(alpha * (0.35 + 0.65 * edge)));
    }
}

void Trailer::draw_caption(Canvas& canvas, std::string_view text, double t, double hold, double w, double h,
                           bool low) {
    if (text.empty()) return;
    const double opacity = caption_opacity(t, hold);
    if (opacity <= 0.01) return;
    const int size = caption_size(canvas, text, w);
    const double baseline = caption_baseline(h, low);
    draw_band(canvas, {0.0, baseline - 1.6 * size, w, 2.6 * size}, opacity * 0.92);
    TextStyle style;
    style.size = size;
    style.color = CAPTION.alpha(opacity);
    style.width = w * 0.88;
    // A 6 % left margin plus the 88 % text width leaves 6 % on the right.
    canvas.text({w * 0.06, baseline}, text, style);
}

}  // namespace qv::view
