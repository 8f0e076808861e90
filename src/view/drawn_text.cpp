/*
 * Measures and draws a text, and records its place when the width is positive. Records pile up in
 * letzte_zeilen until begin_pass empties it, so each pass starts with that call.
 */
#include "view/drawn_text.h"

namespace qv::view {

double TextRecorder::_txt(Canvas& canvas, Vec2 pos, std::string_view text, TextAlign align, double width,
                          double size, const Color& colour) {
    const double measured = canvas.text_width(text, size);
    if (width > 0) {
        DrawnTextLine line;
        line.text = std::string(text);
        line.breite = width;
        line.groesse = size;
        line.mitwachsend = _mitwachsend;
        line.gemessen = measured;
        // For width 100 and measured 60, centring adds 20 and right alignment 40; a text wider
        // than its box shifts left instead.
        double x = pos.x;
        if (align == TextAlign::Center) x += (width - measured) / 2;
        if (align == TextAlign::Right) x += width - measured;
        line.position = {x, pos.y};
        line.oben = pos.y - canvas.text_ascent(size);
        line.unten = pos.y + canvas.text_descent(size);
        letzte_zeilen.push_back(std::move(line));
    }
    TextStyle style;
    style.size = size;
    style.color = colour;
    style.align = align;
    style.width = width;
    style.outline = performance_mode ? 0.0 : OUTLINE;
    style.outline_color = OUTLINE_COLOR;
    // Takes the unshifted pos, since the style carries the alignment and width.
    canvas.text_cached(pos, text, style);
    return measured;
}

}  // namespace qv::view
