#include "ui/hud/heal_button.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace qv::ui {

HealButton::HealButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAttribute(Qt::WA_Hover);
}

HealButton::Look HealButton::current() const {
    return {text(), size(), font(), devicePixelRatioF(), isEnabled(), isDown(), underMouse(), hasFocus()};
}

void HealButton::changeEvent(QEvent* event) {
    const QEvent::Type t = event->type();
    if (t == QEvent::StyleChange || t == QEvent::PaletteChange || t == QEvent::FontChange) picture_ = QPixmap();
    QPushButton::changeEvent(event);
}

void HealButton::paintEvent(QPaintEvent*) {
    const Look now = current();
    if (picture_.isNull() || !(now == drawn_)) {
        // The look drawn into the picture as the button would draw itself.
        QPixmap pic(size() * now.ratio);
        pic.setDevicePixelRatio(now.ratio);
        pic.fill(Qt::transparent);
        QStyleOptionButton option;
        initStyleOption(&option);
        QPainter look(&pic);
        look.setFont(font());
        style()->drawControl(QStyle::CE_PushButton, &option, &look, this);
        look.end();
        picture_ = pic;
        drawn_ = now;
        ++looks_drawn_;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

}  // namespace qv::ui
