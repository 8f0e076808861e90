/*
 * Paints an icon button and reuses the painted picture while nothing it depends on has changed.
 * The mouse handlers and set_modulate only store state and ask for a repaint; paintEvent then
 * combines state and modulate into one tint. With the focus it draws directly, otherwise it
 * compares the new Look with the last one and lets KeptLook copy or redraw. Icon and caption share
 * text_h, which reserves the caption's strip.
 */
#include "ui/hud/dock_button.h"

#include <QPainter>

#include <algorithm>

#include "ui/frame/hex_style.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "view/qt_canvas.h"

namespace qv::ui {

namespace {
namespace painted {
double _txt(QPainter& p, const QRect& box, int flags, const QString& text);
}

// The file's one text routine: the text in the painter's font and pen, laid
// out in the box by the flags; returns the text's measured width.
double painted::_txt(QPainter& p, const QRect& box, int flags, const QString& text) {
    p.drawText(box, flags, text);
    return p.fontMetrics().horizontalAdvance(text);
}
}  // namespace

DockButton::DockButton(const std::string& icon_id, int size, QWidget* parent)
    : QAbstractButton(parent), icon_id_(icon_id), icon_(MenuStyle::dock_icon(icon_id)), icon_max_(int(size * 0.8)) {
    setMinimumSize(size, size);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setProperty(TAG_FOCUS_HINT, true);
    setProperty(TAG_ICON, QString::fromStdString(icon_id));
}

// The first match wins: a held button is usually hovered and focused too, so pressed has to be
// tested first.
std::array<double, 3> DockButton::state_tint() const {
    if (isDown()) return PRESSED;
    if (hovered_) return HOVER;
    if (hasFocus()) return FOCUSED;
    return {1.0, 1.0, 1.0};
}

void DockButton::set_modulate(const view::Color& c) {
    if (c == modulate_) return;
    modulate_ = c;
    update();
}

void DockButton::enterEvent(QEnterEvent* e) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void DockButton::leaveEvent(QEvent* e) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void DockButton::draw_icon(QPainter& p, const std::array<double, 4>& tint, double text_h) const {
    if (!icon_ || icon_->isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    view::QtCanvas canvas(p);
    const double iw = icon_->width(), ih = icon_->height();
    // The icon takes the smallest of its limit, the width and the height above the caption. On a
    // 60 × 60 button with limit 48 and a 16 px caption the side is 44; a 64 × 32 icon becomes 44 ×
    // 22 at (8, 11).
    const double side = std::min<double>(icon_max_, std::min<double>(width(), height() - text_h));
    const double k = side / std::max(iw, ih);
    const double w = iw * k, h = ih * k;
    const view::Rect dst{(width() - w) / 2, (height() - text_h - h) / 2, w, h};
    canvas.texture_rect(icon_, dst, {0, 0, iw, ih}, view::Color{tint[0], tint[1], tint[2], tint[3]});
}

void DockButton::draw_caption(QPainter& p, const QString& caption, double text_h) const {
    p.setFont(font());
    p.setPen(isEnabled() ? palette::qcolor(palette::GOLD) : palette::qcolor(palette::DIM));
    painted::_txt(p, QRect(0, height() - int(text_h) - 2, width(), int(text_h)), Qt::AlignCenter, caption);
}

void DockButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // Takes what follows the first line break: "\n+" gives "+", while a text without a break gives
    // no caption.
    const QString caption = text().section('\n', 1);
    const double text_h = caption.isEmpty() ? 0.0 : 16.0;
    const auto t = state_tint();
    // The factors multiply, so hover's red 1.35 under a modulate of 0.5 gives 0.675; the alpha
    // comes from the modulate alone.
    const std::array<double, 4> tint{t[0] * modulate_.r, t[1] * modulate_.g, t[2] * modulate_.b, modulate_.a};
    if (hasFocus()) {
        // The focus ring's strokes overlap one another: drawn, never kept.
        kept_.clear();
        view::QtCanvas canvas(p);
        HexStyle hex;
        hex.fill = view::Color{0, 0, 0, 0};
        hex.edge = view::Color::hex("f1d39b");
        hex.glow = 0.8;
        hex.draw(canvas, {0, 0, double(width()), double(height())});
        p.save();
        draw_icon(p, tint, text_h);
        p.restore();
        if (!caption.isEmpty()) draw_caption(p, caption, text_h);
        return;
    }
    // Whatever the drawing reads and can change must be in Look, or a stale picture would stay on
    // screen. The icon itself is set only in the constructor and needs no entry.
    const Look now{size(), devicePixelRatioF(), tint, caption, font(), isEnabled(), icon_max_};
    // An equal look is not enough for a copy: the focus branch clears the picture but leaves
    // kept_look_ as it was, so holds() is asked as well.
    const bool unchanged = now == kept_look_;
    kept_look_ = now;
    // The look stays (on nearly every paint): copied, with no steps to build.
    if (unchanged && kept_.holds() && KeptLook::enabled) {
        kept_.paint(p, true, rect(), now.ratio, {});
        return;
    }
    std::vector<KeptLook::Step> steps{[&](QPainter& q) { draw_icon(q, tint, text_h); }};
    if (!caption.isEmpty()) steps.push_back([&](QPainter& q) { draw_caption(q, caption, text_h); });
    kept_.paint(p, unchanged, rect(), now.ratio, steps);
}

}  // namespace qv::ui
