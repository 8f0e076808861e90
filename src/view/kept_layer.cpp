/*
 * Chooses for each frame between painting a layer directly and showing a stored picture of it. The
 * full key decides: a match with the picture's key shows the picture, a repeated key counts
 * towards making one, and a new key restarts the count. A newly made picture is shown in the same
 * frame.
 */
#include "view/kept_layer.h"

#include <QPainter>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "view/qt_canvas.h"

namespace qv::view {

void KeptLayer::draw(QtCanvas& canvas, const LayerKey& key, const std::function<void(Canvas&)>& paint, QPoint shift,
                     int margin) {
    QPainter& painter = canvas.painter();
    const QPaintDevice* device = painter.device();
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    const int w = device ? int(std::ceil(device->width() * ratio)) : 0;
    const int h = device ? int(std::ceil(device->height() * ratio)) : 0;
    margin = std::max(0, margin);
    const Transform still = canvas.transform();
    // The transform moved by whole device pixels.
    const auto moved = [&](double dx, double dy) {
        Transform t = still;
        t.offset = t.offset + Vec2{dx / ratio, dy / ratio};
        return t;
    };
    const auto direct = [&] {
        canvas.set_transform(moved(shift.x(), shift.y()));
        paint(canvas);
        canvas.set_transform(still);
    };
    LayerKey full = key;
    // Size, ratio and margin join the key, so a resize or a move to another pixel ratio cannot
    // show an outdated picture. The shift stays out, which lets one picture serve every shift
    // within the margin.
    full.add(w).add(h).add(ratio).add(margin);
    if (w <= 0 || h <= 0 || std::abs(shift.x()) > margin || std::abs(shift.y()) > margin) {
        direct();
        return;
    }
    if (!picture_.isNull() && full == picture_key_) {
        // The count rises only when the key equals the last one: the first frame sets 1, the
        // second reaches 2 and is still direct, the third reaches 3 and falls through to the
        // picture.
        ++hits_;
    } else if (!(full == last_key_) || ++frames_alike_ < FRAMES_BEFORE_PICTURE) {
        // New inputs, or inputs not yet held long enough: drawn directly.
        if (!(full == last_key_)) {
            last_key_ = std::move(full);
            frames_alike_ = 1;
        }
        direct();
        return;
    } else {
        const int pw = w + 2 * margin, ph = h + 2 * margin;
        if (picture_.width() != pw || picture_.height() != ph)
            picture_ = QImage(pw, ph, QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the picture is drawn below.
            QPainter p(&picture_);
            QtCanvas on_picture(p);
            // Painting is offset by the margin, and the final draw subtracts it again: with margin
            // 8 and shift 3 the picture lands at -5 device pixels.
            on_picture.set_transform(moved(margin, margin));
            paint(on_picture);
        }
        picture_key_ = std::move(full);
        ++made_;
    }
    painter.save();
    painter.resetTransform();
    painter.setOpacity(1.0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QtCanvas::draw_in_bands(painter, QPointF((shift.x() - margin) / ratio, (shift.y() - margin) / ratio), picture_);
    painter.restore();
}

void KeptLayer::clear() {
    picture_ = QImage();
    picture_key_ = {};
    last_key_ = {};
    frames_alike_ = 0;
}

}  // namespace qv::view
