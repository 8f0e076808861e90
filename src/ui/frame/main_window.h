// The game's main window: a parentless top-level widget that holds the
// battle view and the layers over it (the HUD's, the revive layer). Key
// presses that no control took reach it and go through its unhandled-key
// handlers in order (the window service's Esc first, then the HUD's).
#pragma once

#include <QPointer>
#include <QColor>
#include <QSize>
#include <QWidget>
#include <functional>
#include <vector>

namespace qv::ui {

class MobileCanvas;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    using KeyHandler = std::function<bool(QKeyEvent*)>;

    MainWindow();

    // Handlers run in the order added until one returns true.
    void add_unhandled_key_handler(KeyHandler handler) { key_handlers_.push_back(std::move(handler)); }
    // The widget that fills the window (the battle view).
    void set_content(QWidget* content);
    QWidget* content() const { return content_; }
    // A layer over the content (the HUD's, the revive layer): a child kept at
    // the window's size, stacked above everything added before it.
    void add_layer(QWidget* layer);
    // The mobile layout: from now on the content is laid out for a fixed
    // canvas of that size and drawn scaled to the window (MobileCanvas).
    void use_canvas(QSize canvas, QColor background);
    MobileCanvas* canvas() const { return canvas_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<KeyHandler> key_handlers_;
    QWidget* content_ = nullptr;
    std::vector<QPointer<QWidget>> layers_;
    MobileCanvas* canvas_ = nullptr;
};

}  // namespace qv::ui
