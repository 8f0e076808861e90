// The music box over a scripted music source: toggling open, the empty
// rotation, the mark following the current track, the switches and the
// volume in the settings, and lock reasons translated before they are filled.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTranslator>

#include "frame_support.h"
#include "ui/frame/window_context.h"
#include "ui/frame/music_window.h"
#include "ui/frame/window_scroll.h"

using namespace frame_test;
using qv::audio::MusicTrack;
using qv::ui::W2MusicWindow;

// The music box's controls as the tests read and press them.
namespace qv::ui {
struct W2MusicWindowProbe {
    static QLabel* now(W2MusicWindow* w) { return w->_now; }
    static QLabel* next(W2MusicWindow* w) { return w->_next; }
    static QCheckBox* shuffle(W2MusicWindow* w) { return w->_shuffle; }
    static QCheckBox* repeat(W2MusicWindow* w) { return w->_repeat; }
    static QCheckBox* vocals(W2MusicWindow* w) { return w->_vocals; }
    static QSlider* volume(W2MusicWindow* w) { return w->_volume; }
};
}  // namespace qv::ui
using Probe = qv::ui::W2MusicWindowProbe;

namespace {

struct FakeMusic final : qv::ui::MusicSource {
    std::vector<MusicTrack> tracks;
    std::vector<std::string> rotation;  // ogg names
    std::size_t position = 0;
    int refreshed = 0;
    std::vector<std::string> selected;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;

    MusicTrack find(const std::string& ogg) const {
        for (const MusicTrack& t : tracks)
            if (t.ogg == ogg) return t;
        return {};
    }
    std::vector<MusicTrack> music_tracks() const override { return tracks; }
    MusicTrack current_track() const override { return rotation.empty() ? MusicTrack{} : find(rotation[position]); }
    MusicTrack next_track_info() const override {
        return rotation.empty() ? MusicTrack{} : find(rotation[(position + 1) % rotation.size()]);
    }
    void next_track() override {
        if (!rotation.empty()) position = (position + 1) % rotation.size();
        changed();
    }
    void previous_track() override {
        if (!rotation.empty()) position = (position + rotation.size() - 1) % rotation.size();
        changed();
    }
    bool select_track(const std::string& ogg) override {
        selected.push_back(ogg);
        for (std::size_t i = 0; i < rotation.size(); ++i)
            if (rotation[i] == ogg) {
                position = i;
                changed();
                return true;
            }
        return false;
    }
    void refresh_music_pool() override { ++refreshed; }
    void on_music_changed(QObject* owner, std::function<void()> fn) override { listeners.emplace_back(owner, fn); }
    void changed() {
        for (auto& [owner, fn] : listeners)
            if (owner) fn();
    }
};

MusicTrack track(const char* ogg, const char* title, bool playable, const char* reason = "", int64_t level = 0) {
    MusicTrack t;
    t.ogg = ogg;
    t.title = title;
    t.playable = playable;
    t.available = playable;
    t.locked_reason = reason;
    t.unlock_level = level;
    return t;
}

struct MusicRig {
    Rig rig;
    FakeMusic music;
    std::optional<qv::ui::WindowContextScope> context;
    MusicRig() {
        rig.start();
        qv::ui::WindowContext services;
        services.settings = rig.settings.get();
        services.music = &music;
        context.emplace(std::move(services));
    }
    static std::vector<QPushButton*> rows(W2MusicWindow* w) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<QPushButton*> out;
        for (QPushButton* b : w->findChildren<QPushButton*>("MusicTrack")) out.push_back(b);
        return out;
    }
};

TEST(W2MusicWindow, ASecondOpenClosesItAndItIsCentred) {
    MusicRig h;
    W2MusicWindow* box = W2MusicWindow::open(h.rig.main.get());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->pos(), QPoint((1920 - 720) / 2, (1040 - 620) / 2));
    EXPECT_EQ(box->windowTitle(), "Quorvanth — Music box");
    EXPECT_EQ(box->minimumSize(), QSize(610, 460));
    EXPECT_TRUE(box->property(qv::ui::W2WindowScroll::INSTALLED).toBool());
    QApplication::processEvents();
    // Never wrapped: only its own scroll area.
    EXPECT_EQ(box->findChildren<QWidget*>("W2WindowScroll").size(), 1);
    QPointer<W2MusicWindow> guarded(box);
    EXPECT_EQ(W2MusicWindow::open(h.rig.main.get()), box);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guarded.isNull());
    EXPECT_EQ(W2MusicWindow::find_open(), nullptr);
}

TEST(W2MusicWindow, AnEmptyRotationReadsDashes) {
    MusicRig h;
    h.music.tracks = {track("a.ogg", "Alpha", false, "Download required")};
    W2MusicWindow* box = W2MusicWindow::open(h.rig.main.get());
    EXPECT_EQ(Probe::now(box)->text(), "Now playing: —");
    EXPECT_EQ(Probe::next(box)->text(), "Up next: —");
    const auto rows = MusicRig::rows(box);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0]->text().startsWith("▶"));
    EXPECT_FALSE(rows[0]->isEnabled());
    EXPECT_EQ(rows[0]->toolTip(), "Download required");
}

