/*
 * Paints a padlock from a filled body, a half-circle shackle and two legs, shrinking it on
 * controls under 14 x 16 and centring it on larger ones.
 */
#include "ui/frame/lock_mark.h"

#include <QPainter>

#include <algorithm>

#include "view/qt_canvas.h"

namespace qv::ui {

LockMark::LockMark(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumSize(14, 16);
}

void LockMark::draw(view::Canvas& canvas, double width, double height, const view::Color& colour) {
    // In a 20 x 20 control the mark stays 14 x 16, so ox is 3, oy is 2 and the body starts at y
    // 9.2.
    const double w = std::min(width, 14.0), h = std::min(height, 16.0);
    const double ox = (width - w) / 2, oy = (height - h) / 2;
    canvas.rect({ox + 1, oy + 0.45 * h, w - 2, 0.55 * h}, colour);
    const view::Vec2 c{ox + w / 2, oy + 0.45 * h};
    const double r = (w - 5) / 2;
    canvas.arc(c, r, view::PI, 2 * view::PI, 12, colour, 2.0, true);
    // Short legs from the shackle's ends down to the body.
    canvas.line({c.x - r, c.y}, {c.x - r, c.y + 1}, colour, 2.0);
    canvas.line({c.x + r, c.y}, {c.x + r, c.y + 1}, colour, 2.0);
}

void LockMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    view::QtCanvas canvas(p);
    draw(canvas, width(), height(), color);
}

}  // namespace qv::ui
