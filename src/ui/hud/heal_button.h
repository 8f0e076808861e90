// HealButton: a button of the HUD's heal row. The battle view below redraws
// every frame, and with it every control over it, so the style's drawing
// would run thirty times a second for a look that changes only with the
// cost, the enabling, the press or the hover. Its frame (the style sheet's
// rounded fill and border, some 70 us a paint) and its cost are each drawn
// once into a picture of their own (KeptLook) and then only copied. The
// frame's picture, whose border overlaps its fill, differs over the window's
// pixels from the style's own drawing by at most one in a channel (the
// blends round in another order); the cost's picture leaves its pixels.
#pragma once

#include <QPushButton>

#include "ui/hud/kept_look.h"

namespace qv::ui {

class HealButton : public QPushButton {
    Q_OBJECT

public:
    explicit HealButton(const QString& text, QWidget* parent = nullptr);

    // How often the cost's picture was made (the tests count it).
    int looks_drawn() const { return kept_.made_count(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A new style, palette or font draws the look anew.
    void changeEvent(QEvent* event) override;

private:
    struct Look {
        QString text;
        QSize size;
        QFont font;
        qreal ratio = 1.0;
        bool enabled = false, down = false, hovered = false;
        bool operator==(const Look&) const = default;
    };
    Look current() const;

    KeptLook kept_{1};
    Look drawn_;
};

}  // namespace qv::ui
