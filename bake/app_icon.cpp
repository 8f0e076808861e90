/*
 * Draws one icon twice from the same constants: as pixels through QPainter and as SVG text.
 * bake_app_icon paints a PNG for each listed size, hands it to the Output, then adds the SVG and
 * returns the relative paths in the order written. Both drawings stack tile, sun, blade and hilt
 * from back to front, so a shape added or reordered in one has to change in the other too.
 */
#include "app_icon.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>

namespace qv::bake {

namespace {

// The shapes on a 256-unit square, shared by the pictures and the SVG.
constexpr double TILE_INSET = 8, TILE_SIZE = 240, TILE_RADIUS = 44, TILE_RIM = 8;
constexpr double SUN_X = 128, SUN_Y = 112, SUN_R = 66;
constexpr double BLADE[][2] = {{46, 196}, {194, 48}, {208, 62}, {60, 210}};
constexpr double HILT[][2] = {{30, 212}, {50, 192}, {64, 206}, {44, 226}};
constexpr const char* TILE = "#2b1b17";
constexpr const char* RIM = "#d9a441";
constexpr const char* SUN = "#c8372d";
constexpr const char* STEEL = "#f2efe6";

QPolygonF polygon(const double (&points)[4][2]) {
    QPolygonF p;
    for (const auto& xy : points) p << QPointF(xy[0], xy[1]);
    return p;
}

QImage paint(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    // Lets the code below draw in the 256-unit space at any size; at 16 pixels the factor is
    // 0.0625, so the 8-unit rim comes out half a pixel wide.
    g.scale(size / 256.0, size / 256.0);
    g.setPen(QPen(QColor(RIM), TILE_RIM));
    g.setBrush(QColor(TILE));
    g.drawRoundedRect(QRectF(TILE_INSET, TILE_INSET, TILE_SIZE, TILE_SIZE), TILE_RADIUS, TILE_RADIUS);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(SUN));
    g.drawEllipse(QPointF(SUN_X, SUN_Y), SUN_R, SUN_R);
    g.setBrush(QColor(STEEL));
    g.drawPolygon(polygon(BLADE));
    g.setBrush(QColor(RIM));
    g.drawPolygon(polygon(HILT));
    // Painting has to finish before the pixels are converted from premultiplied to plain alpha.
    g.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

std::string svg_points(const double (&points)[4][2]) {
    std::string s;
    for (const auto& xy : points) {
        char buf[32];
        // The separator is left out before the first pair, so BLADE gives "46,196 194,48 208,62
        // 60,210".
        std::snprintf(buf, sizeof buf, "%s%g,%g", s.empty() ? "" : " ", xy[0], xy[1]);
        s += buf;
    }
    return s;
}

std::string svg() {
    char tile[256], sun[128];
    // Giving rx alone is enough, since SVG then uses it for ry as well.
    std::snprintf(tile, sizeof tile,
                  "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\" stroke=\"%s\" "
                  "stroke-width=\"%g\"/>\n",
                  TILE_INSET, TILE_INSET, TILE_SIZE, TILE_SIZE, TILE_RADIUS, TILE, RIM, TILE_RIM);
    std::snprintf(sun, sizeof sun, "  <circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\"/>\n", SUN_X, SUN_Y, SUN_R, SUN);
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n") +
           tile + sun + "  <polygon points=\"" + svg_points(BLADE) + "\" fill=\"" + STEEL + "\"/>\n" +
           "  <polygon points=\"" + svg_points(HILT) + "\" fill=\"" + RIM + "\"/>\n</svg>\n";
}

}  // namespace

std::vector<std::string> bake_app_icon(Output& out) {
    std::vector<std::string> made;
    for (int size : APP_ICON_SIZES) {
        const std::string rel = "app/icon_" + std::to_string(size) + ".png";
        out.png(rel, paint(size));
        made.push_back(rel);
    }
    out.text("app/icon.svg", svg());
    made.push_back("app/icon.svg");
    return made;
}

}  // namespace qv::bake
