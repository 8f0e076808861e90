/*
 * Both widgets hand their painting to GlyphLook::paint, which measures the text, centres it on the
 * widget and draws it through a QtCanvas. The look is a public field read at each paint, so after
 * changing it a caller has to ask for an update().
 */
#include "ui/frame/outlined_glyph.h"

#include <QPainter>

#include "view/qt_canvas.h"

namespace qv::ui {

namespace {
namespace glyph {
double _txt(view::Canvas& canvas, view::Vec2 at, const std::string& s, const view::TextStyle& style);
}

// The glyph's one text routine: draws the text in the given look and
// returns its measured width.
double glyph::_txt(view::Canvas& canvas, view::Vec2 at, const std::string& s, const view::TextStyle& style) {
    canvas.text_cached(at, s, style);
    return canvas.text_width(s, style.size);
}
}  // namespace

void GlyphLook::paint(QWidget* on, const QString& text) const {
    QPainter p(on);
    p.setOpacity(opacity);
    view::QtCanvas canvas(p);
    const std::string s = text.toStdString();
    const double w = canvas.text_width(s, size);
    const double asc = canvas.text_ascent(size), desc = canvas.text_descent(size);
    // The y value is the baseline. With height 40, ascent 15 and descent 5 it is (40 + 15 - 5) / 2
    // = 25, so the text spans 10 to 30.
    const view::Vec2 at{(on->width() - w) / 2, (on->height() + asc - desc) / 2};
    view::TextStyle style;
    style.size = size;
    style.outline = outline;
    // The shadow goes first so that the glyph covers it where they overlap.
    if (shadow.x != 0 || shadow.y != 0) {
        style.color = shadow_color;
        style.outline_color = shadow_color.alpha(1.0);
        glyph::_txt(canvas, at + shadow, s, style);
    }
    style.color = color;
    style.outline_color = outline_color;
    glyph::_txt(canvas, at, s, style);
}

OutlinedGlyph::OutlinedGlyph(QString text, GlyphLook l, QWidget* parent)
    : QWidget(parent), look(l), text_(std::move(text)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void OutlinedGlyph::paintEvent(QPaintEvent*) { look.paint(this, text_); }

OutlinedButton::OutlinedButton(const QString& text, GlyphLook l, QWidget* parent)
    : QPushButton(text, parent), look(l) {
    setFlat(true);
}

void OutlinedButton::paintEvent(QPaintEvent*) { look.paint(this, text()); }

}  // namespace qv::ui
