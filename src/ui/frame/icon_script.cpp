/*
 * Draws one of three symbols in code, scaled to the size of the control. The setters store the
 * kind or the colour and request a repaint, and the paint event passes both to the static draw(),
 * which needs no widget and can draw on any canvas. The colour matters only for the gem.
 */
#include "ui/frame/icon_script.h"
#include "ui/frame/palette.h"

#include <QPainter>

#include <algorithm>
#include <vector>

#include "view/qt_canvas.h"

namespace qv::ui {

using view::Color;
using view::Vec2;

IconScript::IconScript(QWidget* parent) : QWidget(parent) {
    // Clicks go through to whatever lies beneath the icon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumSize(28, 28);
}

void IconScript::set_kind(std::string kind) {
    kind_ = std::move(kind);
    update();
}

void IconScript::set_color(const Color& color) {
    color_ = color;
    update();
}

void IconScript::draw(view::Canvas& canvas, double width, double height, const std::string& kind,
                      const Color& color) {
    const Vec2 c{width / 2, height / 2};
    const double r = std::min(width, height) / 2 - 1;
    // Maps unit coordinates to the canvas, y downward. In a 28 x 28 control r is 13, so at(0, -1)
    // is (14, 1), one pixel below the upper border.
    auto at = [&](double x, double y) { return Vec2{c.x + x * r, c.y + y * r}; };
    if (kind == "coin") {
        const Color dark = Color::hex("a9731a");
        canvas.disc(c, r, dark);
        canvas.disc(c, 0.86 * r, Color::hex(palette::GOLD));
        canvas.arc(c, 0.6 * r, 0, 2 * view::PI, 24, dark, std::max(1.0, 0.14 * r), true);
        canvas.rect({c.x - 0.12 * r, c.y - 0.34 * r, 0.24 * r, 0.68 * r}, dark);
    } else if (kind == "ingot") {
        const std::vector<Vec2> body{at(-1, 0.1), at(1, 0.1), at(0.82, 0.7), at(-0.82, 0.7)};
        const std::vector<Vec2> top{at(-1, 0.1), at(-0.62, -0.5), at(0.62, -0.5), at(1, 0.1)};
        canvas.polygon(body, Color::hex("6c7782"));
        canvas.polygon(top, Color::hex("c5ccd3"));
        // Runs round the silhouette of both faces, over the top and down to the lower corners; the
        // edge they share is left without a stroke.
        const std::vector<Vec2> edge{top[0], top[1], top[2], top[3], body[2], body[3], top[0]};
        canvas.polyline(edge, Color::hex("2a2f35"), 1.5, true);
    } else {
        const std::vector<Vec2> gem{at(0, -1), at(0.78, -0.2), at(0.5, 0.85), at(-0.5, 0.85), at(-0.78, -0.2)};
        canvas.polygon(gem, color);
        // The lighter upper part of the gem; the two lines below start at its lowest point, (0,
        // -0.1), and run to the bottom corners.
        const std::vector<Vec2> facet{gem[0], gem[1], at(0, -0.1), gem[4]};
        canvas.polygon(facet, color.lightened(0.45));
        std::vector<Vec2> outline = gem;
        outline.push_back(gem.front());
        canvas.polyline(outline, color.scaled(0.4), 1.5, true);
        canvas.line(at(0, -0.1), gem[2], color.scaled(0.7), 1.0, true);
        canvas.line(at(0, -0.1), gem[3], color.scaled(0.7), 1.0, true);
    }
}

void IconScript::paintEvent(QPaintEvent*) {
    QPainter p(this);
    view::QtCanvas canvas(p);
    draw(canvas, width(), height(), kind_, color_);
}

}  // namespace qv::ui
