// The dojo window's path picture, its drawing records and its highlighted
// station, as the tests read and set them.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <vector>

#include "ui/heroes/dojo_window.h"

namespace qv::ui {
struct DojoWindowProbe {
    static QWidget* path(DojoWindowScript* w) { return w->_pfad; }
    static const std::vector<view::DrawnTextLine>& lines(DojoWindowScript* w) { return w->letzte_zeilen; }
    static QRectF tooltip_box(DojoWindowScript* w) { return w->letzter_tooltip_kasten; }
    static int hover(DojoWindowScript* w) { return w->_hover; }
    // As the pointer does: the station highlighted, the path repainted.
    static void set_hover(DojoWindowScript* w, int index) { w->set_hover(index); }
    // Paints the path as its paint event does, onto any painter.
    static void draw(DojoWindowScript* w, QPainter& p, QSizeF size) { w->_zeichnen(p, size); }
    // Drops the highlight without a repaint, as if none had been set.
    static void clear_hover(DojoWindowScript* w) { w->_hover = -1; }
};
}  // namespace qv::ui
