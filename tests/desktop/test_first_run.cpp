// The root of the scene on the offscreen platform: the view and the HUD's
// layer in the main window, the first-run flow (name dialog, starter window),
// name responses and the capture.
#include <filesystem>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <sstream>

#include "app/game_root.h"
#include "desktop_support.h"
#include "sim/core_door.h"
#include "ui/market/player_name_dialog.h"
#include "ui/heroes/starter_window.h"
#include "ui/hud/hud_script.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/texts.h"
#include "ui/hud/update_client.h"
#include "ui/world/clan_view.h"
#include "ui/world/journal_window.h"
#include "view/bundled_font.h"
#include "view/recording_canvas.h"
#include "sim/sim_core.h"
#include "view/arena_view.h"
#include "../ui/hud/hud_probe.h"
#include "game_root_probe.h"

namespace desktop_test {
namespace {

using qv::app::GameRootProbe;
using qv::ui::HudScriptProbe;
using qv::app::GameRoot;
using qv::ui::HudScript;
using qv::ui::PlayerNameDialog;
using qv::ui::StarterWindow;

struct RootRig : Rig {
    std::ostringstream out;
    qv::ui::MarketClient market;
    std::ostringstream err;
    std::unique_ptr<GameRoot> root;
    int quit_status = -1;

