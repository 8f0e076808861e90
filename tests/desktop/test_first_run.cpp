// The root of the scene on the offscreen platform: the view and the HUD's
// layer in the main window, the first-run flow (name dialog, starter window),
// name responses and the capture.
#include <filesystem>
#include <QApplication>
#include <QImage>

#include <sstream>

#include "app/game_root.h"
#include "desktop_support.h"
#include "sim/core_door.h"
#include "ui/first_run_windows.h"
#include "ui/starter_window.h"
#include "ui/hud_script.h"
#include "view/arena_view.h"

namespace desktop_test {
namespace {

using qv::app::GameRoot;
using qv::ui::HudScript;
using qv::ui::PlayerNameDialog;
using qv::ui::StarterWindow;

struct RootRig : Rig {
    std::ostringstream out;
    std::unique_ptr<GameRoot> root;
    int quit_status = -1;

    void make_root() {
        GameRoot::Deps deps{*sim, *settings, *main, qv::tools::ToolArgs(args), wm, save.get(), dir.path(), &out,
                            [this](int s) { quit_status = s; }};
        root = std::make_unique<GameRoot>(std::move(deps));
    }
    ~RootRig() { root.reset(); }

    template <class T>
    std::vector<T*> windows() const {
        std::vector<T*> found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<T*>(w); t && !t->testAttribute(Qt::WA_WState_Hidden)) found.push_back(t);
        }
        for (QObject* c : main->children()) {
            if (auto* t = qobject_cast<T*>(c); t && std::find(found.begin(), found.end(), t) == found.end()) found.push_back(t);
        }
        return found;
    }
};

// Deletes what deleteLater queued.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TEST(GameRoot, BuildViewPutsTheArenaThenTheHudIntoTheWindow) {
    RootRig r;
    r.start();
    r.make_root();
    HudScript* hud = r.root->_build_view();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(r.root->arena(), nullptr);
    EXPECT_EQ(r.root->arena()->pos(), QPoint(0, 0));
    EXPECT_TRUE(r.root->arena()->entered());
    // Children in order: the arena before the HUD layer, the revive layer above the HUD.
    const QObjectList kids = r.main->children();
    const auto at = [&](const QObject* o) { return kids.indexOf(const_cast<QObject*>(o)); };
    EXPECT_LT(at(r.root->arena()), at(hud));
    QWidget* revive = r.root->arena()->revive_layer();
    ASSERT_NE(revive, nullptr);
    r.main->resize(480, 220);
    r.main->show();
    // The HUD covers the window and takes its mouse events; it hands each
    // one on to the arena.
    EXPECT_EQ(r.main->childAt(100, 60), hud);
    // In the bottom band the press lands on the band's empty box, which
    // passes it on to the HUD.
    QWidget* band = r.main->childAt(100, 150);
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band == hud || hud->isAncestorOf(band));
    // The view connected itself to the game.
    EXPECT_GE(r.sim->simulated.handler_count(), 1u);
}

