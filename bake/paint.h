// Small drawing helpers every part of the baker shares.
#pragma once

#include <QImage>

namespace qv::bake {

inline constexpr double PI = 3.14159265358979323846;

// A transparent picture of that size, premultiplied like everything baked.
inline QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

}  // namespace qv::bake
