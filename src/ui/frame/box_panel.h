// A panel that draws one style box behind its children and keeps the box's
// content margins.
#pragma once

#include <QPainter>
#include <QWidget>

#include "ui/frame/style_box.h"

namespace qv::ui {

class BoxPanel : public QWidget {
public:
    explicit BoxPanel(StyleBox box, QWidget* parent = nullptr) : QWidget(parent), box_(std::move(box)) {
        setContentsMargins(box_.content);
    }
    const StyleBox& box() const { return box_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        box_.paint(p, QRectF(rect()));
    }

private:
    StyleBox box_;
};

}  // namespace qv::ui
