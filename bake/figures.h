// Fighter strips painted from code: a figure per id with its own hue and the
// weapon of its fighting kind, in square frames looking left, feet on row
// 240 of 256.
#pragma once

#include <QImage>

#include <string>

namespace qv::bake {

struct FigureSpec {
    std::string id;
    std::string kind;        // klinge, speer, bogen, waechter, magier, beam, feuer, frost
    int side = 256;          // frame side in px
    double fill = 0.8;       // visible height / frame side
    double top = -1.0;       // top row as a share of the frame (bosses), else from fill
    double right = -1.0;     // right extent from the centre line as a share (bosses)
    bool beast = false;      // four-legged boss
    bool foe = false;
};

// One strip of `frames` square frames for the state.
QImage paint_strip(const FigureSpec& spec, const std::string& state, int frames);

}  // namespace qv::bake
