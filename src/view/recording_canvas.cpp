/*
 * Appends one DrawOp to ops for each drawing call handled here, so the vector keeps them in paint
 * order. Every op starts in base(), which stamps the transform and sampling mode in force at that
 * moment; a later set_transform or set_nearest affects only the ops recorded after it. Points, uvs
 * and text are copied, so an op stays readable once the caller's buffers are gone.
 */
#include "view/recording_canvas.h"

namespace qv::view {

// Fields that a kind does not fill keep the defaults of DrawOp, such as width 0 or texture 0.
DrawOp RecordingCanvas::base(OpKind kind, const Color& c) const {
    DrawOp op;
    op.kind = kind;
    op.color = c;
    op.transform = transform_;
    op.nearest = nearest_;
    return op;
}

void RecordingCanvas::line(Vec2 a, Vec2 b, const Color& c, double width, bool smooth) {
    DrawOp op = base(OpKind::Line, c);
    op.points = {a, b};
    op.width = width;
    op.smooth = smooth;
    ops.push_back(std::move(op));
}

void RecordingCanvas::polyline(std::span<const Vec2> points, const Color& c, double width,
                               bool smooth) {
    DrawOp op = base(OpKind::Polyline, c);
    op.points.assign(points.begin(), points.end());
    op.width = width;
    op.smooth = smooth;
    ops.push_back(std::move(op));
}

void RecordingCanvas::polygon(std::span<const Vec2> points, const Color& c) {
    DrawOp op = base(OpKind::Polygon, c);
    op.points.assign(points.begin(), points.end());
    ops.push_back(std::move(op));
}

void RecordingCanvas::textured_polygon(std::span<const Vec2> points, std::span<const Vec2> uvs,
                                       const Texture& texture, const Color& c) {
    DrawOp op = base(OpKind::TexturedPolygon, c);
    op.points.assign(points.begin(), points.end());
    op.uvs.assign(uvs.begin(), uvs.end());
    // A null texture still leaves an op, with its key and size at 0, so the call itself can be
    // seen.
    if (texture) {
        op.texture = texture->cacheKey();
        op.texture_w = texture->width();
        op.texture_h = texture->height();
    }
    ops.push_back(std::move(op));
}

void RecordingCanvas::disc(Vec2 centre, double radius, const Color& c) {
    DrawOp op = base(OpKind::Disc, c);
    op.points = {centre};
    op.width = radius;
    ops.push_back(std::move(op));
}

void RecordingCanvas::rect(const Rect& r, const Color& c) {
    DrawOp op = base(OpKind::Rect, c);
    op.dst = r;
    ops.push_back(std::move(op));
}

void RecordingCanvas::rect_outline(const Rect& r, const Color& c, double width) {
    DrawOp op = base(OpKind::RectOutline, c);
    op.dst = r;
    op.width = width;
    ops.push_back(std::move(op));
}

void RecordingCanvas::texture_rect(const Texture& texture, const Rect& dst, const Rect& src,
                                   const Color& modulate) {
    DrawOp op = base(OpKind::Texture, modulate);
    if (texture) {
        op.texture = texture->cacheKey();
        op.texture_w = texture->width();
        op.texture_h = texture->height();
    }
    op.dst = dst;
    op.src = src;
    ops.push_back(std::move(op));
}

void RecordingCanvas::text(Vec2 pos, std::string_view text, const TextStyle& style) {
    DrawOp op = base(OpKind::Text, style.color);
    op.points = {pos};
    op.text = std::string(text);
    op.style = style;
    ops.push_back(std::move(op));
}

double RecordingCanvas::text_width(std::string_view text, double size) {
    std::size_t chars = 0;
    // UTF-8 continuation bytes look like 10xxxxxx, so counting the other bytes counts code points,
    // not bytes. "é" is C3 A9 and only C3 counts: at size 20 the width is 1 x 20 x 0.55 = 11.
    for (unsigned char ch : text) chars += (ch & 0xC0) != 0x80;
    return double(chars) * size * 0.55;
}

// The pointers lead into ops itself. Recording another op may move the vector's storage, and
// clear() destroys the ops, so use the result before doing either.
std::vector<const DrawOp*> RecordingCanvas::of_kind(OpKind kind) const {
    std::vector<const DrawOp*> out;
    for (const auto& op : ops) {
        if (op.kind == kind) out.push_back(&op);
    }
    return out;
}

}  // namespace qv::view
