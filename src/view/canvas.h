// The immediate-mode drawing target of the battle view: flat and textured
// primitives in canvas units, a transform of offset and scale (a negative
// horizontal scale mirrors), nearest-neighbour sampling per layer, outlined
// and clipped text with measurement. QtCanvas paints with QPainter;
// RecordingCanvas keeps every call for tests.
#pragma once

#include <QImage>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "view/geom.h"

namespace qv::view {

// A loaded picture. Shared so that a cache may drop its entry while a frame
// that already queued it still draws it.
using Texture = std::shared_ptr<const QImage>;

// Drawing transform: a canvas point p lands at offset + p * scale.
struct Transform {
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};

    Vec2 apply(Vec2 p) const { return {offset.x + p.x * scale.x, offset.y + p.y * scale.y}; }
    // This transform followed by a scaling by f about the canvas point q.
    Transform scaled_about(Vec2 q, double f) const {
        return {{offset.x + q.x * scale.x * (1 - f), offset.y + q.y * scale.y * (1 - f)},
                {scale.x * f, scale.y * f}};
    }
    bool operator==(const Transform&) const = default;
};

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    double size = 12.0;           // glyph height in canvas units
    Color color = Color::white();
    double outline = 0.0;         // outline width; 0 draws none
    Color outline_color{0, 0, 0, 1};
    TextAlign align = TextAlign::Left;
    double width = -1.0;          // box width for alignment and clipping; <= 0: none
};

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void line(Vec2 a, Vec2 b, const Color& c, double width, bool smooth = false) = 0;
    virtual void polyline(std::span<const Vec2> points, const Color& c, double width,
                          bool smooth = false) = 0;
    // Filled polygon.
    virtual void polygon(std::span<const Vec2> points, const Color& c) = 0;
    // Polygon filled with a texture; uvs are texture coordinates from 0 to 1,
    // one per point; the texture is multiplied by c.
    virtual void textured_polygon(std::span<const Vec2> points, std::span<const Vec2> uvs,
                                  const Texture& texture, const Color& c) = 0;
    virtual void disc(Vec2 centre, double radius, const Color& c) = 0;
    virtual void rect(const Rect& r, const Color& c) = 0;
    virtual void rect_outline(const Rect& r, const Color& c, double width) = 0;
    // The source region of the texture (pixels) stretched into dst, multiplied
    // by the colour (channels above 1 brighten).
    virtual void texture_rect(const Texture& texture, const Rect& dst, const Rect& src,
                              const Color& modulate) = 0;
    // texture_rect() of a picture known by its lasting key (Assets), drawn
    // from the canvas's own scaled copy when it still holds one for this
    // region and size. False when the picture itself is needed: the caller
    // then makes it and calls texture_rect(). The default holds no copies.
    virtual bool kept_texture_rect(qint64 /*lasting_key*/, const Rect& /*dst*/, const Rect& /*src*/,
                                   const Color& /*modulate*/) {
        return false;
    }
    // One picture of a stack: texture_rect(texture, dst, src, modulate).
    struct Layer {
        Texture texture;
        Rect src;
        Color modulate = Color::white();
    };
    // The layers drawn over each other into dst, as texture_rect() draws
    // them one after the other. A canvas may compose them once at their
    // device size and keep that one picture under `lasting_key`, a key of
    // Assets::new_lasting_key() that names exactly these pictures, regions
    // and colours; kept_stack() then draws it without the layers. The
    // default draws each layer and keeps nothing.
    virtual void stacked_texture_rect(qint64 /*lasting_key*/, const Rect& dst, std::span<const Layer> layers) {
        for (const Layer& l : layers) texture_rect(l.texture, dst, l.src, l.modulate);
    }
    // Draws the stack kept under this key at dst when the canvas still holds
    // it at this size; false when the layers are needed (the caller then
    // makes them and calls stacked_texture_rect()).
    virtual bool kept_stack(qint64 /*lasting_key*/, const Rect& /*dst*/) { return false; }
    // Text whose baseline starts at pos (for Left; the box of style.width
    // otherwise), clipped to that width when one is given.
    virtual void text(Vec2 pos, std::string_view text, const TextStyle& style) = 0;
    virtual double text_width(std::string_view text, double size) = 0;
    // The font's ascent and descent at a size (baseline to top, to bottom).
    virtual double text_ascent(double size) { return 0.76 * size; }
    virtual double text_descent(double size) { return 0.24 * size; }
    // The same as text(), for texts drawn again and again unchanged: a
    // canvas may keep the finished picture per text, size and colours and
    // draw it with the colour's alpha. The default draws text().
    virtual void text_cached(Vec2 pos, std::string_view s, const TextStyle& style) { text(pos, s, style); }

    // A circle's outline `width` wide, antialiased: the 28-segment outline
    // here; a canvas may draw it from a kept picture.
    virtual void ring(Vec2 centre, double radius, const Color& c, double width) {
        ellipse_outline(centre, radius, radius, 28, c, width, true);
    }

    virtual void set_transform(const Transform& t) = 0;
    virtual Transform transform() const = 0;
    // Nearest-neighbour sampling for textures drawn from now on.
    virtual void set_nearest(bool on) = 0;
    // The opacity everything drawn from now on is multiplied with (1: as
    // drawn). A canvas without it draws at full opacity.
    virtual void set_opacity(double) {}

    // ---- helpers built on the primitives
    // The whole texture into dst.
    void texture_full(const Texture& texture, const Rect& dst, const Color& modulate);
    // An arc as a polyline of exactly `points` points from angle a0 to a1.
    void arc(Vec2 centre, double radius, double a0, double a1, int points, const Color& c,
             double width, bool smooth = false);
    static std::vector<Vec2> arc_points(Vec2 centre, double rx, double ry, double a0, double a1,
                                        int points);
    // A closed ellipse of `segments` vertices.
    static std::vector<Vec2> ellipse_points(Vec2 centre, double rx, double ry, int segments);
    void ellipse(Vec2 centre, double rx, double ry, int segments, const Color& c);
    void ellipse_outline(Vec2 centre, double rx, double ry, int segments, const Color& c,
                         double width, bool smooth = false);
};

}  // namespace qv::view