TEST(W2MusicWindow, TheMarkFollowsTheCurrentTrack) {
    MusicRig h;
    h.music.tracks = {track("a.ogg", "Alpha", true), track("b.ogg", "Beta", true), track("c.ogg", "Gamma", true)};
    h.music.rotation = {"a.ogg", "b.ogg"};
    W2MusicWindow* box = W2MusicWindow::open(h.rig.main.get());
    EXPECT_EQ(Probe::now(box)->text(), "Now playing: Alpha");
    EXPECT_EQ(Probe::next(box)->text(), "Up next: Beta");
    EXPECT_EQ(MusicRig::rows(box)[0]->text(), "▶ Alpha");
    box->findChild<QPushButton*>("MusicNextButton")->click();
    auto rows = MusicRig::rows(box);
    EXPECT_EQ(rows[0]->text(), "Alpha");
    EXPECT_EQ(rows[1]->text(), "▶ Beta");
    EXPECT_EQ(Probe::next(box)->text(), "Up next: Alpha");
    // A playable track outside the rotation stays "Unlocked"; pressing it changes nothing.
    rows[2]->click();
    EXPECT_EQ(h.music.selected, std::vector<std::string>{"c.ogg"});
    EXPECT_EQ(Probe::now(box)->text(), "Now playing: Beta");
    // A single track: up next is the playing one.
    h.music.rotation = {"c.ogg"};
    h.music.position = 0;
    h.music.changed();
    EXPECT_EQ(Probe::next(box)->text(), "Up next: Gamma");
}

TEST(W2MusicWindow, SwitchesWriteAtOnceTheSliderOnRelease) {
    MusicRig h;
    W2MusicWindow* box = W2MusicWindow::open(h.rig.main.get());
    EXPECT_TRUE(Probe::shuffle(box)->isChecked());
    EXPECT_FALSE(Probe::repeat(box)->isChecked());
    EXPECT_TRUE(Probe::vocals(box)->isChecked());
    EXPECT_EQ(Probe::volume(box)->value(), 12);  // 0.6
    const auto stored = [&h](const char* key) {
        qv::sim::FakeClock clock;
        qv::sim::MemoryLogSink log;
        return qv::services::Settings(h.rig.dir.path(), {}, clock, log).get_value(key);
    };
    Probe::vocals(box)->click();
    EXPECT_EQ(h.music.refreshed, 1);
    EXPECT_EQ(stored("audio/music_vocals"), qv::services::SettingValue(false));
    Probe::repeat(box)->click();
    EXPECT_EQ(stored("audio/music_repeat"), qv::services::SettingValue(true));

    Probe::volume(box)->setSliderDown(true);
    Probe::volume(box)->setValue(5);
    EXPECT_DOUBLE_EQ(h.rig.settings->get_real("audio/music"), 0.25);  // heard at once
    EXPECT_EQ(stored("audio/music"), qv::services::SettingValue(0.6));  // not yet written
    Probe::volume(box)->setSliderDown(false);
    EXPECT_EQ(stored("audio/music"), qv::services::SettingValue(0.25));
}

struct German : QTranslator {
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override {
        if (QString::fromUtf8(source) == "Unlocks at level %d") return "Freigeschaltet ab Stufe %d";
        return {};
    }
};

TEST(W2MusicWindow, LockReasonsAreTranslatedThenFilled) {
    MusicRig h;
    German german;
    QCoreApplication::installTranslator(&german);
    h.music.tracks = {track("z.ogg", "Zen", false, "Unlocks at level %d", 12), track("y.ogg", "Yuki", false)};
    W2MusicWindow* box = W2MusicWindow::open(h.rig.main.get());
    const auto rows = MusicRig::rows(box);
    EXPECT_EQ(rows[0]->toolTip(), "Freigeschaltet ab Stufe 12");
    std::vector<QString> status;
    for (QLabel* l : box->findChildren<QLabel*>("MusicTrackStatus")) status.push_back(l->text());
    EXPECT_EQ(status, (std::vector<QString>{"Freigeschaltet ab Stufe 12", "Locked"}));
    QCoreApplication::removeTranslator(&german);
}

TEST(W2MusicWindow, MusicBoxPicture) {
    MusicRig h;
    h.music.tracks = {track("a.ogg", "Cherry Rain", true), track("b.ogg", "Lantern Walk", true),
                      track("c.ogg", "Mountain Shrine", false, "Unlocks at level %d", 12),
                      track("d.ogg", "Night Market", false, "Download required")};
    h.music.rotation = {"a.ogg", "b.ogg"};
    W2MusicWindow* box = W2MusicWindow::open(h.rig.main.get());
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(grab(box).save(render_path("music_box.png")));
}

}  // namespace
