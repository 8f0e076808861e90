// The interface tests run on the offscreen platform with the bundled font
// registered, as the program does at start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "view/bundled_font.h"

namespace {

// The inventory and equipment sets windows hold the game port of the test
// that opened them (the hero windows open them on their buttons); they go
// with that test.
class CloseInventoryAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QList<QPointer<QWidget>> open;
        for (QWidget* w : QApplication::topLevelWidgets()) open.append(w);
        for (const QPointer<QWidget>& w : open)
            if (w && (w->objectName() == "inventory_window" || w->objectName() == "equipment_sets_window")) delete w.data();
        QApplication::processEvents();
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qv::view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CloseInventoryAfterEachTest);
    return RUN_ALL_TESTS();
}