TEST(GameRoot, FirstRunGrowsTheSmallWindowAndRestoresItAfterTheChoice) {
    RootRig r;
    r.start();
    ASSERT_TRUE(r.sim->starter_selection_pending());
    r.wm->set_size_preset(SizePreset::SMALL);
    ASSERT_EQ(r.main->height(), 220);
    r.make_root();
    r.root->normal_start();
    HudScript* hud = r.root->hud();
    ASSERT_NE(hud->start_prompt(), nullptr);
    EXPECT_TRUE(hud->start_prompt()->isVisibleTo(hud));
    EXPECT_EQ(hud->start_step(), "start");
    Q_EMIT hud->start_requested();
    EXPECT_EQ(r.wm->size_preset(), SizePreset::MEDIUM);
    EXPECT_EQ(r.settings->get_int(K::WINDOW_PRESET), 0);
    EXPECT_EQ(hud->start_step(), "name");
    // Two presses open one dialog.
    Q_EMIT hud->start_requested();
    ASSERT_EQ(r.main->findChildren<PlayerNameDialog*>().size(), 1);
    PlayerNameDialog* dialog = r.main->findChildren<PlayerNameDialog*>().front();
    EXPECT_TRUE(dialog->required());
    ASSERT_TRUE(dialog->accept_name("Kenji"));
    settle();
    EXPECT_EQ(r.settings->get_text(K::PROFILE_PLAYER_NAME), "Kenji");
    EXPECT_EQ(hud->start_step(), "fighter");
    std::vector<StarterWindow*> starters;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* s = qobject_cast<StarterWindow*>(w); s && s->isVisible()) starters.push_back(s);
    }
    ASSERT_EQ(starters.size(), 1u);
    // Pressing the prompt again brings up the same starter window.
    Q_EMIT hud->start_requested();
    int visible = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) visible += qobject_cast<StarterWindow*>(w) && w->isVisible();
    EXPECT_EQ(visible, 1);
    const auto heroes = r.sim->starter_heroes();
    ASSERT_FALSE(heroes.empty());
    // The player's press on the first card's Deploy.
    const auto deploy = starters.front()->deploy_buttons();
    ASSERT_EQ(deploy.size(), heroes.size());
    deploy.front()->click();
    settle();
    EXPECT_FALSE(r.sim->starter_selection_pending());
    EXPECT_FALSE(r.sim->is_paused());
    ASSERT_EQ(r.sim->party().size(), 1u);
    EXPECT_EQ(r.sim->party().front().hero_id, heroes.front()->value("id", std::string()));
    EXPECT_TRUE(fs::exists(r.dir.path() / "save.json")) << "the choice is saved at once";
    EXPECT_FALSE(hud->start_prompt()->isVisibleTo(hud));
    EXPECT_EQ(r.wm->size_preset(), SizePreset::SMALL);
    EXPECT_EQ(r.main->height(), 220);
    EXPECT_EQ(r.settings->get_int(K::WINDOW_PRESET), 0);
    EXPECT_EQ(r.root->_first_run_preset, -1);
}

TEST(GameRoot, AStoredNameGoesStraightToTheFighter) {
    RootRig r;
    r.start();
    r.settings->set_value(K::PROFILE_PLAYER_NAME, std::string("Aiko"));
    r.make_root();
    r.root->normal_start();
    Q_EMIT r.root->hud()->start_requested();
    EXPECT_EQ(r.root->hud()->start_step(), "fighter");
    EXPECT_TRUE(r.main->findChildren<PlayerNameDialog*>().empty());
}

TEST(GameRoot, AnyUserArgumentShowsNoPromptUnlessTheStartupProbe) {
    struct Row {
        std::vector<std::string> args;
        bool prompt;
    };
    const std::vector<Row> rows = {{{}, true},
                                   {{"--fenster"}, false},
                                   {{"--unknown"}, false},
                                   {{"--startup-probe"}, true},
                                   {{"--startup-probe", "--screenshot"}, false}};  // the HUD builds no prompt
    for (const Row& row : rows) {
        RootRig r;
        r.args = row.args;
        r.start();
        r.make_root();
        r.root->normal_start();
        QPushButton* prompt = r.root->hud()->start_prompt();
        const bool shown = prompt != nullptr && prompt->isVisibleTo(r.root->hud());
        EXPECT_EQ(shown, row.prompt) << ::testing::PrintToString(row.args);
        // The flow opens for a normal start and with the probe only.
        const bool probe = std::find(row.args.begin(), row.args.end(), "--startup-probe") != row.args.end();
        EXPECT_EQ(r.root->_first_run_hud != nullptr, row.args.empty() || probe) << ::testing::PrintToString(row.args);
    }
}

