// StyleBox: one look of a control, either flat (fill, border, corner radius)
// or a nine-slice of a picture (corners kept, edges and middle stretched),
// with the content margins the control keeps inside it.
#pragma once

#include <QColor>
#include <QMargins>
#include <QRect>

#include "view/canvas.h"

class QPainter;

namespace qv::ui {

struct StyleBox {
    enum class Kind { NONE, FLAT, TEXTURE };
    Kind kind = Kind::NONE;

    // Flat
    QColor fill;
    QColor edge;
    int border = 1;
    int radius = 4;

    // Nine-slice: the picture is already cut to its region and tinted.
    view::Texture texture;
    QMargins slice;
    bool draw_center = true;
    // The tint the picture carries (white: none); kept for tests and reuse.
    double tint_r = 1.0, tint_g = 1.0, tint_b = 1.0;
    // The sheet region it was cut from (for tests and the same look again).
    QRect region;

    QMargins content;
    // The colour of a label drawn on this look; invalid: the theme's own.
    QColor text;

    bool empty() const { return kind == Kind::NONE; }
    bool tinted() const { return tint_r != 1.0 || tint_g != 1.0 || tint_b != 1.0; }
    void paint(QPainter& painter, const QRectF& rect) const;
    StyleBox with_content(QMargins margins) const {
        StyleBox b = *this;
        b.content = margins;
        return b;
    }
};

}  // namespace qv::ui
