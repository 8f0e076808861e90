#include "ui/frame/mobile_canvas.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <algorithm>

namespace qv::ui {

QRectF MobileCanvas::fitted(QSize canvas, QSize window) {
    if (canvas.isEmpty() || window.isEmpty()) return {};
    const double scale = std::min(static_cast<double>(window.width()) / canvas.width(),
                                  static_cast<double>(window.height()) / canvas.height());
    const double w = canvas.width() * scale;
    const double h = canvas.height() * scale;
    return {(window.width() - w) / 2.0, (window.height() - h) / 2.0, w, h};
}

MobileCanvas::MobileCanvas(QSize canvas, QColor background, QWidget* parent)
    : QGraphicsView(parent), canvas_(canvas), scene_(new QGraphicsScene(this)) {
    setObjectName("MobileCanvas");
    scene_->setSceneRect(QRectF(QPointF(0, 0), QSizeF(canvas_)));
    setScene(scene_);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundBrush(background);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The content repaints itself every frame: redraw what it marks, no more.
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
}

void MobileCanvas::set_content(QWidget* content) {
    if (proxy_) {
        QWidget* old = proxy_->widget();
        proxy_->setWidget(nullptr);  // hands the old widget back without a parent
        delete proxy_;
        proxy_ = nullptr;
        if (old) {  // kept (hidden) until the canvas goes, as a child window would be
            old->hide();
            old->setParent(this);
        }
    }
    content_ = content;
    if (!content_) return;
    content_->setParent(nullptr);
    content_->setGeometry(QRect(QPoint(0, 0), canvas_));
    proxy_ = scene_->addWidget(content_);
    proxy_->setPos(0, 0);
    proxy_->resize(QSizeF(canvas_));
    fit();
}

void MobileCanvas::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    fit();
}

// The scale of fitted(); the view centres the scaled canvas in its viewport
// (QGraphicsView::fitInView would leave a margin of its own).
void MobileCanvas::fit() {
    const QRectF r = fitted(canvas_, viewport()->size());
    const double scale = r.isEmpty() ? 1.0 : r.width() / canvas_.width();
    setTransform(QTransform::fromScale(scale, scale));
    centerOn(scene_->sceneRect().center());
}

}  // namespace qv::ui
