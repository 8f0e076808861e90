// The attack-effect sheet over the baked package, written to
// renders/vfx_sheet.png: its size, drawn pixels in every cell, the labels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>

#include "services/cosmetics.h"
#include "view/assets.h"
#include "view/fighter.h"
#include "view/qt_canvas.h"
#include "view/recording_canvas.h"
#include "view/vfx_sheet.h"

namespace qv::view {
namespace {

namespace fs = std::filesystem;

TEST(VfxSheet, EveryClassAndPowerAtFourMoments) {
    Assets::set_root(QV_PACKAGE_DIR);
    Fighter::forget_caches();
    services::Cosmetics::setup({});
    EXPECT_EQ(VfxSheet::WIDTH, 600);
    EXPECT_EQ(VfxSheet::HEIGHT, 3790);
    PixelFxCache sheets;
    VfxSheet sheet;
    sheet.painter.hooks = PowerPainter::effect_art(sheets);
    QImage img(VfxSheet::WIDTH, VfxSheet::HEIGHT, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    {
        QPainter painter(&img);
        QtCanvas canvas(painter);
        sheet.draw(canvas);
    }
    fs::create_directories(QV_RENDER_DIR);
    img.save(QString::fromStdString((fs::path(QV_RENDER_DIR) / "vfx_sheet.png").string()));
    const QColor bg = img.pixelColor(300, 10);
    // Above the resting figure's head (the cell's upper middle) every power
    // row shows something of its power at some moment; every cell has more
    // than its frame and label.
    for (int r = 0; r < VfxSheet::ROWS; ++r) {
        for (int c = 0; c < VfxSheet::COLS; ++c) {
            const int x0 = c * 150, y0 = 40 + r * 150;
            int drawn = 0;
            for (int y = y0 + 22; y < y0 + 148; ++y)
                for (int x = x0 + 2; x < x0 + 148; ++x) drawn += img.pixelColor(x, y) != bg;
            EXPECT_GT(drawn, 200) << "row " << r << " column " << c;
        }
    }
    RecordingCanvas rec;
    VfxSheet plain;
    plain.draw(rec);
    const auto texts = rec.of_kind(OpKind::Text);
    ASSERT_EQ(texts.size(), 1u + 25 * 4);
    EXPECT_EQ(texts[1]->text, "klinge  15%");
    EXPECT_EQ(texts.back()->text, "lotus_burst  90%");
    EXPECT_EQ(VfxSheet::label("iai", 0.65), "iai  65%");
    Assets::set_root({});
}

}  // namespace
}  // namespace qv::view
