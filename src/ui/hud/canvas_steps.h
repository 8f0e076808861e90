// CanvasSteps: a canvas that draws nothing itself and turns every drawing
// call made on it into a KeptLook step of its own, which draws that call on
// a QtCanvas over the step's painter. A drawing made of several primitives
// that overlap (an icon's strokes) is so kept as one picture per primitive,
// which copied in order leave the pixels of drawing it (see KeptLook).
//
// Measures are answered at once by the canvas given; the transform, opacity
// and sampling set on this canvas go with each later step. The calls that
// answer whether a kept copy exists (kept_texture_rect, kept_stack) answer
// no, so the caller draws the pictures themselves. It is meant for shapes
// and pictures: a text is a plain text() step, and text_cached() draws one
// too (the canvas's picture of a cached text is not used).
#pragma once

#include <vector>

#include "ui/hud/kept_look.h"
#include "view/canvas.h"

namespace qv::ui {

class CanvasSteps : public view::Canvas {
public:
    explicit CanvasSteps(view::Canvas& measure) : measure_(measure) {}

    const std::vector<KeptLook::Step>& steps() const { return steps_; }

    void line(view::Vec2 a, view::Vec2 b, const view::Color& c, double width, bool smooth = false) override;
    void polyline(std::span<const view::Vec2> points, const view::Color& c, double width,
                  bool smooth = false) override;
    void polygon(std::span<const view::Vec2> points, const view::Color& c) override;
    void textured_polygon(std::span<const view::Vec2> points, std::span<const view::Vec2> uvs,
                          const view::Texture& texture, const view::Color& c) override;
    void disc(view::Vec2 centre, double radius, const view::Color& c) override;
    void rect(const view::Rect& r, const view::Color& c) override;
    void rect_outline(const view::Rect& r, const view::Color& c, double width) override;
    void texture_rect(const view::Texture& texture, const view::Rect& dst, const view::Rect& src,
                      const view::Color& modulate) override;
    void text(view::Vec2 pos, std::string_view text, const view::TextStyle& style) override;
    void ring(view::Vec2 centre, double radius, const view::Color& c, double width) override;
    double text_width(std::string_view text, double size) override { return measure_.text_width(text, size); }
    double text_ascent(double size) override { return measure_.text_ascent(size); }
    double text_descent(double size) override { return measure_.text_descent(size); }

    void set_transform(const view::Transform& t) override { state_.transform = t; }
    view::Transform transform() const override { return state_.transform; }
    void set_nearest(bool on) override { state_.nearest = on; }
    void set_opacity(double opacity) override { state_.opacity = opacity; }

private:
    struct State {
        view::Transform transform;
        bool nearest = false;
        double opacity = -1;  // < 0: the painter's own
    };
    using Draw = std::function<void(view::Canvas&)>;
    // A step drawing `draw` in the state of now.
    void add(Draw draw);
    // The text step (the file's one text routine); returns the text's width.
    double _txt(view::Vec2 pos, std::string_view s, const view::TextStyle& style);

    view::Canvas& measure_;
    State state_;
    std::vector<KeptLook::Step> steps_;
};

}  // namespace qv::ui
