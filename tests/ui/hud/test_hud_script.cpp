// The HUD frame: what each signal of the game leads to, capture runs, the
// save-problem toast, the update notice, and the mouse and key input.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>

#include "hud_support.h"
#include "ui/hud/hitbox_overlay.h"
#include "ui/frame/outlined_glyph.h"
#include "ui/hud/resize_grip.h"
#include "hud_probe.h"

using qv::ui::HudScriptProbe;
using namespace hud_test;
using qv::services::SaveGame;
using qv::ui::HudScript;

namespace {

// One row of the signal table. `toast` is compared with the raw name in the queue, so its
// placeholders stay unfilled, as in "Wave %d cleared in %d s".
struct SignalCase {
    const char* what;
    std::function<void(qv::sim::SimSignals&)> emit;
    const char* toast;     // the toast it raises ("" none)
    bool in_capture_run;   // still raised in a capture run
};

// The expected names rest on script_game(): "Kenji", "First Blood" and "Honoured" come from the
// port it fills. Its party holds one hero, so hero index 3 in "card ready beyond the party" has no
// name to show and raises nothing.
std::vector<SignalCase> signal_cases() {
    return {
        {"wave_cleared", [](auto& s) { s.wave_cleared.emit("l1", 3, 41.6, true); }, "Wave %d cleared in %d s", false},
        {"hero_leveled", [](auto& s) { s.hero_leveled.emit(0, 5); }, "Level up", false},
        {"achievement", [](auto& s) { s.achievement_unlocked.emit("first_blood"); }, "First Blood", false},
        {"honor_gained", [](auto& s) { s.honor_gained.emit(2); }, "Honoured", false},
        {"offline report", [](auto& s) { s.offline_progress_ready.emit({{"seconds_counted", 4000}, {"gold", 1234}}); },
         "+%s Gold · %s foes", false},
        {"card ready", [](auto& s) { s.hero_card_ready.emit(0, 2); }, "Kenji", true},
        {"card ready beyond the party", [](auto& s) { s.hero_card_ready.emit(3, 2); }, "", true},
        {"loot found", [](auto& s) { s.loot_found.emit(1, "guard"); }, "%s %s", true},
        {"danger", [](auto& s) { s.danger_changed.emit(true, 8.0); }, "PARTY IN DANGER", true},
        {"power ready", [](auto& s) { s.hero_power_ready.emit(0); }, "", true},
    };
}

// Puts a hero of level 7 in the party and a copy of him, lowered to level 3, on the bench.
// ToastDetails counts on the sum of 10, so a changed level here must be changed there too.
void script_game(qv::view::testing::FakeSimPort& port) {
    auto& h = port.add_hero(0, "kenji", "schwert", 100);
    h.name = "Kenji";
    h.level = 7;
    port.bench_list.push_back(h);
    port.bench_list.back().level = 3;
    port.economy_rec.honor_title = "Honoured";
    port.economy_rec.heal_wave_cost = 12'500;
    port.achievements["first_blood"] = {{"name", "First Blood"}, {"reward", {{"gold", 12000}, {"tamahagane", 3}}}};
}

}  // namespace

// Runs the ten rows once normally and once as a capture run, each on a fresh rig, so no toast or
// setting carries over from one row to the next.
TEST(HudSignals, TableOfSignalsAndTheirToastsWithCaptureRuns) {
    for (const bool capture : {false, true}) {
        for (const SignalCase& c : signal_cases()) {
            HudRig r;
            script_game(r.port);
            r.start(capture ? std::vector<std::string>{"--screenshot"} : std::vector<std::string>{});
            // Drops whatever the start itself raised, so the count below belongs to the emitted
            // signal alone.
            r.hud->toast_queue() = {};
            c.emit(r.port.signals_);
            // `*c.toast` reads the first character, which is the terminating zero for "" and so
            // means no toast. For wave_cleared in a capture run this gives true && (false ||
            // false), so no toast is wanted.
            const bool want = *c.toast && (!capture || c.in_capture_run);
            EXPECT_EQ(r.names().size(), want ? 1u : 0u) << c.what << (capture ? " (capture)" : "");
            // The size check above doesn't stop the test, so this guard keeps a missing toast from
            // being indexed.
            if (want && !r.names().empty()) {
                EXPECT_EQ(r.names()[0], c.toast) << c.what;
            }
        }
    }
}

