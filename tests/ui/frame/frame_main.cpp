// The frame tests run on the offscreen platform with the package's assets and
// bundled fonts, as the program does.
#include <gtest/gtest.h>

#include <QApplication>

#include "view/assets.h"
#include "view/bundled_font.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qv::view::Assets::set_root(QV_PACKAGE_DIR);
    qv::view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
