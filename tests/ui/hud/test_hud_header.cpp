// The header's System button of a styled window opens the HUD's settings
// panel at its button (through the window context's settings hook).
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTest>

#include <map>

#include "hud_support.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/window_context.h"
#include "ui/frame/window_openers.h"
#include "ui/heroes/hero_windows.h"
#include "ui/market/market_window.h"
#include "ui/world/world_windows.h"
#include "hud_probe.h"

using qv::ui::HudScriptProbe;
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
    ASSERT_TRUE(HudScriptProbe::offenes_menu(*r.hud));
    EXPECT_FALSE(HudScriptProbe::offenes_menu(*r.hud)->_refresh_checks().empty());
}

TEST(HudHeader, AGuideThatCannotBeOpenedSaysWhereItLives) {
    HudRig r;
    r.start();
    r.rig.main->show();
    std::vector<QUrl> asked;
    bool browser = true;
    qv::ui::WindowContext context = qv::ui::WindowContext::get();
    context.open_url = [&](const QUrl& url) {
        asked.push_back(url);
        return browser;
    };
    qv::ui::WindowContextScope scope(std::move(context));
    QWidget* journal = qv::ui::WindowOpeners::oeffnen("journal", r.rig.main.get());
    ASSERT_NE(journal, nullptr);
    auto* guide = journal->findChild<QPushButton*>("ReferenceNavGuide");
    ASSERT_NE(guide, nullptr);
    const auto guide_toasts = [&] {
        std::vector<std::string> hints;
        for (const auto& t : r.hud->_toasts)
            if (t.name == "Could not open the guide") hints.push_back(r.hud->_toast_text(t, "hint"));
        return hints;
    };
    QTest::mousePress(guide, Qt::LeftButton);
    QTest::mouseRelease(guide, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(guide_toasts().empty());  // a browser took it: nothing to say

    browser = false;
    QTest::mousePress(guide, Qt::LeftButton);
    QTest::mouseRelease(guide, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(guide_toasts(), std::vector<std::string>{asked.back().toString().toStdString()});
    EXPECT_EQ(asked.back(), QUrl("https://quorvanth.example/guide.html"));
}

// The navigation row keeps one height in every window, built or placeholder,
// however much room the window's own content leaves it, and its buttons are
// never cut. The header stands at one place too: its plaque and its row at
// the same distance from the top of every window, whatever margins the
// window's own layout has.
TEST(HudHeader, TheNavigationRowHasOneHeightInEveryWindow) {
    HudRig r;
    r.start();
    r.rig.main->show();
    // The built windows, over the scripted game, beside the placeholders.
    qv::ui::WindowContext context = qv::ui::WindowContext::get();
    context.sim = &r.port;
    qv::ui::WindowContextScope scope(std::move(context));
    qv::ui::HeroWindows::register_openers();
    qv::ui::WorldWindows::register_openers();
    qv::ui::WindowOpeners::set_opener("market", [](QWidget* parent) -> QWidget* { return qv::ui::MarketWindow::oeffnen(parent); });
    const char* destinations[] = {"home",      "journal", "dojo",   "market",      "inventory",
                                  "map",       "roster",  "skills", "progression", "workshop",
                                  "engraving_codex"};
    std::map<std::string, int> heights, row_tops, plaque_tops;
    for (const char* destination : destinations) {
        QWidget* window = qv::ui::WindowOpeners::oeffnen(destination, r.rig.main.get());
        ASSERT_NE(window, nullptr) << destination;
        window->show();
        QTest::qWait(20);
        auto* area = window->findChild<QScrollArea*>("ReferenceNavigation");
        ASSERT_NE(area, nullptr) << destination;
        heights[destination] = area->height();
        row_tops[destination] = area->mapTo(window, QPoint(0, 0)).y();
        auto* plaque = window->findChild<QWidget*>("TitlePlaque");
        ASSERT_NE(plaque, nullptr) << destination;
        plaque_tops[destination] = plaque->mapTo(window, QPoint(0, 0)).y();
        for (auto* b : area->widget()->findChildren<QPushButton*>())
            EXPECT_LE(b->geometry().bottom(), area->viewport()->height() - 1) << destination;
        // A taller window leaves the row as it was.
        window->resize(window->width(), window->height() + 300);
        QTest::qWait(20);
        EXPECT_EQ(area->height(), heights[destination]) << destination << " grown";
        window->close();
    }
    qv::ui::WindowOpeners::set_opener("market", {});  // the placeholder again for later tests
    for (const auto& [destination, h] : heights) EXPECT_EQ(h, heights.begin()->second) << destination;
    for (const auto& [destination, y] : plaque_tops) EXPECT_EQ(y, qv::ui::MenuStyle::HEADER_TOP) << destination;
    for (const auto& [destination, y] : row_tops) EXPECT_EQ(y, row_tops.begin()->second) << destination;
}