// `_toast_text` gives the text with its placeholders filled in, while `name` and `hint` on the
// toast are the stored strings. Emptying the queue between the steps makes the next toast the one
// shown.
TEST(HudSignals, ToastDetails) {
    HudRig r;
    script_game(r.port);
    r.start();
    auto& s = r.port.signals_;
    s.wave_cleared.emit("l1", 3, 41.6, true);
    const auto* t = r.hud->toast_queue().shown();
    // An ASSERT, because the pointer is dereferenced in the lines that follow.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(r.hud->_toast_text(*t, "name"), "Wave 3 cleared in 42 s");
    EXPECT_EQ(r.hud->_toast_text(*t, "hint"), "New record");
    // A grade outside the list: the name starts with an empty grade name.
    r.hud->toast_queue() = {};
    s.loot_found.emit(9, "ki");
    EXPECT_EQ(r.hud->_toast_text(*r.hud->toast_queue().shown(), "name"), " Charm");
    // Compares every sound since the start, so the find must play "honor" and the cleared wave
    // before it must have added nothing to the list.
    EXPECT_EQ(r.sounds, std::vector<std::string>{"honor"});
    // The player level is the sum over party and bench: 7 + 3 = 10, important.
    r.hud->toast_queue() = {};
    // Queued first on purpose: "Level up" arrives second and must still be the toast shown, which
    // proves that it goes ahead of an ordinary one.
    r.hud->_add_toast("Other", "");
    s.hero_leveled.emit(0, 7);
    EXPECT_EQ(r.hud->toast_queue().shown()->name, "Level up");
    EXPECT_EQ(r.hud->toast_queue().shown()->hint, "Player level 10");
    // Achievement rewards in compact form.
    r.hud->toast_queue() = {};
    s.achievement_unlocked.emit("first_blood");
    // 12000 is shortened to 12K, while 3 is small enough to be written out.
    EXPECT_EQ(r.hud->toast_queue().shown()->hint, "Unlocked  ·  +12K Gold  +3 Tamahagane");
    s.achievement_unlocked.emit("no_such_goal");
    // An id without an entry in the port's achievements is used as the name itself. It is read
    // from the waiting queue, because "First Blood" still holds the display.
    EXPECT_EQ(r.hud->toast_queue()._toast_queue.back().name, "no_such_goal");
    // The honour toast brings the crest ceremony.
    s.honor_gained.emit(3);
    // Counted since the start, so neither the achievements nor the level-up may have set off a
    // ceremony.
    EXPECT_EQ(r.ceremonies, 1);
    // Power ready pings without a toast; the save glow follows a write.
    const auto pings = r.pings.size();
    s.hero_power_ready.emit(0);
    // Compared with the count taken just before, so pings of the earlier signals don't matter.
    EXPECT_EQ(r.pings.size(), pings + 1);
    EXPECT_DOUBLE_EQ(r.pings.back(), 0.12);
    s.save_written.emit();
    EXPECT_DOUBLE_EQ(HudScriptProbe::saved_glow(*r.hud), 1.0);
    r.hud->frame(0.4);
    // The glow starts at 1.0 and loses one per second: 1.0 - 0.4 = 0.6.
    EXPECT_DOUBLE_EQ(HudScriptProbe::saved_glow(*r.hud), 0.6);
    // Connections end with the HUD.
    delete r.hud;
    // The signals belong to the port, which outlives the HUD here. A handler left behind would
    // call into a deleted object at the next emit.
    EXPECT_EQ(s.wave_cleared.handler_count(), 0u);
}

