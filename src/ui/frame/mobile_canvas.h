// The mobile layout's canvas: the window's content (the battle view and what
// lies over it) is laid out for a fixed canvas of 800 x 400 and drawn scaled
// to the window, keeping its proportions; bands of the background colour
// fill the rest. Input reaches the content in canvas coordinates.
#pragma once

#include <QGraphicsView>
#include <QRectF>
#include <QSize>

class QGraphicsProxyWidget;
class QGraphicsScene;

namespace qv::ui {

class MobileCanvas : public QGraphicsView {
    Q_OBJECT

public:
    // Where a canvas of that size lands in a window of that size: the
    // largest rectangle of the canvas's proportions, centred.
    static QRectF fitted(QSize canvas, QSize window);

    MobileCanvas(QSize canvas, QColor background, QWidget* parent = nullptr);

    // The widget laid out on the canvas (it loses its parent; nullptr clears).
    void set_content(QWidget* content);
    QWidget* content() const { return content_; }
    QSize canvas_size() const { return canvas_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QSize canvas_;
    QGraphicsScene* scene_ = nullptr;
    QGraphicsProxyWidget* proxy_ = nullptr;
    QWidget* content_ = nullptr;
};

}  // namespace qv::ui
