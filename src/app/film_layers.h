// The two layers the trailer adds over the game: the store capsule image
// (drawing layer 90, hidden until its beat) and the caption overlay (layer
// 100, above the game view, the HUD and the capsule). Both cover the whole
// window and let every mouse event pass.
#pragma once

#include <QWidget>

#include <string>

#include "view/capsule.h"

namespace qv::app {

class CapsuleLayer : public QWidget {
public:
    static constexpr int LAYER = 90;
    explicit CapsuleLayer(QWidget* parent = nullptr);
    view::Capsule capsule;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TrailerOverlay : public QWidget {
public:
    static constexpr int LAYER = 100;
    explicit TrailerOverlay(QWidget* parent = nullptr);
    // Stores the caption and asks for a redraw; the next draw shows it at the
    // window's size then.
    void set_caption(const std::string& text, double t, double hold, bool low = false);
    const std::string& text() const { return text_; }
    double t() const { return t_; }
    double hold() const { return hold_; }
    bool low() const { return low_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string text_;
    double t_ = 0.0;
    double hold_ = 1.0;
    bool low_ = false;
};

}  // namespace qv::app