// The report is put into the port before start(), because here it is the start that turns it into
// toasts and no signal is emitted.
TEST(HudSignals, OfflineReportAtStartRaisesItsToastsInOrder) {
    HudRig r;
    script_game(r.port);
    // 3 * 3600 + 125 = 10925 s, which is 3 h 2 min 5 s. The hint below drops the 5 seconds.
    r.port.offline_report = {{"seconds_counted", 3 * 3600 + 125},
                             {"gold", 1234567},
                             {"kills", 4321},
                             {"honor", 1},
                             {"achievements", {"first_blood", "second"}}};
    r.start();
    // "second" has no entry in script_game(), so its id stands as the name.
    EXPECT_EQ(r.names(), (std::vector<std::string>{"+%s Gold · %s foes",
                                                   "First Blood", "second", "Honoured"}));
    EXPECT_EQ(r.hud->_toast_text(*r.hud->toast_queue().shown(), "name"),
              "+1,234,567 Gold · 4,321 foes");
    EXPECT_EQ(r.hud->_toast_text(*r.hud->toast_queue().shown(), "hint"), "While you were away: 3h 2min");
    // Four toasts were raised and one is on display, which leaves three hidden.
    EXPECT_EQ(r.hud->_toasts_hidden, 3);
    EXPECT_EQ(r.ceremonies, 1);
}

TEST(HudSave, SaveProblemOrderAndTheFailedSaveShowsWithNotificationsOff) {
    using P = SaveGame::Problem;
    const std::pair<P, std::string> order[] = {{P::TooNew, "Newer save"},
                                               {P::RestartNeeded, "Restart needed"},
                                               {P::Locked, "Save locked"},
                                               {P::BackupFailed, "Backup failed"},
                                               {P::WriteFailed, "Saving failed"}};
    for (const auto& [p, name] : order) EXPECT_EQ(HudScript::save_band(p).name, name);

    HudRig r;
    r.start();
    // With notifications off the plain "Level up" is dropped, while the calls that pass true as
    // fourth argument still get through.
    r.notifications(false);
    r.hud->_add_toast("Level up", "");
    EXPECT_TRUE(r.names().empty());
    r.hud->_add_toast("Save locked", "Load failed · retrying", 20.2, true);
    EXPECT_TRUE(r.has_toast("Save locked"));
    // A real failed write: the save's folder is gone.
    auto core = std::make_unique<qv::sim::SimCore>(r.rig.env);
    r.rig.save->load_into(*core);
    // The path is changed only after load_into(), so the load still works on the rig's own path
    // and just the write fails.
    r.rig.save->set_path(r.rig.dir / "missing" / "save.json");
    EXPECT_FALSE(r.rig.save->write_now());
    EXPECT_TRUE(r.has_toast("Saving failed"));
    // The failed write is now on display, although "Save locked" was raised before it.
    EXPECT_EQ(r.hud->toast_queue().shown()->hint, "Check disk space and folder permissions.");
    // The core is declared after the rig and so is destroyed first. The save has to let go of it
    // before that happens.
    r.rig.save->forget_core();
}

