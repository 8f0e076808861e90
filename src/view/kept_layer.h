// A layer of the window kept as a picture of the painted widget's size: the
// backdrop behind the fighters changes only on a scene fade, a march, a
// shake or a resize, so most frames show the kept picture instead of drawing
// its tiles, decor and ground again.
//
// The kept picture is drawn over the widget's cleared (transparent) area,
// where a source-over draw of it leaves exactly the pixels the direct drawing
// would leave; the caller uses it only there. A frame whose inputs differ
// from the last frame's is drawn directly (a march or a shake changes them
// every frame, and painting the picture then would cost more than it saves);
// the picture is made on the third frame with the same inputs. Not on the
// second: the window paints about 30 frames a second over 20 steps of the
// game, so inputs that move with the steps often hold for two frames.
#pragma once

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

class QPainter;

namespace qv::view {

class Canvas;
class QtCanvas;

// What a layer's drawing depends on, as one byte string.
class LayerKey {
public:
    template <typename T>
        requires std::is_trivially_copyable_v<T>
    LayerKey& add(const T& value) {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    LayerKey& add(std::string_view text) {
        add(text.size());
        bytes_.append(text);
        return *this;
    }
    const std::string& bytes() const { return bytes_; }
    bool operator==(const LayerKey&) const = default;

private:
    std::string bytes_;
};

class KeptLayer {
public:
    // Draws the layer onto the canvas's widget: from the kept picture when
    // `key` (with the device size added) is the one it was made with, else
    // through `paint`: directly onto `canvas`, or into a new picture once
    // the key held for three frames. A canvas on the picture starts at the
    // transform `canvas` has. The painter's state is left as it was.
    //
    // `shift` (device pixels) moves the layer: it is drawn at the canvas's
    // transform moved by it, and the kept picture, made unmoved with
    // `margin` device pixels around the widget, is drawn moved by it. A
    // shift beyond the margin is drawn directly.
    void draw(QtCanvas& canvas, const LayerKey& key, const std::function<void(Canvas&)>& paint, QPoint shift = {},
              int margin = 0);
    // Forgets the picture (its bytes go).
    void clear();
    bool holds_picture() const { return !picture_.isNull(); }
    // Frames shown from the picture, and pictures made, since the start.
    int64_t hits() const { return hits_; }
    int64_t made() const { return made_; }
    std::size_t bytes() const { return std::size_t(picture_.sizeInBytes()); }

private:
    static constexpr int FRAMES_BEFORE_PICTURE = 3;
    LayerKey picture_key_, last_key_;
    int frames_alike_ = 0;  // frames in a row with last_key_
    QImage picture_;
    int64_t hits_ = 0, made_ = 0;
};

}  // namespace qv::view
