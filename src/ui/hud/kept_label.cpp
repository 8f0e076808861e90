/*
 * Paints a label from two kept pictures, the styled background and the text above it, so that a
 * repeated repaint costs little more than image copies. Each paint compares the current look with
 * the last; a difference drops the text picture and restarts the count of steady paints. When the
 * count is reached, a zero timer has the picture made after the paint event, by rendering the
 * widget into an image.
 */
#include "ui/hud/kept_label.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include "ui/hud/kept_look.h"

namespace qv::ui {

KeptLabel::KeptLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // The styled background is drawn here (paint_background), not by the
    // toolkit before the paint event, so that it can come from its picture.
    setAttribute(Qt::WA_NoSystemBackground);
}

KeptLabel::Look KeptLabel::current() const {
    return {text(), size(), font(), palette().color(foregroundRole()).rgba(), int(alignment()), isEnabled(),
            devicePixelRatioF(), styleSheet()};
}

void KeptLabel::changeEvent(QEvent* event) {
    const QEvent::Type t = event->type();
    // Ground holds neither style nor palette, so without this a change of either would compare as
    // unchanged and the old background would be copied on.
    if (t == QEvent::StyleChange || t == QEvent::PaletteChange) ground_kept_.clear();
    QLabel::changeEvent(event);
}

// As the toolkit draws a styled widget's background before its paint event
// (the label leaves that to this, with WA_NoSystemBackground), from its
// picture while it stays.
void KeptLabel::paint_background(const QRegion& region) {
    if (!testAttribute(Qt::WA_StyledBackground)) {
        ground_kept_.clear();
        return;
    }
    QPainter p(this);
    p.setClipRegion(region);
    QStyleOption option;
    option.initFrom(this);
    const Ground now{size(), devicePixelRatioF(), int(option.state), styleSheet()};
    const bool unchanged = now == ground_;
    ground_ = now;
    ground_kept_.paint(p, unchanged, rect(), now.ratio,
                       {[&](QPainter& q) { style()->drawPrimitive(QStyle::PE_Widget, &option, &q, this); }});
}

void KeptLabel::paintEvent(QPaintEvent* event) {
    // Entered from render() in make_picture: the background is skipped, so the image receives the
    // label's own drawing alone.
    if (rendering_) {
        QLabel::paintEvent(event);
        return;
    }
    const Look now = current();
    if (!(now == look_)) {
        look_ = now;
        text_ = QImage();
        made_look_ = false;
        steady_ = 0;
    }
    paint_background(event->region());
    if (KeptLook::enabled && made_look_) {
        // A null picture while made_look_ is set means the label drew no pixels, so there is
        // nothing to copy.
        if (!text_.isNull()) {
            QPainter p(this);
            p.drawImage(text_at_, text_);
        }
        return;
    }
    QLabel::paintEvent(event);
    if (KeptLook::enabled && ++steady_ >= KeptLook::STEADY && !pending_) {
        pending_ = true;
        QTimer::singleShot(0, this, [this] { make_picture(); });
    }
}

void KeptLabel::make_picture() {
    pending_ = false;
    // The look can change between the paint that set the timer and this call; no picture is made
    // then, and later paints queue another try.
    if (!(current() == look_) || steady_ < KeptLook::STEADY || size().isEmpty()) return;
    const qreal ratio = look_.ratio;
    QImage img(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::transparent);
    rendering_ = true;
    render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    rendering_ = false;
    text_at_ = {};
    if (!KeptLook::cut_to_drawn(img, text_at_, ratio)) img = QImage();
    text_ = std::move(img);
    made_look_ = true;
    ++made_;
}

}  // namespace qv::ui
