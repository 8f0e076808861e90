// The header's System button of a styled window opens the HUD's settings
// panel at its button (through the window context's settings hook).
#include <gtest/gtest.h>

#include <QTest>

#include "hud_support.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/window_openers.h"

using namespace hud_test;

TEST(HudHeader, SystemOpensTheSettingsPanel) {
    HudRig r;
    r.start();
    r.rig.main->show();
    QWidget* journal = qv::ui::WindowOpeners::oeffnen("journal", r.rig.main.get());
    ASSERT_NE(journal, nullptr);
    auto* system = journal->findChild<QPushButton*>("ReferenceNavSystem");
    ASSERT_NE(system, nullptr);
    QTest::mousePress(system, Qt::LeftButton);
    QTest::qWait(30);
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == qv::ui::MenuPanel::WINDOW_NAME && w->isVisible()) ++open;
    EXPECT_EQ(open, 1);
    ASSERT_TRUE(r.hud->_offenes_menu);
    EXPECT_FALSE(r.hud->_offenes_menu->_refresh_checks().empty());
}
