#include "ui/hud/toast_drawing.h"
#include "ui/frame/palette.h"
#include "view/arena_constants.h"

#include <algorithm>

namespace qv::ui {

using view::Color;
using view::Rect;
using view::TextAlign;

namespace {
const Color C_GOLD = Color::hex(palette::GOLD);
const Color C_DIM = Color::hex(palette::DIM);
const Color C_DANGER = Color::hex("ff3a3a");
const Color NAME = Color::hex("f2eee4");
const Color STRIP_HINT = Color::hex("d6d0c2");
// The strip as the arena publishes it: from STRIP_TOP, 36 stage units high;
// the boss-path bar's marks reach 2 units above the bar and 5 below its top.
constexpr double STRIP_H_U = 36.0;
constexpr double MARKS_TOP_U = view::arena::WEGBALKEN_Y - 2.0;
constexpr double MARKS_BOTTOM_U = view::arena::WEGBALKEN_Y + 5.0;

namespace strip {
double _txt(view::Canvas& c, view::Vec2 pos, const std::string& s, const view::TextStyle& edge);
}

// The strip's dark edge under a text the recorder draws and records at the
// same place: drawn in its own look, measured, not recorded a second time.
double strip::_txt(view::Canvas& c, view::Vec2 pos, const std::string& s, const view::TextStyle& edge) {
    c.text_cached(pos, s, edge);
    return c.text_width(s, edge.size);
}
}  // namespace

double ToastDrawing::toast_einzeilig(view::Canvas& c, const std::string& name, const std::string& hint) {
    const double n = c.text_width(name, TOAST_NAME_SIZE);
    const double h = c.text_width(hint, TOAST_HINT_SIZE);
    return TOAST_NAME_X + n + (h > 0 ? TOAST_GAP + h : 0.0) + TOAST_PAD_R;
}

double ToastDrawing::toast_breite(view::Canvas& c, const std::string& name, const std::string& hint) {
    const double n = c.text_width(name, TOAST_NAME_SIZE);
    const double h = c.text_width(hint, TOAST_HINT_SIZE);
    return std::min(toast_einzeilig(c, name, hint), TOAST_NAME_X + std::max(n, h) + TOAST_PAD_R);
}

double ToastDrawing::bar_top_share() { return (MARKS_TOP_U - view::arena::STRIP_TOP) / STRIP_H_U; }
double ToastDrawing::bar_bottom_share() { return (MARKS_BOTTOM_U - view::arena::STRIP_TOP) / STRIP_H_U; }

bool ToastDrawing::fits_strip(view::Canvas& c, const std::string& name, const std::string& hint, double strip_w) {
    const double room = strip_w - 6;
    return c.text_width(name, STRIP_NAME_MIN) <= room && (hint.empty() || c.text_width(hint, STRIP_HINT_MIN) <= room);
}

std::string ToastDrawing::_toast_text(const HudToast& toast, bool hint) {
    return Texts::tr_fill(hint ? toast.hint : toast.name, hint ? toast.hint_args : toast.name_args);
}

void ToastDrawing::_draw_toasts(view::Canvas& c, view::TextRecorder& text, const HudToast* toast, double hud_w,
                                double hud_h, view::Vec2 origin, StripShare& share, int64_t now_ms) {
    if (!toast) {
        share.meldeband_px = {};
        return;
    }
    const std::string name = _toast_text(*toast, false);
    const std::string hint = toast->hint.empty() ? std::string() : _toast_text(*toast, true);
    const double need = std::max(TOAST_W_MIN, toast_einzeilig(c, name, hint));
    const double w = std::min(hud_w - 24, need);
    const bool was = text._mitwachsend;
    text._mitwachsend = true;
    const double top = std::max(8.0, hud_h - 74);
    const auto course = ToastQueue::course(toast->age);
    const double alpha = course.alpha;
    if (StripShare::band_aktuell(share.leiste_zeit, now_ms) && share.leiste_px.w >= STRIP_MIN_W &&
        fits_strip(c, name, hint, share.leiste_px.w)) {
        const Rect strip{share.leiste_px.x - origin.x, share.leiste_px.y - origin.y, share.leiste_px.w,
                         share.leiste_px.h};
        _draw_toast_im_streifen(c, text, name, toast->name, hint, strip, alpha, course.width);
        share.meldeband_px = share.leiste_px;
        share.meldeband_zeit = now_ms;
        share.band_im_streifen_zeit = now_ms;
        text._mitwachsend = was;
        return;
    }
    // A hint that does not fit beside the name takes a line of its own
    // rather than being cut.
    const bool two_lines = !hint.empty() && need > w;
    const double band_h = two_lines ? TOAST_H + TOAST_LINE : TOAST_H;
    const double bw = w * course.width;
    const Rect band{12 - (1 - course.width) * 18, top, bw, band_h};
    c.line({band.x + 1, band.y + 3}, {band.x + 1, band.bottom() - 3}, C_GOLD.alpha(alpha), 2);
    const double name_w = c.text_width(name, TOAST_NAME_SIZE);
    text._txt(c, {band.x + 6, band.y + TOAST_BASELINE}, name, TextAlign::Left, std::max(1.0, bw - 6),
              TOAST_NAME_SIZE, NAME.alpha(alpha));
    if (!hint.empty()) {
        const double hx = two_lines ? 6 : 6 + name_w + TOAST_GAP;
        const double hy = band.y + TOAST_BASELINE + (two_lines ? TOAST_LINE : 0.0);
        text._txt(c, {band.x + hx, hy}, hint, TextAlign::Left, std::max(1.0, bw - hx), TOAST_HINT_SIZE,
                  C_DIM.alpha(alpha));
    }
    share.meldeband_px = {12 + origin.x, top + origin.y, w, band_h - 3};
    share.meldeband_zeit = now_ms;
    text._mitwachsend = was;
}

void ToastDrawing::_draw_toast_im_streifen(view::Canvas& c, view::TextRecorder& text, const std::string& name,
                                           const std::string& raw_name, const std::string& hint,
                                           const Rect& strip, double alpha, double shrink) {
    const Rect r{strip.x, strip.y, strip.w * shrink, strip.h};
    // Room above the bar's marks for the name and below them for the hint.
    const double above = r.h * bar_top_share();
    const double below = r.h * (1.0 - bar_bottom_share());
    const auto tall = [&c](double size) { return c.text_ascent(size) + c.text_descent(size) + 1; };
    double hint_size = 12;
    while (hint_size > STRIP_HINT_MIN && (c.text_width(hint, hint_size) > r.w - 6 || tall(hint_size) > below))
        hint_size -= 1;
    // The name steps down the same way (13 to 10) rather than being cut in a
    // narrow strip or crossing the bar.
    double name_size = 13;
    while (name_size > STRIP_NAME_MIN && (c.text_width(name, name_size) > r.w - 6 || tall(name_size) > above))
        name_size -= 1;
    const Color name_col = raw_name == DANGER_NAME ? C_DANGER : NAME;
    c.line({r.x + 1, r.y + 3}, {r.x + 1, r.bottom() - 3}, C_GOLD.alpha(alpha), 2);
    auto outlined = [&](view::Vec2 pos, const std::string& s, double size, const Color& col) {
        view::TextStyle edge;
        edge.size = size;
        edge.color = Color{0, 0, 0, 0.62 * alpha};
        edge.outline = 2;
        edge.outline_color = Color{0, 0, 0, 1};  // faded with the fill's alpha, one cached picture
        edge.width = std::max(1.0, r.w - 6);
        strip::_txt(c, pos, s, edge);
        text._txt(c, pos, s, TextAlign::Left, std::max(1.0, r.w - 6), size, col.alpha(alpha));
    };
    // The name's descent ends just above the marks; the hint's ascent starts
    // just below them, and it keeps at least its descent from the bottom.
    const double name_base = std::max(c.text_ascent(name_size), above - c.text_descent(name_size) - 1);
    outlined({r.x + 6, r.y + name_base}, name, name_size, name_col);
    if (!hint.empty()) {
        const double hint_base = std::max(r.h * bar_bottom_share() + 1 + c.text_ascent(hint_size),
                                          r.h - std::max(4.0, c.text_descent(hint_size)));
        outlined({r.x + 6, r.y + std::min(hint_base, r.h - c.text_descent(hint_size))}, hint, hint_size,
                 STRIP_HINT);
    }
}

}  // namespace qv::ui
