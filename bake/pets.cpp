/*
 * Paints two animals as horizontal strips of 64-px cells, one strip standing and one walking, and
 * returns a text line per animal naming both strips with their frame counts. bake_pets() walks
 * over the cells and gives paint_pet() a phase from 0 up to but not including 1, from which the
 * whole pose follows through sines. Because phase 1 would equal phase 0, the last frame leads back
 * into the first and the strip loops.
 */
#include "pets.h"

#include "paint.h"

#include <QPainter>

#include <cmath>

namespace qv::bake {

namespace {

struct Pet {
    const char* id;
    QColor fur, belly;
    bool fox;
};

// One frame of a small four-legged pet looking left, feet on the bottom row
// of the 64-px cell but two.
void paint_pet(QPainter& g, const Pet& pet, double x0, double phase, bool walking) {
    const double S = 64, foot = S - 2;
    // Walking lifts the body twice per cycle, by 0 to 1.5 px; standing breathes once, 0.8 px up
    // and down.
    const double bob = walking ? 1.5 * std::abs(std::sin(2 * PI * phase)) : 0.8 * std::sin(2 * PI * phase);
    const double swing = walking ? 5 * std::sin(2 * PI * phase) : 0;
    g.setPen(Qt::NoPen);
    g.setBrush(pet.fur.darker(120));
    for (double lx : {20.0, 40.0}) {
        // The far legs, darker and drawn before the body so that it covers their tops. Front and
        // hind swing against each other, and no bob is applied, so the feet stay on the ground
        // line.
        g.drawRect(QRectF(x0 + lx + swing * (lx < 30 ? 1 : -1) - 2, foot - 12, 5, 12));
    }
    g.setBrush(pet.fur);
    g.drawEllipse(QRectF(x0 + 14, foot - 28 - bob, 34, 18));
    g.setBrush(pet.belly);
    g.drawEllipse(QRectF(x0 + 20, foot - 18 - bob, 20, 7));
    // Tail
    g.setBrush(pet.fox ? pet.fur.lighter(110) : pet.fur.darker(140));
    g.drawEllipse(QRectF(x0 + 44, foot - 34 - bob + 2 * std::sin(2 * PI * phase), pet.fox ? 16 : 12, pet.fox ? 10 : 12));
    // Head, ears, eye
    g.setBrush(pet.fur);
    g.drawEllipse(QRectF(x0 + 6, foot - 38 - bob, 18, 16));
    g.drawPolygon(QPolygonF({QPointF(x0 + 9, foot - 34 - bob), QPointF(x0 + 11, foot - 44 - bob), QPointF(x0 + 15, foot - 36 - bob)}));
    g.drawPolygon(QPolygonF({QPointF(x0 + 16, foot - 36 - bob), QPointF(x0 + 20, foot - 45 - bob), QPointF(x0 + 22, foot - 34 - bob)}));
    g.setBrush(QColor(25, 20, 18));
    g.drawEllipse(QPointF(x0 + 11, foot - 31 - bob), 1.6, 1.6);
    // The near legs come last, over the body, and swing opposite to the far pair through the minus
    // sign.
    for (double lx : {24.0, 36.0}) {
        g.setBrush(pet.fur);
        g.drawRect(QRectF(x0 + lx - swing * (lx < 30 ? 1 : -1) - 2, foot - 12, 5, 12));
    }
}

}  // namespace

std::vector<std::string> bake_pets(Output& out) {
    const Pet pets[] = {{"tanuki", QColor(120, 96, 70), QColor(210, 190, 160), false},
                        {"kitsune", QColor(214, 122, 52), QColor(245, 232, 214), true}};
    std::vector<std::string> made;
    for (const auto& pet : pets) {
        for (bool walking : {false, true}) {
            const int frames = walking ? 6 : 4;
            QImage img(64 * frames, 64, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter g(&img);
            g.setRenderHint(QPainter::Antialiasing);
            for (int f = 0; f < frames; ++f) {
                g.save();
                // Keeps a frame out of its neighbours' cells. The drawing now spans about x 6 to
                // 60 of 64, so larger shapes would be cut here; restore() lifts the clip again.
                g.setClipRect(f * 64, 0, 64, 64);
                paint_pet(g, pet, f * 64.0, double(f) / frames, walking);
                g.restore();
            }
            g.end();
            const std::string name = std::string("pets/") + pet.id + (walking ? "_walk" : "") + ".png";
            out.png(name, img.convertToFormat(QImage::Format_ARGB32));
        }
        // The 4 and 6 repeat the frame counts chosen above and must change with them. The first
        // line reads "tanuki pets/tanuki.png 4 pets/tanuki_walk.png 6".
        made.push_back(std::string(pet.id) + " pets/" + pet.id + ".png 4 pets/" + pet.id + "_walk.png 6");
    }
    return made;
}

}  // namespace qv::bake