    void make_root() {
        GameRoot::Deps deps{*sim, *settings, *main, qv::tools::ToolArgs(args), wm, save.get(), dir.path(), &out,
                            [this](int s) { quit_status = s; }};
        deps.market = &market;
        deps.err = &err;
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
    // The prompt at the middle of the low window would cover the party
    // health line: the line is not drawn under it, and is once it is gone.
    const auto health_texts = [hud] {
        qv::view::RecordingCanvas canvas;
        HudScriptProbe::draw_party_hp(*hud, canvas);
        return canvas.of_kind(qv::view::OpKind::Text).size();
    };
    r.main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(r.main.get()));
    ASSERT_TRUE(hud->start_prompt()->geometry().contains(hud->width() / 2, hud->height() / 2));
    EXPECT_EQ(health_texts(), 0u);
    hud->start_prompt()->hide();
    EXPECT_EQ(health_texts(), 2u);  // the figures over their dark edge
    hud->start_prompt()->show();
    Q_EMIT hud->start_requested();
    EXPECT_EQ(r.wm->size_preset(), SizePreset::MEDIUM);
    EXPECT_EQ(r.settings->get_int(K::WINDOW_PRESET), 0);
    EXPECT_EQ(hud->start_step(), "name");
    // Two presses open one dialog.
    Q_EMIT hud->start_requested();
    ASSERT_EQ(r.main->findChildren<PlayerNameDialog*>().size(), 1);
    PlayerNameDialog* dialog = r.main->findChildren<PlayerNameDialog*>().front();
    EXPECT_TRUE(dialog->required());
    ASSERT_TRUE(dialog->try_name("Kenji"));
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
    EXPECT_EQ(GameRootProbe::first_run_preset(*r.root), -1);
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
        EXPECT_EQ(GameRootProbe::first_run_hud(*r.root) != nullptr, row.args.empty() || probe) << ::testing::PrintToString(row.args);
    }
}

TEST(GameRoot, NameResponsesReopenTheDialog) {
    RootRig r;
    r.start();
    r.make_root();
    r.root->normal_start();
    // The market client's answers reach the root (connected once by the
    // start). During the first run a refusal opens the dialog as required.
    Q_EMIT r.market.name_response(409, {}, "name_cooldown");
    auto dialogs = r.main->findChildren<PlayerNameDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs.front()->required());
    EXPECT_EQ(dialogs.front()->error_code(), "name_cooldown");
    delete dialogs.front();
    // After the first run it is optional; other answers are ignored.
    const auto heroes = r.sim->starter_heroes();
    ASSERT_TRUE(r.sim->choose_starter(heroes.front()->value("id", std::string())));
    Q_EMIT r.market.name_response(200, {}, "");
    Q_EMIT r.market.name_response(500, {}, "server_error");
    EXPECT_TRUE(r.main->findChildren<PlayerNameDialog*>().empty());
    Q_EMIT r.market.name_response(409, {}, "name_cooldown");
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

// The picture's extras over the HUD: the first hero out, the widest toasts,
// the inline menus with their page and highlighted row.
TEST(GameRoot, CaptureExtrasOverTheHud) {
    struct Row {
        std::vector<std::string> args;
        int page;   // the HUD's menu page afterwards
        int hover;  // the inline menu's highlighted row; -1: no menu
    };
    const std::vector<Row> rows = {{{"--screenshot", "--chronik"}, 0, 1},
                                   {{"--screenshot", "--chronik", "--menu", "--seite", "2"}, 0, 1},
                                   {{"--screenshot", "--menu"}, 0, 3},
                                   {{"--screenshot", "--menu", "--seite", "2"}, 2, 3},
                                   {{"--screenshot", "--menu", "--seite", "-1"}, 0, 3},
                                   {{"--screenshot", "--menu", "--seite", "-2"}, 0, 3},
                                   {{"--screenshot", "--menu", "--seite", "-7"}, 0, 3},
                                   {{"--screenshot", "--menu", "--seite", "zwei"}, 0, 3},
                                   {{"--screenshot", "--seite", "2"}, 0, -1}};
    for (const Row& row : rows) {
        RootRig r;
        r.args = row.args;
        r.start();
        r.make_root();
        HudScript* hud = r.root->_build_view();
        QWidget* opened = GameRootProbe::capture_extras(*r.root, GameRoot::capture_options(qv::tools::ToolArgs(row.args)));
        const auto panels = hud->findChildren<qv::ui::MenuPanel*>();
        EXPECT_EQ(hud->_page, row.page) << row.args.back();
        if (row.hover < 0) {
            EXPECT_EQ(opened, nullptr);
            EXPECT_TRUE(panels.empty());
            continue;
        }
        ASSERT_EQ(panels.size(), 1) << row.args.back();
        EXPECT_EQ(opened, panels.front());
        EXPECT_EQ(panels.front()->_hover, row.hover) << row.args.back();
    }
}

TEST(GameRoot, CaptureOutHeroAndWidestToasts) {
    RootRig r;
    r.args = {"--screenshot", "--ausfall", "--band"};
    r.start();
    r.make_root();
    const auto heroes = r.sim->starter_heroes();
    ASSERT_TRUE(r.sim->choose_starter(heroes.front()->value("id", std::string())));
    HudScript* hud = r.root->_build_view();
    r.main->resize(480, 220);
    r.main->show();
    // Toasts raised by the start itself (a recruit notice) stand before the
    // capture's own.
    const auto toast_names = [hud] {
        std::vector<std::string> out;
        for (const auto& t : hud->_toasts) out.push_back(t.name);
        for (const auto& t : hud->toast_queue()._toast_queue) out.push_back(t.name);
        return out;
    };
    const size_t before = toast_names().size();
    GameRootProbe::capture_extras(*r.root, GameRoot::capture_options(qv::tools::ToolArgs(r.args)));
    // The first hero is out and the game holds still for the picture; the
    // frame of the capture shows its revive button.
    const auto party = r.sim->party();
    ASSERT_FALSE(party.empty());
    EXPECT_TRUE(party.front().is_out);
    EXPECT_TRUE(r.sim->is_paused());
    r.root->arena()->_on_sim(0.0);
    auto* button = r.main->findChild<QWidget*>("ReviveHero0");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    // The widest achievement name and hint as one toast, then the found piece.
    std::vector<std::string> names = toast_names();
    names.erase(names.begin(), names.begin() + std::ptrdiff_t(before));
    std::string listed;
    for (const auto& n : names) listed += "[" + n + "]";
    ASSERT_EQ(names.size(), 2u) << listed;
    EXPECT_EQ(names.back(), "Worn Blade");
    double widest = 0;
    std::string widest_name;
    for (const auto* a : r.sim->core().d.achievement_list()) {
        const std::string name = a->value("name", std::string());
        const double w = qv::view::BundledFont::text_width(qv::ui::Texts::qtr_fill(name), HudScript::TOAST_NAME_SIZE);
        if (w > widest) widest = w, widest_name = name;
    }
    EXPECT_EQ(names.front(), widest_name);
}

// A capture of a game that waits for its first fighter says why it shows
// no fight; "--neu" makes a fresh, fighting game only in a debug build and
// says so in another.
TEST(GameRoot, CaptureOfAWaitingGameSaysWhy) {
    RootRig r;
    r.args = {"--screenshot", "x.png", "--warten", "0", "--neu"};
    r.start();
    r.make_root();
    r.root->_build_view();
    ASSERT_TRUE(r.sim->starter_selection_pending());
    GameRootProbe::capture_after(*r.root, 0, "x.png");
    const std::string said = r.err.str();
    const bool waits = said.find("waits for the choice of the first fighter") != std::string::npos;
    const bool release_note = said.find("--neu starts a fresh game only in a debug build") != std::string::npos;
    EXPECT_EQ(r.sim->starter_selection_pending(), waits) << said;
    EXPECT_EQ(release_note, !GameRoot::debug_build()) << said;
    EXPECT_EQ(waits, !GameRoot::debug_build()) << said;
}

// The start's own notices (the recruit notice of a fresh game) leave the
// picture, so the strip shows league and wave; "--band" still raises its own.
TEST(GameRoot, CaptureClearsTheStartsToastsButNotTheBand) {
    for (const bool band : {false, true}) {
        RootRig r;
        r.args = {"--screenshot", "x.png", "--warten", "0"};
        if (band) r.args.push_back("--band");
        r.start();
        r.make_root();
        const auto heroes = r.sim->starter_heroes();
        ASSERT_TRUE(r.sim->choose_starter(heroes.front()->value("id", std::string())));
        HudScript* hud = r.root->_build_view();
        hud->_add_toast("You can recruit a new fighter!", "Click + to choose a fighter");
        ASSERT_NE(hud->toast_queue().shown(), nullptr);
        GameRootProbe::capture_after(*r.root, 0, "x.png");
        std::vector<std::string> names;
        for (const auto& t : hud->toast_queue()._toasts) names.push_back(t.name);
        for (const auto& t : hud->toast_queue()._toast_queue) names.push_back(t.name);
        EXPECT_EQ(std::count(names.begin(), names.end(), "You can recruit a new fighter!"), 0) << band;
        EXPECT_EQ(names.size(), band ? 2u : 0u) << band;
    }
}

TEST(GameRoot, CaptureOptions) {
    const auto o = GameRoot::capture_options(qv::tools::ToolArgs(
        {"--screenshot", "--fenster", "--breite", "820", "--warten", "20", "--reich"}));
    EXPECT_EQ(o.path, "shot.png");  // the next argument is an option
    EXPECT_DOUBLE_EQ(o.wait, 20);
    EXPECT_TRUE(o.windowed);
    EXPECT_TRUE(o.rich);
    EXPECT_FALSE(o.clan);
    EXPECT_FALSE(o.out_hero || o.band || o.chronicle || o.menu);
    const auto q = GameRoot::capture_options(
        qv::tools::ToolArgs({"--screenshot", "--klan", "--ausfall", "--band", "--menu", "--seite", "-2"}));
    EXPECT_TRUE(q.clan && q.out_hero && q.band && q.menu);
    EXPECT_EQ(q.page, -2);
    ASSERT_TRUE(o.size.has_value());
    EXPECT_EQ(*o.size, (std::pair<int, int>{820, 237}));
    const auto p = GameRoot::capture_options(qv::tools::ToolArgs({"--screenshot", "x.png", "--warten", "soon"}));
    EXPECT_EQ(p.path, "x.png");
    EXPECT_DOUBLE_EQ(p.wait, 10);
    EXPECT_FALSE(p.size.has_value());
}

TEST(GameRoot, ClanHooksLayTheCrestOverTheHud) {
    RootRig r;
    r.start();
    r.make_root();
    HudScript* hud = r.root->_build_view();
    ASSERT_NE(hud, nullptr);
    auto views = [&] { return hud->findChildren<qv::ui::ClanView*>(Qt::FindDirectChildrenOnly); };
    EXPECT_TRUE(views().empty());
    // The upgrades menu's "Clan crest and record": one plain view, asked twice.
    hud->_on_menu_pick("clan");
    hud->_on_menu_pick("clan");
    ASSERT_EQ(views().size(), 1);
    EXPECT_FALSE(views().front()->ceremony());
    EXPECT_EQ(views().front()->geometry(), hud->rect());
    delete views().front();
    // A rise of honour: the ceremony.
    r.sim->honor_gained.emit(int64_t{1});
    ASSERT_EQ(views().size(), 1);
    EXPECT_TRUE(views().front()->ceremony());
    delete views().front();
    // "--screenshot --klan" lays the plain view.
    GameRootProbe::capture_extras(*r.root, GameRoot::capture_options(qv::tools::ToolArgs({"--screenshot", "--klan"})));
    ASSERT_EQ(views().size(), 1);
    EXPECT_FALSE(views().front()->ceremony());
    EXPECT_EQ(r.err.str().find("not built"), std::string::npos);
}

// The live core in the Master league: the step past its boss raises honour,
// and the program's HUD lays the ceremony over itself until it closes itself
// about seven seconds later.
TEST(GameRoot, MasterLeagueBossRaisesHonourAndTheHudShowsTheCeremony) {
    RootRig r;
    r.start();
    r.make_root();
    HudScript* hud = r.root->_build_view();
    ASSERT_NE(hud, nullptr);
    r.main->show();
    qv::sim::SimCore& core = qv::sim::CoreDoor::live(*r.sim);
    core.league = core.d.league_count() - 1;
    const int64_t honour_before = core.honor;
    std::vector<int64_t> raised;
    auto seen = r.sim->honor_gained.connect_scoped([&](int64_t total) { raised.push_back(total); });
    auto views = [&] { return hud->findChildren<qv::ui::ClanView*>(Qt::FindDirectChildrenOnly); };
    ASSERT_TRUE(views().empty());
    qv::sim::CoreDoor::past_boss(*r.sim);
    ASSERT_EQ(raised, std::vector<int64_t>{honour_before + 1});
    EXPECT_EQ(core.league, 0);
    ASSERT_EQ(views().size(), 1);
    QPointer<qv::ui::ClanView> view = views().front();
    EXPECT_TRUE(view->ceremony());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), hud->rect());
    QElapsedTimer clock;
    clock.start();
    // Still there well before its end; gone by itself soon after seven seconds.
    QTest::qWait(5000);
    ASSERT_FALSE(view.isNull());
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.isNull(); }, 6000));
    EXPECT_GE(clock.elapsed(), 6500);
    EXPECT_TRUE(views().empty());
}

TEST(GameRoot, ChronicleRowsOpenOneJournal) {
    RootRig r;
    r.start();
    r.make_root();
    HudScript* hud = r.root->_build_view();
    ASSERT_NE(hud, nullptr);
    hud->_on_menu_pick("chronicle");
    hud->_on_menu_pick("chronicle");
    settle();
    const auto journals = r.windows<qv::ui::JournalWindow>();
    ASSERT_EQ(journals.size(), 1);
    EXPECT_EQ(journals.front()->windowTitle(), "Quorvanth — Journal");
    delete journals.front();
}

}  // namespace
}  // namespace desktop_test
