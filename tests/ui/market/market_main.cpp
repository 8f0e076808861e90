// The market window tests on the offscreen platform, with the bundled font
// and the package (data/player_names.json) as the program has them.
#include <gtest/gtest.h>

#include <QApplication>

#include "view/assets.h"
#include "view/bundled_font.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qv::view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    qv::view::Assets::set_root(QV_PACKAGE_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
