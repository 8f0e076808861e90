/*
 * Stacks one content widget and any number of layers over the full window area, resizes them
 * together, and offers key presses to a list of handlers.
 */
#include "ui/main_window.h"

#include <QKeyEvent>

namespace qv::ui {

MainWindow::MainWindow() : QWidget(nullptr) {
    setObjectName("Main");
    setWindowTitle("Quorvanth");
    setFocusPolicy(Qt::StrongFocus);
}

void MainWindow::set_content(QWidget* content) {
    content_ = content;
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
    // Held as a QPointer, which turns null when the layer is deleted elsewhere, so resizeEvent can
    // skip it.
    layers_.emplace_back(layer);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Order matters: the first handler returning true ends the search.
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
    if (content_) content_->setGeometry(rect());
    for (const QPointer<QWidget>& layer : layers_) {
        if (layer) layer->setGeometry(rect());
    }
}

}  // namespace qv::ui