TEST(GameRoot, NameResponsesReopenTheDialog) {
    RootRig r;
    r.start();
    r.make_root();
    r.root->normal_start();
    // During the first run a refusal opens the dialog as required.
    r.root->_on_player_name_response(409, {}, "name_cooldown");
    auto dialogs = r.main->findChildren<PlayerNameDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs.front()->required());
    EXPECT_EQ(dialogs.front()->error_code(), "name_cooldown");
    delete dialogs.front();
    // After the first run it is optional; other answers are ignored.
    const auto heroes = r.sim->starter_heroes();
    ASSERT_TRUE(r.sim->choose_starter(heroes.front()->value("id", std::string())));
    r.root->_on_player_name_response(200, {}, "");
    r.root->_on_player_name_response(500, {}, "server_error");
    EXPECT_TRUE(r.main->findChildren<PlayerNameDialog*>().empty());
    r.root->_on_player_name_response(409, {}, "name_cooldown");
    dialogs = r.main->findChildren<PlayerNameDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_FALSE(dialogs.front()->required());
}

TEST(GameRoot, CaptureWritesAPngAndReportsItsAlpha) {
    struct Row {
        std::vector<std::string> args;
        bool alpha;
    };
    const std::vector<Row> rows = {{{"--screenshot", "a.png", "--warten", "0"}, false},
                                   {{"--screenshot", "b.png", "--warten", "0", "--alpha"}, true},
                                   {{"--screenshot", "c.png", "--warten", "0", "--fenster", "--alpha"}, false}};
    for (const Row& row : rows) {
        RootRig r;
        r.args = row.args;
        r.start();
        r.make_root();
        r.root->_build_view();
        if (std::find(row.args.begin(), row.args.end(), "--fenster") != row.args.end())
            r.wm->set_mode(WindowManager::Mode::WINDOWED, false);
        r.main->resize(480, 220);
        r.main->show();
        const std::string name = row.args[1];
        ASSERT_TRUE(r.root->capture_now(name));
        const fs::path file = r.dir.path() / name;
        QImage img(QString::fromStdString(file.string()));
        ASSERT_FALSE(img.isNull()) << name;
        EXPECT_EQ(img.size(), QSize(480, 220));
        EXPECT_EQ(img.hasAlphaChannel(), row.alpha) << name;
        const std::string text = r.out.str();
        EXPECT_NE(text.find("[shot] " + file.string() + "\n"), std::string::npos) << text;
        if (row.alpha) {
            EXPECT_NE(text.find("[alpha] "), std::string::npos);
            EXPECT_NE(text.find(" von 105600 Bildpunkten durchsichtig ("), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find("[alpha] Bild ohne Alphakanal — 0 % durchsichtig"), std::string::npos) << text;
        }
        EXPECT_NE(text.find("ArenaView pos=(0,0) size=(480x220) visible"), std::string::npos) << text;
    }
    // A path that cannot be written is reported in the line.
    RootRig r;
    r.args = {"--screenshot"};
    r.start();
    r.make_root();
    r.root->_build_view();
    EXPECT_FALSE(r.root->capture_now((r.dir.path() / "missing" / "x.png").string()));
    EXPECT_NE(r.out.str().find("  FEHLER "), std::string::npos);
}

TEST(GameRoot, CaptureOptions) {
    const auto o = GameRoot::capture_options(qv::tools::ToolArgs(
        {"--screenshot", "--fenster", "--breite", "820", "--warten", "20", "--reich"}));
    EXPECT_EQ(o.path, "shot.png");  // the next argument is an option
    EXPECT_DOUBLE_EQ(o.wait, 20);
    EXPECT_TRUE(o.windowed);
    EXPECT_TRUE(o.rich);
    EXPECT_FALSE(o.clan);
    ASSERT_TRUE(o.size.has_value());
    EXPECT_EQ(*o.size, (std::pair<int, int>{820, 237}));
    const auto p = GameRoot::capture_options(qv::tools::ToolArgs({"--screenshot", "x.png", "--warten", "soon"}));
    EXPECT_EQ(p.path, "x.png");
    EXPECT_DOUBLE_EQ(p.wait, 10);
    EXPECT_FALSE(p.size.has_value());
}

}  // namespace
}  // namespace desktop_test
