// A caption too long for its button steps down in size, then is cut with
// its whole text in the tooltip; a wider button takes its size back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "ui/frame/menu_style.h"
#include "ui/frame/text_fit.h"

namespace {

using qv::ui::MenuStyle;
using qv::ui::TextFit;

TEST(TextFit, StepsDownThenCutsAndTakesItsSizeBack) {
    const QString text = QStringLiteral("Schmieden zu Meister · +12% → +20% · 4.8k Gold");
    QFont f = MenuStyle::font(14);
    const int w14 = QFontMetrics(f).horizontalAdvance(text);
    f.setPixelSize(12);
    const int w12 = QFontMetrics(f).horizontalAdvance(text);
    f.setPixelSize(14);
    QPushButton button(text);
    button.setFont(f);
    button.setToolTip(QStringLiteral("Improve this piece."));
    button.resize(w14 + 80, 36);
    button.show();  // a hidden widget gets its resize events only when shown
    TextFit::install(&button, 14, 11);
    EXPECT_EQ(button.font().pixelSize(), 14);
    EXPECT_EQ(button.text(), text);
    EXPECT_EQ(button.toolTip(), "Improve this piece.");

    button.resize((w14 + w12) / 2 + 28, 36);  // too narrow for 14 px, room for 12
    EXPECT_LT(button.font().pixelSize(), 14);
    EXPECT_GE(button.font().pixelSize(), 12);
    EXPECT_EQ(button.text(), text);

    button.resize(120, 36);  // nothing fits: the floor, cut
    EXPECT_EQ(button.font().pixelSize(), 11);
    EXPECT_TRUE(button.text().endsWith(QChar(0x2026))) << button.text().toStdString();
    EXPECT_EQ(button.toolTip(), text + "\nImprove this piece.");

    button.resize(w14 + 80, 36);
    EXPECT_EQ(button.font().pixelSize(), 14);
    EXPECT_EQ(button.text(), text);
    EXPECT_EQ(button.toolTip(), "Improve this piece.");
}

TEST(TextFit, FittingSizeTable) {
    const QFont f = MenuStyle::font(14);
    const QString t = QStringLiteral("Deploy");
    QFont at12 = f;
    at12.setPixelSize(12);
    const int w12 = QFontMetrics(at12).horizontalAdvance(t);
    EXPECT_EQ(TextFit::fitting_px(t, f, 1000, 14, 11), 14);
    EXPECT_EQ(TextFit::fitting_px(t, f, w12, 14, 11), 12);
    EXPECT_EQ(TextFit::fitting_px(t, f, 1, 14, 11), 0);
}

}  // namespace
