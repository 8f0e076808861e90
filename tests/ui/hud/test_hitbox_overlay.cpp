#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "ui/frame/draw_layer.h"
#include "ui/hud/hitbox_overlay.h"

using qv::ui::DrawLayer;
using qv::ui::HitboxOverlay;

namespace {
QPushButton* button(QWidget* parent, const char* name, QRect r) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setGeometry(r);
    return b;
}
bool contains(const std::vector<QWidget*>& v, const QWidget* w) { return std::find(v.begin(), v.end(), w) != v.end(); }
}  // namespace

TEST(HitboxOverlay, CatchersAndCoverers) {
    QWidget root;
    root.resize(400, 200);
    auto* panel = new QWidget(&root);  // a container holding the button
    panel->setObjectName("Panel");
    panel->setGeometry(0, 0, 200, 100);
    auto* ok = button(panel, "Ok", QRect(10, 10, 80, 30));
    auto* label = new QLabel("Ok", ok);  // a label inside the button
    label->setGeometry(5, 5, 70, 20);
    auto* see_through = new QWidget(&root);  // ignores the mouse, and so does its child
    see_through->setAttribute(Qt::WA_TransparentForMouseEvents);
    see_through->setGeometry(0, 0, 400, 200);
    auto* inside_see_through = new QWidget(see_through);
    inside_see_through->setGeometry(0, 0, 400, 200);
    // A layer earlier in the tree but higher: lies over everything below it.
    auto* high = new QWidget;
    high->setObjectName("HighLayer");
    DrawLayer::mark(high, 5);
    high->setParent(&root);
    auto* cover = new QWidget(high);
    cover->setObjectName("Cover");
    cover->setGeometry(0, 0, 100, 50);
    high->setGeometry(200, 100, 100, 50);
    high->stackUnder(panel);  // earlier in the tree than the button
    auto* covered = button(&root, "Covered", QRect(220, 110, 40, 20));
    // A layer over everything that takes clicks only inside its mask.
    auto* masked = new QWidget(&root);
    masked->setObjectName("Masked");
    masked->setGeometry(root.rect());
    masked->setMask(QRegion(0, 0, 5, 5));
    auto* long_name = button(&root, "AVeryLongName15", QRect(300, 10, 60, 20));
    QWidget aux;  // another window's controls never show
    auto* aux_button = button(&aux, "Aux", QRect(0, 0, 10, 10));
    root.show();
    aux.show();

    const auto f = HitboxOverlay::klickfaenger(&root);
    EXPECT_FALSE(contains(f, see_through));
    EXPECT_FALSE(contains(f, inside_see_through));
    EXPECT_FALSE(contains(f, aux_button));
    EXPECT_TRUE(contains(f, panel));
    EXPECT_TRUE(contains(f, label));
    ASSERT_TRUE(contains(f, cover));
    // The higher layer comes after every control of layer 0.
    EXPECT_EQ(f.back(), cover);
    EXPECT_TRUE(HitboxOverlay::verdecker(f, ok).empty());  // neither its label nor its panel
    EXPECT_EQ(HitboxOverlay::verdecker(f, covered), (std::vector<QWidget*>{high, cover}));
    EXPECT_TRUE(HitboxOverlay::verdecker(f, aux_button).empty());
    EXPECT_TRUE(HitboxOverlay::verdecker(f, long_name).empty());

    HitboxOverlay overlay(&root, &root);
    overlay.setGeometry(root.rect());
    DrawLayer::mark(&overlay, DrawLayer::HITBOX_OVERLAY);
    overlay.show();
    EXPECT_FALSE(contains(HitboxOverlay::klickfaenger(&root), &overlay));
    // No window service, so no polygon: all of it is green.
    QImage img(root.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        overlay.paint_into(p);
    }
    for (QPoint at : {QPoint(390, 190), QPoint(5, 190)}) {
        EXPECT_GT(qGreen(img.pixel(at)), 30);
        EXPECT_LT(qRed(img.pixel(at)), 20);
    }
    // The covered part of "Covered" is red.
    const QRgb red = img.pixel(240, 125);
    EXPECT_GT(qRed(red), qGreen(red));
    // Four redraws a second.
    overlay.tick(0.1);
    overlay.tick(0.1);
    EXPECT_EQ(overlay.redraws(), 0);
    overlay.tick(0.06);
    EXPECT_EQ(overlay.redraws(), 1);
    EXPECT_DOUBLE_EQ(overlay._takt, 0.0);
}
