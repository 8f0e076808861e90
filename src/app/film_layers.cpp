/*
 * Both layers paint through a QtCanvas wrapped around a QPainter that lives for one paint event.
 */
#include "app/film_layers.h"

#include <QPainter>

#include "view/qt_canvas.h"
#include "view/trailer.h"

namespace qv::app {

CapsuleLayer::CapsuleLayer(QWidget* parent) : QWidget(parent) {
    setObjectName("TrailerCapsule");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt skips clearing the background for this widget, so the capsule's drawing must cover every
    // pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CapsuleLayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    view::QtCanvas canvas(painter);
    capsule.draw(canvas);
}

TrailerOverlay::TrailerOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName("TrailerOverlay");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TrailerOverlay::set_caption(const std::string& text, double t, double hold, bool low) {
    text_ = text;
    t_ = t;
    hold_ = hold;
    low_ = low;
    // Qt merges pending repaints, so of several calls before the next paint only the last caption
    // is drawn.
    update();
}

void TrailerOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    view::QtCanvas canvas(painter);
    view::Trailer::draw_caption(canvas, text_, t_, hold_, width(), height(), low_);
}

}  // namespace qv::app
