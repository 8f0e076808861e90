// KeptLook: a look the HUD draws on every frame of the battle view below it,
// kept as the pictures of its drawing steps. A control over a translucent
// window is painted again whenever the window is, thirty times a second;
// its look changes far less often. Each step (a fill, a text, an icon) is
// drawn once into a transparent picture of its own and then only copied.
//
// One picture per step, not one for the whole look: a step drawn over the
// window's pixels leaves what its own picture drawn there leaves (both blend
// the same premultiplied colour the same way), but two steps blended into
// one picture first and then over the window round differently where they
// overlap. Copied in order, the steps' pictures leave the pixels of drawing.
//
// The pictures lie on the target's pixel grid (an integer origin), so a step
// at a fractional position covers the same pixels in its picture as on the
// target; each is cut to the pixels it drew.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

namespace qv::ui {

class KeptLook {
public:
    using Step = std::function<void(QPainter&)>;

    // Off: every look is drawn directly (the tests compare both ways).
    static bool enabled;
    static constexpr int STEADY = 2;

    // Pictures are made once the look has been painted alike `steady` times
    // in a row (1: on its first paint).
    explicit KeptLook(int steady = STEADY) : steady_needed_(steady) {}

    // Paints the look. `unchanged` says the look is the one painted last
    // time (the caller compares everything it depends on). A look that has
    // just changed is drawn directly; one painted alike for `steady` paints
    // in a row is made into pictures, which later paints copy (a look that moves
    // on every frame, such as a pulse, never pays for pictures it cannot
    // use). `area` is the part of the painter's device (logical px) the steps
    // draw in, `ratio` the device's pixel ratio. With keeping off every paint
    // draws directly. Returns true when the look came from the pictures.
    bool paint(QPainter& p, bool unchanged, const QRect& area, qreal ratio, const std::vector<Step>& steps);

    // Drops the pictures.
    void clear() {
        layers_.clear();
        made_ = false;
        steady_ = 0;
    }
    bool holds() const { return made_; }
    // How often the pictures were made (the tests count it).
    int made_count() const { return made_count_; }

    // A step's picture (device px at `ratio`, its top left at `at` in
    // logical px) cut to the pixels drawn; false when it drew none.
    static bool cut_to_drawn(QImage& picture, QPointF& at, qreal ratio);

private:
    struct Layer {
        QImage image;    // cut to the drawn pixels
        QPointF at;      // its top left on the target (logical px)
    };
    void make(const QPainter& p, const QRect& area, qreal ratio, const std::vector<Step>& steps);

    std::vector<Layer> layers_;
    bool made_ = false;
    int steady_needed_;
    int steady_ = 0;
    int made_count_ = 0;
};

}  // namespace qv::ui
