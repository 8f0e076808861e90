// Test main: a widget application on the offscreen platform with the bundled
// font registered, as the program does at start.
#include <QApplication>

#include <gtest/gtest.h>

#include "view/bundled_font.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
