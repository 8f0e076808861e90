// LockMark: a 14 x 16 padlock for locked entries, centred in its control;
// takes no input.
#pragma once

#include <QWidget>

#include "view/canvas.h"

namespace qv::ui {

class LockMark : public QWidget {
    Q_OBJECT

public:
    explicit LockMark(QWidget* parent = nullptr);
    view::Color color = view::Color::hex("c9884a");

    // The padlock for a control of this size.
    static void draw(view::Canvas& canvas, double width, double height, const view::Color& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qv::ui
