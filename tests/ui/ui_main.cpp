// The interface tests run on the offscreen platform with the bundled font
// registered, as the program does at start.
#include <gtest/gtest.h>

#include <QApplication>

#include "view/bundled_font.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qv::view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