TEST(HudUpdateNotice, LatchWidthAndFallBackToTheWebsite) {
    HudRig r;
    r.start();
    // isVisible() is true only when the parents are shown too, so without this the visibility
    // checks below would fail.
    r.rig.main->show();
    auto* notice = HudScriptProbe::update_notice(*r.hud);
    EXPECT_FALSE(notice->isVisible());
    r.update.offer("1.0.2741");
    EXPECT_TRUE(notice->isVisible());
    // The last part of the version becomes the build number: "1.0.2741" reads as 1.0, build 2741.
    // The text is set even though the narrow window hides the label.
    EXPECT_EQ(HudScriptProbe::update_label(*r.hud)->text(), "UPDATE 1.0 · Build 2741 available");
    // At 480 px (narrow) only the update and collapse buttons show.
    EXPECT_FALSE(HudScriptProbe::update_label(*r.hud)->isVisible());
    EXPECT_FALSE(HudScriptProbe::update_website(*r.hud)->isVisible());
    EXPECT_TRUE(HudScriptProbe::update_now(*r.hud)->isVisible());
    EXPECT_TRUE(HudScriptProbe::update_collapse(*r.hud)->isVisible());
    // QRect::right() and bottom() lie one pixel inside the true edge, hence the + 1. The notice
    // ends at x = 424 and y = 150.
    EXPECT_EQ(notice->geometry().right() + 1, 480 - 56);
    EXPECT_EQ(notice->geometry().bottom() + 1, 220 - 70);
    // The latch holds when the offer goes away.
    r.update.offer("");
    EXPECT_TRUE(notice->isVisible());
    // update_now cannot download here: the website opens instead.
    QTest::mouseClick(HudScriptProbe::update_now(*r.hud), Qt::LeftButton);
    EXPECT_EQ(r.opened.size(), 1u);
    // 699 px is still narrow; 700 is wide.
    r.rig.main->resize(699, 300);
    EXPECT_FALSE(HudScriptProbe::update_label(*r.hud)->isVisible());
    r.rig.main->resize(700, 300);
    EXPECT_TRUE(HudScriptProbe::update_label(*r.hud)->isVisible());
    // At 700 px the notice has to start at x = 370 or further left, which gives the label and the
    // website button their room.
    EXPECT_LE(notice->geometry().left(), 700 - 330);
    // Downloading disables the button.
    r.update.set_state(qv::ui::UpdateClient::State::downloading);
    EXPECT_FALSE(HudScriptProbe::update_now(*r.hud)->isEnabled());
    EXPECT_EQ(HudScriptProbe::update_now(*r.hud)->text(), "Downloading update…");
    // Collapse.
    QTest::mouseClick(HudScriptProbe::update_collapse(*r.hud), Qt::LeftButton);
    EXPECT_TRUE(HudScriptProbe::update_collapsed(*r.hud));
    EXPECT_FALSE(HudScriptProbe::update_now(*r.hud)->isVisible());
}

TEST(HudUpdateNotice, MarketStatusMarksTheRankingUpdate) {
    HudRig r;
    // Set before start(), so the HUD has to take over the status it finds and not only later
    // changes.
    r.market.set_status("Update required", "");
    r.start();
    EXPECT_TRUE(r.update.ranking_update_required());
    r.market.set_status("Online", "");
    EXPECT_FALSE(r.update.ranking_update_required());
    // The second argument differs from the first time, yet the status text alone decides.
    r.market.set_status("Update required", "x");
    EXPECT_TRUE(r.update.ranking_update_required());
    // In milliseconds: the poll runs every 30 minutes.
    EXPECT_EQ(r.hud->findChild<QTimer*>("UpdatePoll")->interval(), 1'800'000);
}

