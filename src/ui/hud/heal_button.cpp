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
    return {text(), size(), font(), devicePixelRatioF(), isEnabled(), isDown(), underMouse()};
}

void HealButton::changeEvent(QEvent* event) {
    const QEvent::Type t = event->type();
    if (t == QEvent::StyleChange || t == QEvent::PaletteChange || t == QEvent::FontChange) kept_.clear();
    QPushButton::changeEvent(event);
}

void HealButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Look now = current();
    // The look painted last time, kept: its pictures, without the style's
    // option (its icon size alone asks the style for a metric).
    if (!hasFocus() && KeptLook::enabled && now == drawn_ && kept_.holds()) {
        kept_.paint(p, true, rect(), now.ratio, {});
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    // Focused (its focus frame) or with keeping off: as the button draws itself.
    if (hasFocus() || !KeptLook::enabled) {
        kept_.clear();
        style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
        return;
    }
    // The style draws a push button as its frame, then its label in the
    // contents rectangle: each is kept as a picture of its own.
    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const bool unchanged = now == drawn_;
    drawn_ = now;
    kept_.paint(p, unchanged, rect(), now.ratio,
                {[&](QPainter& q) { style()->drawControl(QStyle::CE_PushButtonBevel, &option, &q, this); },
                 [&](QPainter& q) { style()->drawControl(QStyle::CE_PushButtonLabel, &label, &q, this); }});
}

}  // namespace qv::ui
