// The canvas over a QPainter (a window, an image).
#pragma once

#include <QFont>
#include <QPainter>

#include <optional>

#include "view/canvas.h"
#include "view/coverage_picture.h"

namespace qv::view {

class QtCanvas final : public Canvas {
public:
    // The painter must outlive the canvas; the canvas starts at the identity
    // transform with smooth sampling.
    explicit QtCanvas(QPainter& painter);

    // Smooth lines and discs under a plain scale, and four-cornered textured
    // polygons under an affine map, are made as pictures of their own
    // (coverage_picture.h) and drawn at their own size: the engine would
    // hand them to its thread pool.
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
    bool kept_texture_rect(qint64 lasting_key, const Rect& dst, const Rect& src, const Color& modulate) override;
    // Composed under the painter's full opacity, source over, a plain scale
    // and whole-pixel regions with opaque colours; otherwise layer by layer.
    void stacked_texture_rect(qint64 lasting_key, const Rect& dst, std::span<const Layer> layers) override;
    bool kept_stack(qint64 lasting_key, const Rect& dst) override;
    void text(Vec2 pos, std::string_view text, const TextStyle& style) override;
    double text_width(std::string_view text, double size) override;
    double text_ascent(double size) override;
    double text_descent(double size) override;
    void text_cached(Vec2 pos, std::string_view text, const TextStyle& style) override;
    // From a kept picture at its device size under a plain scale.
    void ring(Vec2 centre, double radius, const Color& c, double width) override;
    void set_transform(const Transform& t) override;
    Transform transform() const override { return transform_; }
    void set_nearest(bool on) override;
    void set_opacity(double opacity) override { p_.setOpacity(opacity); }
    QPainter& painter() { return p_; }
    // Draws `image` at its own size with its top-left corner at `at` (device
    // units under the painter's transform), in bands of lines: the raster
    // engine blends a picture at a fractional place, with opacity, or under a
    // clip that is not one rectangle span by span and hands every call of 96
    // spans or more to its thread pool; bands stay in the painting thread and
    // leave the same pixels.
    static void draw_in_bands(QPainter& painter, QPointF at, const QImage& image);
    // Decoded bytes of the frames kept scaled to their drawn size.
    static std::size_t scaled_frame_bytes();
    // How many outlined texts are kept at most, the one drawn first out first.
    static constexpr std::size_t TEXT_PICTURES_KEPT = 512;
    // Finished pictures of cached texts kept now, and their bytes.
    static std::size_t cached_text_count();
    static std::size_t cached_text_bytes();
    // Bytes of the kept ring pictures.
    static std::size_t ring_bytes();
    // Scaled frames and ring pictures made so far (each miss makes one).
    static std::size_t scaled_frames_made();
    static std::size_t rings_made();
    // Lets go of the frames kept scaled (their pictures were let go).
    static void forget_scaled_frames();
    // Numbers put together from their characters' pictures: how many are
    // kept whole now (at most COMPOSED_TEXTS_KEPT), how many were put
    // together so far; and letting them go.
    static constexpr std::size_t COMPOSED_TEXTS_KEPT = 64;
    static std::size_t composed_text_count();
    static std::size_t composed_texts_made();
    static void forget_composed_texts();

private:
    QPen pen(const Color& c, double width) const;
    // Draws a picture made in device pixels at `alpha`; false for none.
    bool draw_made(const std::optional<coverage::Picture>& pic, double alpha);
    // An antialiased line made as a picture; false when it is left to the
    // engine (a transform that is not a plain scale, a width below a device
    // pixel, a line too large).
    bool line_made(Vec2 a, Vec2 b, const Color& c, double width);
    // A rectangle in device pixels with its rounded size, when that is 1 to
    // 4096 each way (under an axis-aligned transform: axis_aligned()).
    struct DeviceSize {
        QRectF dev;
        int w = 0, h = 0;
    };
    // The transform only scales (by positive factors) and moves.
    bool axis_aligned() const;
    std::optional<DeviceSize> device_size(const Rect& dst) const;
    // The device size of a stack composed into dst, when the painter's state
    // lets one composed picture stand for its layers.
    std::optional<DeviceSize> stack_size(const Rect& dst) const;
    // Draws a picture at its own size at the rounded device place plus offset.
    void draw_at_device(const QRectF& dev, const QImage& frame, QPoint offset);
    // Runs `draw` with the painter in device pixels (no transform) and its
    // opacity times `alpha`, and sets the painter back.
    template <typename Draw>
    void in_device_pixels(double alpha, const Draw& draw);
    QPainter& p_;
    Transform transform_;
};

}  // namespace qv::view
