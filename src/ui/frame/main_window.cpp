/*
 * Keeps the content, the optional scaled canvas and the layers at the window's size, and offers
 * key presses to the registered handlers. Once a canvas exists it owns the content's layout, so
 * set_content and resizeEvent go through it instead of touching the content.
 */
#include "ui/frame/main_window.h"

#include <QKeyEvent>

#include "ui/frame/mobile_canvas.h"

namespace qv::ui {

MainWindow::MainWindow() : QWidget(nullptr) {
    setObjectName("Main");
    setWindowTitle("Quorvanth");
    setFocusPolicy(Qt::StrongFocus);
}

void MainWindow::set_content(QWidget* content) {
    content_ = content;
    if (canvas_) {
        canvas_->set_content(content_);
        return;
    }
    if (content_) {
        content_->setParent(this);
        content_->setGeometry(rect());
        content_->show();
    }
}

void MainWindow::add_layer(QWidget* layer) {
    if (!layer) return;
    layer->setParent(this);
    layer->setGeometry(rect());
    layer->show();
    layer->raise();
    layers_.emplace_back(layer);
}

void MainWindow::use_canvas(QSize canvas, QColor background) {
    // A second call changes nothing: the first size and background stay.
    if (canvas_) return;
    canvas_ = new MobileCanvas(canvas, background, this);
    canvas_->setGeometry(rect());
    canvas_->show();
    canvas_->lower();  // windows embedded later lie over it
    // Content set before the switch moves into the canvas here; later content gets there through
    // set_content.
    if (content_) canvas_->set_content(content_);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    for (const KeyHandler& handler : key_handlers_) {
        if (handler(event)) {
            event->accept();
            return;
        }
    }
    event->ignore();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (canvas_) canvas_->setGeometry(rect());
    else if (content_) content_->setGeometry(rect());
    for (const QPointer<QWidget>& layer : layers_) {
        // The list holds QPointers, so a layer deleted elsewhere reads as null and is skipped.
        if (layer) layer->setGeometry(rect());
    }
}

}  // namespace qv::ui
