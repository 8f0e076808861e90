#include "view/kept_layer.h"

#include <QPainter>
#include <QPaintDevice>

#include <cmath>

#include "view/qt_canvas.h"

namespace qv::view {

void KeptLayer::draw(QtCanvas& canvas, const LayerKey& key, const std::function<void(Canvas&)>& paint) {
    QPainter& painter = canvas.painter();
    const QPaintDevice* device = painter.device();
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    const int w = device ? int(std::ceil(device->width() * ratio)) : 0;
    const int h = device ? int(std::ceil(device->height() * ratio)) : 0;
    LayerKey full = key;
    full.add(w).add(h).add(ratio);
    if (w <= 0 || h <= 0) {
        paint(canvas);
        return;
    }
    if (!picture_.isNull() && full == picture_key_) {
        ++hits_;
    } else if (!(full == last_key_) || ++frames_alike_ < FRAMES_BEFORE_PICTURE) {
        // New inputs, or inputs not yet held long enough: drawn directly.
        if (!(full == last_key_)) {
            last_key_ = std::move(full);
            frames_alike_ = 1;
        }
        paint(canvas);
        return;
    } else {
        if (picture_.width() != w || picture_.height() != h)
            picture_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(Qt::transparent);
        {
            QPainter p(&picture_);
            QtCanvas on_picture(p);
            on_picture.set_transform(canvas.transform());
            paint(on_picture);
        }
        picture_key_ = std::move(full);
        ++made_;
    }
    painter.save();
    painter.resetTransform();
    painter.setOpacity(1.0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QtCanvas::draw_in_bands(painter, QPointF(0, 0), picture_);
    painter.restore();
}

void KeptLayer::clear() {
    picture_ = QImage();
    picture_key_ = {};
    last_key_ = {};
    frames_alike_ = 0;
}

}  // namespace qv::view
