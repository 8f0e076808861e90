// The interface's baked sheets: their sizes, art inside every region the
// window style cuts (and the thin frame's open centre), five dock cells.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <filesystem>

namespace {

const std::filesystem::path UI = std::filesystem::path(QV_PACKAGE_DIR) / "assets/ui";

QImage sheet(const char* name) {
    return QImage(QString::fromStdString((UI / name).string())).convertToFormat(QImage::Format_ARGB32);
}

// Share of opaque pixels (alpha above half) in the rectangle.
double covered(const QImage& img, const QRect& r) {
    int solid = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(img.pixel(x, y)) > 127) ++solid;
    return double(solid) / (r.width() * r.height());
}

TEST(BakedUiSheets, SizesAndRegions) {
    struct Region {
        const char* sheet;
        QSize at_least;
        std::vector<QRect> filled;
    };
    const Region regions[] = {
        {"world_original.png", {1634, 816},
         {{1201, 756, 185, 60}, {1401, 756, 233, 60}, {1212, 514, 73, 74}, {1295, 514, 73, 74},
          {1544, 514, 74, 74}, {1378, 514, 73, 74}}},
        {"armory_original.png", {1594, 734}, {{974, 146, 208, 48}, {1184, 146, 208, 48}}},
        {"lacquer_frame_v1.png", {181, 181}, {{0, 0, 181, 181}}},
        // The hero windows: the details scenery, the stats parchment, the runes scenery.
        {"skills_original.png", {1640, 889}, {{530, 145, 618, 337}, {1306, 220, 67, 67}}},
        {"market_blank_original.png", {1000, 280}, {{780, 150, 220, 130}}},
        {"runes_original.png", {1660, 900}, {{8, 558, 314, 334}}},
        // The map: the province backdrop and the chapter scenery, opaque throughout.
        {"province_map_v1.png", {1600, 700}, {{0, 0, 1600, 700}}},
        {"chapter_ashen_fortress.png", {900, 1100}, {{0, 0, 900, 1100}}},
        // The market's item preview, drawn edge to edge.
        {"market_empty_stall_2026_09_28.png", {960, 540}, {{0, 0, 960, 540}}},
        // The inventory's synthesis ring.
        {"synthesis_original.png", {1563, 541}, {{1215, 215, 348, 326}}},
        // The engraving codex's notice picture, drawn edge to edge.
        {"engraving_codex_courtyard_2026_09_28.png", {1200, 640}, {{0, 0, 1200, 640}}},
        // The material vault's backdrop, drawn edge to edge.
        {"materials_vault_empty_2026_09_28.png", {1280, 720}, {{0, 0, 1280, 720}}},
    };
    for (const Region& r : regions) {
        const QImage img = sheet(r.sheet);
        ASSERT_FALSE(img.isNull()) << r.sheet;
        EXPECT_GE(img.width(), r.at_least.width()) << r.sheet;
        EXPECT_GE(img.height(), r.at_least.height()) << r.sheet;
        for (const QRect& rect : r.filled) EXPECT_GT(covered(img, rect), 0.85) << r.sheet;
    }
    // Outside the regions the world sheet stays clear.
    EXPECT_EQ(covered(sheet("world_original.png"), QRect(0, 0, 1100, 500)), 0.0);

    const QImage salvage = sheet("salvage_original.png");
    EXPECT_GE(salvage.width(), 1617);
    EXPECT_GE(salvage.height(), 860);
    const QRect thin(1104, 96, 513, 764);
    EXPECT_GT(covered(salvage, QRect(thin.left(), thin.top(), thin.width(), 6)), 0.5);   // a border
    EXPECT_EQ(covered(salvage, thin.adjusted(20, 20, -20, -20)), 0.0);                  // no centre

    // The runes frames are borders with an open centre.
    const QImage runes = sheet("runes_original.png");
    for (const QRect& frame : {QRect(342, 80, 950, 770), QRect(1305, 80, 355, 610), QRect(1305, 707, 354, 157)}) {
        EXPECT_GT(covered(runes, QRect(frame.left(), frame.top(), frame.width(), 6)), 0.5);
        EXPECT_EQ(covered(runes, frame.adjusted(20, 20, -20, -20)), 0.0);
    }

    const QImage dock = sheet("dock_icons_v3.png");
    ASSERT_FALSE(dock.isNull());
    ASSERT_EQ(dock.width() % 5, 0);
    const int cell = dock.width() / 5;
    for (int i = 0; i < 5; ++i) EXPECT_GT(covered(dock, QRect(i * cell, 0, cell, dock.height())), 0.4) << i;
}

}  // namespace
