// A canvas that keeps every call, for tests: what was drawn, where, in which
// colour, under which transform. Textures are kept by their picture key only,
// so recording never extends a texture's life.
#pragma once

#include <string>
#include <vector>

#include "view/canvas.h"

namespace qv::view {

enum class OpKind { Line, Polyline, Polygon, TexturedPolygon, Disc, Rect, RectOutline, Texture, Text };

struct DrawOp {
    OpKind kind{};
    std::vector<Vec2> points;  // line ends, polyline and polygon points, disc centre
    std::vector<Vec2> uvs;
    Color color;
    double width = 0.0;        // line width; disc radius
    bool smooth = false;
    qint64 texture = 0;        // cacheKey of the picture, 0 for none
    int texture_w = 0;
    int texture_h = 0;
    Rect dst;
    Rect src;
    std::string text;
    TextStyle style;
    Transform transform;
    bool nearest = false;
};

class RecordingCanvas final : public Canvas {
public:
    void line(Vec2 a, Vec2 b, const Color& c, double width, bool smooth = false) override;
    void polyline(std::span<const Vec2> points, const Color& c, double width,
                  bool smooth = false) override;
    void polygon(std::span<const Vec2> points, const Color& c) override;
    void textured_polygon(std::span<const Vec2> points, std::span<const Vec2> uvs,
                          const Texture& texture, const Color& c) override;
    void disc(Vec2 centre, double radius, const Color& c) override;
    void rect(const Rect& r, const Color& c) override;
    void rect_outline(const Rect& r, const Color& c, double width) override;
    void texture_rect(const Texture& texture, const Rect& dst, const Rect& src,
                      const Color& modulate) override;
    void text(Vec2 pos, std::string_view text, const TextStyle& style) override;
    // A fixed advance of 0.55 x size per character, the same on every machine.
    double text_width(std::string_view text, double size) override;
    void set_transform(const Transform& t) override { transform_ = t; }
    Transform transform() const override { return transform_; }
    void set_nearest(bool on) override { nearest_ = on; }

    std::vector<DrawOp> ops;
    void clear() { ops.clear(); }
    std::vector<const DrawOp*> of_kind(OpKind kind) const;

private:
    DrawOp base(OpKind kind, const Color& c) const;
    Transform transform_;
    bool nearest_ = false;
};

}  // namespace qv::view
