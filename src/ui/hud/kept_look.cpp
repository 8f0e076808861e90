#include "ui/hud/kept_look.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

bool KeptLook::enabled = true;

namespace {

// The smallest rectangle holding every pixel a step drew (premultiplied:
// an untouched pixel is 0); empty when it drew none. A row is first tested
// whole (a loop the compiler widens), and only a row with pixels searched
// for its ends, left and right only past what is already found.
QRect drawn_pixels(const QImage& img) {
    const int w = img.width(), h = img.height();
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        QRgb any = 0;
        for (int x = 0; x < w; ++x) any |= row[x];
        if (any == 0) continue;
        int first = 0;
        while (first < left && row[first] == 0) ++first;
        int last = w - 1;
        while (last > right && row[last] == 0) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void draw_directly(QPainter& p, const std::vector<KeptLook::Step>& steps) {
    for (const KeptLook::Step& step : steps) {
        p.save();
        step(p);
        p.restore();
    }
}

}  // namespace

bool KeptLook::paint(QPainter& p, bool unchanged, const QRect& area, qreal ratio, const std::vector<Step>& steps) {
    if (!unchanged) {
        layers_.clear();
        made_ = false;
        steady_ = 0;
    }
    if (!enabled) {
        draw_directly(p, steps);
        return false;
    }
    if (!made_) {
        if (++steady_ < steady_needed_) {
            draw_directly(p, steps);
            return false;
        }
        make(p, area, ratio, steps);
    }
    p.save();
    p.setOpacity(1.0);
    for (const Layer& layer : layers_) p.drawImage(layer.at, layer.image);
    p.restore();
    return true;
}

bool KeptLook::cut_to_drawn(QImage& picture, QPointF& at, qreal ratio) {
    const QRect drawn = drawn_pixels(picture);
    if (drawn.isEmpty()) return false;
    // A copy, not the painted picture itself: that one would keep the
    // painter's working memory for as long as it is kept.
    picture = picture.copy(drawn);
    picture.setDevicePixelRatio(ratio);
    at += QPointF(drawn.topLeft()) / ratio;
    return true;
}

void KeptLook::make(const QPainter& p, const QRect& area, qreal ratio, const std::vector<Step>& steps) {
    // The steps start from the target painter's state, as drawn directly.
    const QPainter::RenderHints hints = p.renderHints();
    const QFont font = p.font();
    const qreal opacity = p.opacity();
    layers_.clear();
    const QSize device(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)));
    for (const Step& step : steps) {
        if (device.isEmpty()) break;
        QImage img(device, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(ratio);
        img.fill(Qt::transparent);
        QPainter q(&img);
        q.setRenderHints(hints);
        q.setFont(font);
        q.setOpacity(opacity);
        q.translate(-area.topLeft());
        step(q);
        q.end();
        QPointF at = area.topLeft();
        if (cut_to_drawn(img, at, ratio)) layers_.push_back({std::move(img), at});
    }
    made_ = true;
    ++made_count_;
}

}  // namespace qv::ui
