// The shared text routine of the views that draw their own texts (the HUD,
// menus, the dojo window): `_txt` draws a text outlined (plain in
// performance mode) and, when it is given a width, records a DrawnTextLine
// in `letzte_zeilen` for the text-fit checks, which compare `gemessen` with
// `breite`. Outlined texts go through the canvas's picture cache, since the
// HUD draws them again on every frame of the arena.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view/canvas.h"

namespace qv::view {

struct DrawnTextLine {
    std::string text;
    double breite = 0.0;       // width the text was given
    double groesse = 0.0;      // font size
    bool mitwachsend = false;  // the box grows with its text
    bool kuerzt_sich = false;  // battle view: the line may be cut short, needs no room to grow
    double gemessen = 0.0;     // measured width at that size
    Vec2 position;             // baseline start
    double oben = 0.0;         // baseline y less the ascent
    double unten = 0.0;        // baseline y plus the descent
};

class TextRecorder {
public:
    static constexpr double OUTLINE = 3.0;
    static constexpr Color OUTLINE_COLOR{0.06, 0.05, 0.05, 0.85};

    std::vector<DrawnTextLine> letzte_zeilen;
    // Copied into each record: set while texts are drawn whose box grows.
    bool _mitwachsend = false;
    // No outlines while on.
    bool performance_mode = false;

    // The start of a drawing pass.
    void begin_pass() { letzte_zeilen.clear(); }

    // Draws the text whose baseline starts at pos (for a width and another
    // alignment: the box from pos.x); records it when width > 0. Returns the
    // measured width.
    double _txt(Canvas& canvas, Vec2 pos, std::string_view text, TextAlign align = TextAlign::Left,
                double width = -1.0, double size = 16.0, const Color& colour = Color::white());
};

}  // namespace qv::view