// Tries both sides of the limit, each on a fresh rig: 6 px is still a click and leaves the window
// in place, 7 px starts the drag.
TEST(HudInput, DragStartsBeyondSixPixels) {
    for (const int dx : {6, 7}) {
        HudRig r;
        r.start();
        r.rig.main->show();
        const QPoint before = r.rig.main->pos();
        // Taken in global coordinates once, before any motion. The window moves under the mouse
        // during the drag, so local positions would shift with it.
        const QPoint g = r.hud->mapToGlobal(QPoint(100, 150));
        mouse_at(r.hud, QEvent::MouseButtonPress, g, Qt::LeftButton, Qt::LeftButton);
        mouse_at(r.hud, QEvent::MouseMove, g - QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(HudScriptProbe::zieht(*r.hud), dx == 7) << dx;
        if (dx == 7) {
            // The window keeps the mouse at the offset of the first press.
            EXPECT_EQ(r.rig.main->pos(), before - QPoint(7, 0));
            mouse_at(r.hud, QEvent::MouseMove, g - QPoint(40, 5), Qt::NoButton, Qt::LeftButton);
            // The offset counts from the first press: the window ends up 40 px to the left, not 7
            // + 40.
            EXPECT_EQ(r.rig.main->pos(), before - QPoint(40, 5));
        }
        mouse_at(r.hud, QEvent::MouseButtonRelease, g - QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
        if (dx == 6) {
            EXPECT_EQ(r.rig.main->pos(), before);
        }
        // (-1, -1) stands for no press under way. The release has to restore it whether or not a
        // drag took place.
        EXPECT_EQ(HudScriptProbe::zieh_start(*r.hud), QPoint(-1, -1));
        EXPECT_FALSE(HudScriptProbe::maus_unten(*r.hud));
    }
}

namespace {
// Counts the mouse events the arena receives.
class ArenaProbe : public QObject {
public:
    int presses = 0, moves = 0, releases = 0;
    QPoint last;
    // Returns false so that the arena still handles each event itself; the probe only counts.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) ++presses;
        if (e->type() == QEvent::MouseMove) ++moves;
        if (e->type() == QEvent::MouseButtonRelease) ++releases;
        // Only presses set `last`, so a later move or release can't overwrite it. The cast is
        // valid because the type was checked first.
        if (e->type() == QEvent::MouseButtonPress) last = static_cast<QMouseEvent*>(e)->position().toPoint();
        return false;
    }
};
}  // namespace

TEST(HudInput, EveryMouseEventOfTheSurfaceReachesTheArena) {
    HudRig r;
    r.start();
    ArenaProbe probe;
    r.arena->installEventFilter(&probe);
    // Puts the arena's origin on that of the HUD, so (10, 10) on the HUD is also (10, 10) in the
    // arena.
    r.arena->move(0, 0);
    mouse(r.hud, QEvent::MouseButtonPress, {40, 60}, Qt::LeftButton, Qt::LeftButton);
    // Only 5 px, which stays under the drag limit, so the window keeps still.
    mouse(r.hud, QEvent::MouseMove, {45, 60}, Qt::NoButton, Qt::LeftButton);
    mouse(r.hud, QEvent::MouseButtonRelease, {45, 60}, Qt::LeftButton, Qt::NoButton);
    mouse(r.hud, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(probe.presses, 2);
    EXPECT_EQ(probe.moves, 1);
    EXPECT_EQ(probe.releases, 1);
    EXPECT_EQ(probe.last, QPoint(10, 10));
    // The right press opens the menu and is also among the two presses counted above.
    EXPECT_EQ(HudScriptProbe::context_menus_opened(*r.hud), 1);
}

TEST(HudInput, SpaceReleasesOnceAndNeverPressesAButton) {
    HudRig r;
    r.start();
    r.rig.main->show();
    auto* b = new QPushButton("Heroes", r.hud);
    int clicks = 0;
    QObject::connect(b, &QPushButton::clicked, [&] { ++clicks; });
    b->show();
    // A focused QPushButton clicks on Space by itself, so this is the case in which the HUD has to
    // catch the key first.
    b->setFocus();
    QTest::keyPress(b, Qt::Key_Space);
    QTest::keyRelease(b, Qt::Key_Space);
    // The last argument marks the event as an auto-repeat of a held key, which must not release a
    // second time.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(b, &repeat);
    EXPECT_EQ(r.port.release_all_calls, 1);
    EXPECT_EQ(clicks, 0);
    // Another window's Space is left alone.
    QWidget other;
    QTest::keyPress(&other, Qt::Key_Space);
    EXPECT_EQ(r.port.release_all_calls, 1);
}

TEST(HudInput, EscAfterTheWindowServiceAndF9) {
    HudRig r;
    r.start();
    r.rig.main->show();
    // Starts above SMALL, so that the second Esc has a size to step down from, and the first can
    // be seen to leave the size alone.
    r.rig.wm->set_size_preset(qv::services::SizePreset::MEDIUM);
    QWidget aux;
    aux.show();
    QTest::keyPress(r.rig.main.get(), Qt::Key_Escape);
    EXPECT_FALSE(aux.isVisible());  // the window service closed it first
    EXPECT_EQ(r.rig.wm->size_preset(), qv::services::SizePreset::MEDIUM);
    QTest::keyPress(r.rig.main.get(), Qt::Key_Escape);
    EXPECT_EQ(r.rig.wm->size_preset(), qv::services::SizePreset::SMALL);
    // F9 puts the overlay on its own layer and takes it away again.
    QTest::keyPress(r.rig.main.get(), Qt::Key_F9);
    EXPECT_TRUE(r.hud->hitboxen_an());
    auto* layer = r.rig.main->findChild<QWidget*>("HitboxOverlay");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->property("draw_layer").toInt(), 120);
    // The layer lies over the HUD; without this attribute it would take the clicks meant for what
    // is below.
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* overlay = layer->findChild<qv::ui::HitboxOverlay*>();
    r.hud->frame(0.3);
    // One long frame leads to a single redraw, not to several that catch up.
    EXPECT_EQ(overlay->redraws(), 1);
    QTest::keyPress(r.rig.main.get(), Qt::Key_F9);
    EXPECT_FALSE(r.hud->hitboxen_an());
    // The layer is gone once the key press returns, so `layer` and `overlay` must not be used from
    // here on.
    EXPECT_EQ(r.rig.main->findChild<QWidget*>("HitboxOverlay"), nullptr);
    // F8 flips the readout.
    QTest::keyPress(r.rig.main.get(), Qt::Key_F8);
    EXPECT_TRUE(HudScriptProbe::performance_visible(*r.hud));
}

// Both moves are given as distances from the press, 30 and then 60 px. The grip adds up the steps
// between them, 30 + 30 and 20 + 20, and the window grows by the same sum.
TEST(HudInput, GripSumsMotionAndEndsOnFocusLoss) {
    HudRig r;
    r.start();
    r.rig.main->show();
    auto* grip = HudScriptProbe::grip(*r.hud);
    EXPECT_TRUE(grip->isVisible());
    const QSize from = r.rig.main->size();
    const QPoint g = grip->mapToGlobal(QPoint(5, 5));
    mouse_at(grip, QEvent::MouseButtonPress, g, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(grip->_dragging);
    mouse_at(grip, QEvent::MouseMove, g + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    mouse_at(grip, QEvent::MouseMove, g + QPoint(60, 40), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(grip->_moved, QPointF(60, 40));
    EXPECT_EQ(r.rig.main->size(), from + QSize(60, 40));
    // Emitted by hand in place of a real loss of focus. No button release follows, so the drag has
    // to end on this signal alone.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(grip->_dragging);
    // In windowed mode the grip is hidden.
    r.rig.wm->set_mode(qv::services::WindowManager::Mode::WINDOWED);
    EXPECT_FALSE(grip->isVisible());
}

TEST(HudMusic, SlashFollowsTheSoundState) {
    HudRig r;
    r.start();
    r.rig.main->show();
    EXPECT_EQ(HudScriptProbe::music_button(*r.hud)->objectName(), "MusicToggle");
    EXPECT_EQ(HudScriptProbe::music_button(*r.hud)->geometry(), QRect(480 - 48, 220 - 110, 28, 28));
    EXPECT_FALSE(HudScriptProbe::music_slash(*r.hud)->isVisible());
    QTest::mouseClick(HudScriptProbe::music_button(*r.hud), Qt::LeftButton);
    EXPECT_TRUE(r.rig.audio->is_muted());
    // The click shows the slash at once, with no frame() in between. Below, the audio is changed
    // past the button, and a frame brings the slash into line.
    EXPECT_TRUE(HudScriptProbe::music_slash(*r.hud)->isVisible());
    r.rig.audio->set_muted(false);
    r.hud->frame(0.03);
    EXPECT_FALSE(HudScriptProbe::music_slash(*r.hud)->isVisible());
    r.rig.audio->set_channel_enabled("music", false);
    r.rig.audio->set_channel_enabled("sfx", false);
    r.hud->frame(0.03);
    // The sound isn't muted here: with both channels off the slash shows just the same.
    EXPECT_TRUE(HudScriptProbe::music_slash(*r.hud)->isVisible());
}

TEST(HudFrame, SeveralHudsKeepTheirOwnState) {
    HudRig r;
    r.rig.args = {};
    r.start();
    // Kept because build() points r.hud at the second HUD.
    HudScript* first = r.hud;
    r.build();  // a second HUD in the same window
    first->_add_toast("Only here", "");
    EXPECT_EQ(first->toast_queue().shown()->name, "Only here");
    // A toast queue or overlay flag shared between the HUDs would show up in the second one here.
    EXPECT_EQ(r.hud->toast_queue().shown(), nullptr);
    first->toggle_hitboxen();
    EXPECT_TRUE(first->hitboxen_an());
    EXPECT_FALSE(r.hud->hitboxen_an());
    EXPECT_EQ(r.port.paused_calls, (std::vector<bool>{false, false}));  // the stored pause restored
}
