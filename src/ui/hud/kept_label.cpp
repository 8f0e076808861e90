#include "ui/hud/kept_label.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "ui/hud/kept_look.h"

namespace qv::ui {

KeptLabel::KeptLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

KeptLabel::Look KeptLabel::current() const {
    return {text(), size(), font(), palette().color(foregroundRole()).rgba(), int(alignment()), isEnabled(),
            devicePixelRatioF()};
}

void KeptLabel::paintEvent(QPaintEvent* event) {
    if (rendering_) {
        QLabel::paintEvent(event);
        return;
    }
    const Look now = current();
    if (!(now == look_)) {
        look_ = now;
        picture_ = QImage();
        steady_ = 0;
    }
    if (KeptLook::enabled && !picture_.isNull()) {
        QPainter p(this);
        p.drawImage(at_, picture_);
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
    if (!(current() == look_) || steady_ < KeptLook::STEADY || size().isEmpty()) return;
    const qreal ratio = look_.ratio;
    QImage img(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::transparent);
    rendering_ = true;
    render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    rendering_ = false;
    // Cut to the drawn pixels (premultiplied: an untouched pixel is 0).
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (row[x] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right < 0) {
        // Nothing drawn: a transparent pixel stands for it.
        picture_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        picture_.fill(Qt::transparent);
        at_ = {};
    } else {
        const QRect drawn(QPoint(left, top), QPoint(right, bottom));
        picture_ = img.copy(drawn);
        picture_.setDevicePixelRatio(ratio);
        at_ = QPointF(drawn.topLeft()) / ratio;
    }
    ++made_;
}

}  // namespace qv::ui
