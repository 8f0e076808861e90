// The menu panel: extra rows, range snapping, keys, the reopen guard on an
// injected clock, replacing and closing by kind and anchor, toggle rebuilds,
// hint lines, the headless nest and a picture of a settings panel.
#include <QCoreApplication>
#include <QScrollArea>
#include <QTranslator>
#include <QScrollBar>

#include "frame_support.h"
#include "ui/frame/window_context.h"
#include "ui/frame/menu_panel.h"
#include "ui/frame/aux_window_layout.h"

using namespace frame_test;
using qv::ui::MenuPanel;
using qv::ui::MenuRow;
using qv::ui::MenuRows;

namespace {

MenuRow row(const char* id, const char* label, const char* hint = "") {
    MenuRow r;
    r.id = id;
    r.label = label;
    r.hint = hint;
    return r;
}

MenuRow volume() {
    MenuRow r = row("volume:master", "Master volume", "Loudness of everything");
    r.range = true;
    r.number = 0.5;
    return r;
}

std::vector<std::string> ids(const MenuRows& rows) {
    std::vector<std::string> out;
    for (const MenuRow& r : rows) out.push_back(r.separator ? "---" : r.id);
    return out;
}

struct PanelRig {
    Rig rig;
    int64_t now = 100000;
    std::string title;
    std::vector<std::string> picks;
    std::vector<std::tuple<std::string, double, bool>> adjusts;
    QWidget* parent = nullptr;
    std::optional<qv::ui::WindowContextScope> context;
    PanelRig() {
        rig.start();
        rig.main->show();
        parent = new QWidget(rig.main.get());
        parent->setGeometry(0, 0, 480, 220);
        parent->show();
        qv::ui::WindowContext s;
        s.settings = rig.settings.get();
        s.audio = rig.audio.get();
        s.current_track_title = [this] { return title; };
        context.emplace(std::move(s));
        MenuPanel::clock_ms() = [this] { return now; };
        MenuPanel::_zu_durch_fokus.reset();
    }
    ~PanelRig() {
        MenuPanel::clock_ms() = [] { return int64_t{0}; };
        MenuPanel::_zu_durch_fokus.reset();
    }
    MenuPanel* open(MenuRows rows, QRectF anchor = QRectF(400, 180, 30, 30)) {
        return MenuPanel::open(parent, std::move(rows), anchor, [this](const std::string& id) { picks.push_back(id); },
                               [this](const std::string& id, double v, bool c) { adjusts.emplace_back(id, v, c); });
    }
    static bool shown(MenuPanel* p) { return p && p->menu_window() && p->menu_window()->isVisible(); }
};

TEST(MenuPanel, ExtraRowsComeInTheirOrderOnceAndOnlyWhereTheyBelong) {
    PanelRig h;
    const MenuRows settings = {volume(), row("a", "A"), MenuRow::divider(), row("b", "B")};
    EXPECT_EQ(ids(MenuPanel::_w2_rows(settings)),
              (std::vector<std::string>{"w2:home", "volume:master", "a", "w2:music", "w2:sfx", "w2:ui",
                                        "w2:notifications", "w2:performance", "w2:aura", "w2:add_slots",
                                        "w2:usage_stats", "w2:vocals", "w2:music_box", "---", "b"}));
    h.title = "Cherry Rain";
    const MenuRows with_track = MenuPanel::_w2_rows(settings);
    EXPECT_EQ(with_track[0].id, "w2:now_playing");
    EXPECT_EQ(with_track[0].label, "\u266A Cherry Rain");
    {
        // The track's title is translated; the row then shows it as it is.
        struct German : QTranslator {
            bool isEmpty() const override { return false; }
            QString translate(const char*, const char* source, const char*, int) const override {
                return QString::fromUtf8(source) == "Cherry Rain" ? QStringLiteral("Kirschregen") : QString();
            }
        } german;
        QCoreApplication::installTranslator(&german);
        EXPECT_EQ(MenuPanel::_w2_rows(settings)[0].label, "\u266A Kirschregen");
        QCoreApplication::removeTranslator(&german);
    }
    EXPECT_EQ(with_track[1].id, "w2:home");
    // Rebuilding never adds them twice; the caller's list is not touched.
    EXPECT_EQ(ids(MenuPanel::_w2_rows(with_track)), ids(with_track));
    EXPECT_EQ(settings.size(), 4u);

    const MenuRows context = {row("mute", "Mute all"), MenuRow::divider(), row("x", "X")};
    EXPECT_EQ(ids(MenuPanel::_w2_rows(context)),
              (std::vector<std::string>{"w2:now_playing", "w2:home", "mute", "w2:ui", "w2:notifications",
                                        "w2:performance", "w2:aura", "w2:add_slots", "w2:usage_stats",
                                        "w2:vocals", "w2:music_box", "---", "x"}));
    const MenuRows plain = {row("open:roster", "Heroes")};
    EXPECT_EQ(ids(MenuPanel::_w2_rows(plain)), ids(plain));
    EXPECT_EQ(MenuPanel::_w2_menu_kind(settings), "settings");
    EXPECT_EQ(MenuPanel::_w2_menu_kind(context), "context");
    EXPECT_EQ(MenuPanel::_w2_menu_kind(plain), "menu");
    // A kind the opener names wins over what the rows look like.
    EXPECT_EQ(ids(MenuPanel::_w2_rows(settings, qv::ui::MenuKind::Menu)), ids(settings));
    const MenuRows named = MenuPanel::_w2_rows(plain, qv::ui::MenuKind::Settings);
    EXPECT_EQ(named.size(), plain.size() + 12u);  // now playing, home and the ten extras
    EXPECT_EQ(named[1].id, "w2:home");
    EXPECT_EQ(ids(MenuPanel::_w2_rows(plain, qv::ui::MenuKind::Context)).back(), "w2:music_box");
    // Marks come from the settings.
    h.rig.settings->set_value("ui/performance_mode", true);
    const MenuRows marked = MenuPanel::_w2_rows(settings);
    EXPECT_EQ(std::find_if(marked.begin(), marked.end(), [](auto& r) { return r.id == "w2:performance"; })->checked,
              true);
}

TEST(MenuPanel, RangeValuesSnapAndClamp) {
    PanelRig h;
    MenuPanel* p = h.open({volume()});
    const int at = 1;  // after Home
    ASSERT_TRUE(p->_is_range(at));
    struct Case {
        double x;
        double value;
    };
    for (const Case& c : {Case{188, 0.0}, Case{232, 0.5}, Case{300, 1.0}, Case{100, 0.0}, Case{236.5, 0.55}}) {
        p->_set_range_from_x(at, c.x, false);
        EXPECT_NEAR(*p->_rows[at].number, c.value, 1e-9) << c.x;
        EXPECT_FALSE(std::get<2>(h.adjusts.back()));
    }
    p->_set_range_value(at, 0.95, true);
    p->_hover = at;
    QTest::keyClick(p, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(*p->_rows[at].number, 1.0);
    EXPECT_TRUE(std::get<2>(h.adjusts.back()));
    QTest::keyClick(p, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(*p->_rows[at].number, 1.0);
    // Halves round away from zero; a max below the min counts as the min.
    p->_rows[at].min = 0.0;
    p->_rows[at].max = 1.0;
    p->_rows[at].step = 0.5;
    p->_set_range_value(at, 0.25, true);
    EXPECT_DOUBLE_EQ(*p->_rows[at].number, 0.5);
    p->_rows[at].min = 2.0;
    p->_rows[at].max = 1.0;
    p->_set_range_value(at, 5.0, true);
    EXPECT_DOUBLE_EQ(*p->_rows[at].number, 2.0);
    EXPECT_FALSE(p->_is_range(99));

    // The percentage of a half-way slider.
    p->_rows[at].min = 0.0;
    p->_rows[at].max = 1.0;
    p->_set_range_value(at, 0.5, true);
    EXPECT_TRUE(p->isVisible());
    p->grab();
    EXPECT_TRUE(std::any_of(p->letzte_zeilen.begin(), p->letzte_zeilen.end(),
                            [](const qv::view::DrawnTextLine& l) { return l.text == "50%" && l.mitwachsend; }));
    // Enter on a range row does nothing.
    QTest::keyClick(p, Qt::Key_Return);
    EXPECT_TRUE(PanelRig::shown(p));
}

TEST(MenuPanel, KeysMoveTheHoverAcrossRowsAndWrap) {
    PanelRig h;
    MenuPanel* p = h.open({row("a", "A"), MenuRow::divider(), row("b", "B"), row("", "Info", "Just so")});
    EXPECT_EQ(p->_hover, -1);
    QTest::keyClick(p, Qt::Key_Up);
    EXPECT_EQ(p->_hover, 3);
    QTest::keyClick(p, Qt::Key_Down);
    EXPECT_EQ(p->_hover, 0);
    QTest::keyClick(p, Qt::Key_Down);
    EXPECT_EQ(p->_hover, 2);  // the divider is skipped
    QTest::keyClick(p, Qt::Key_End);
    EXPECT_EQ(p->_hover, 3);
    QTest::keyClick(p, Qt::Key_Home);
    EXPECT_EQ(p->_hover, 0);
    p->_hover = -1;
    QTest::keyClick(p, Qt::Key_Down);
    EXPECT_EQ(p->_hover, 0);
    // Picking the information row reports "" and closes.
    p->_hover = 3;
    QPointer<QWidget> window = p->menu_window();
    QTest::keyClick(p, Qt::Key_Return);
    EXPECT_EQ(h.picks, std::vector<std::string>{""});
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST(MenuPanel, TheReopenGuardHoldsFor400Ms) {
    for (int wait : {399, 400}) {
        PanelRig h;
        MenuPanel* p = h.open({volume()});
        QEvent lost(QEvent::WindowDeactivate);
        QApplication::sendEvent(p->menu_window(), &lost);
        ASSERT_TRUE(MenuPanel::_zu_durch_fokus.has_value());
        QApplication::processEvents();
        h.now += wait;
        MenuPanel* again = h.open({volume()});
        if (wait == 399) {
            EXPECT_TRUE(again->property(MenuPanel::TAG_CLOSED).toBool());
            EXPECT_FALSE(PanelRig::shown(again));
            EXPECT_FALSE(MenuPanel::_zu_durch_fokus.has_value());  // consumed
        } else {
            EXPECT_TRUE(PanelRig::shown(again));
        }
    }
    // Another anchor is not guarded.
    PanelRig h;
    MenuPanel* p = h.open({volume()});
    QEvent lost(QEvent::WindowDeactivate);
    QApplication::sendEvent(p->menu_window(), &lost);
    h.now += 10;
    EXPECT_TRUE(PanelRig::shown(h.open({volume()}, QRectF(10, 10, 30, 30))));
}

TEST(MenuPanel, KindsAndAnchorsDecideWhatStaysOpen) {
    PanelRig h;
    MenuPanel* settings = h.open({volume()});
    // Another kind stays open beside it.
    MenuPanel* context = h.open({row("mute", "Mute all")});
    EXPECT_TRUE(PanelRig::shown(settings));
    EXPECT_TRUE(PanelRig::shown(context));
    // The same kind at another anchor replaces it.
    QPointer<QWidget> old = settings->menu_window();
    MenuPanel* moved = h.open({volume()}, QRectF(100, 100, 40, 20));
    EXPECT_TRUE(PanelRig::shown(moved));
    EXPECT_TRUE(old.isNull() || !old->isVisible());
    // The same kind at the same anchor closes it and hands back a marker.
    MenuPanel* marker = h.open({volume()}, QRectF(100, 100, 40, 20));
    EXPECT_TRUE(marker->property(MenuPanel::TAG_CLOSED).toBool());
    EXPECT_FALSE(PanelRig::shown(moved));
    EXPECT_TRUE(PanelRig::shown(context));
    // A closed menu is not considered: the same open now opens.
    EXPECT_TRUE(PanelRig::shown(h.open({volume()}, QRectF(100, 100, 40, 20))));
}

TEST(MenuPanel, AToggleFlipsItsSettingAndRebuildsInPlace) {
    PanelRig h;
    const MenuRows base = {volume()};
    MenuPanel* p = h.open(base);
    p->_refresh_checks = [base] { return base; };
    const auto index_of = [p](const char* id) {
        for (int i = 0; i < static_cast<int>(p->_rows.size()); ++i)
            if (p->_rows[i].id == id) return i;
        return -1;
    };
    const int perf = index_of("w2:performance");
    ASSERT_GE(perf, 0);
    EXPECT_EQ(p->_rows[perf].checked, false);
    const std::size_t rows = p->_rows.size();
    p->press_row(perf);
    EXPECT_TRUE(h.rig.settings->get_bool("ui/performance_mode"));
    EXPECT_EQ(p->_rows[index_of("w2:performance")].checked, true);
    EXPECT_EQ(p->_rows.size(), rows);  // never twice
    EXPECT_TRUE(PanelRig::shown(p));
    EXPECT_TRUE(h.picks.empty());  // performed by the panel
    // Written at once.
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    EXPECT_TRUE(qv::services::Settings(h.rig.dir.path(), {}, clock, log).get_bool("ui/performance_mode"));
    // A channel row flips the channel.
    p->press_row(index_of("w2:sfx"));
    EXPECT_FALSE(h.rig.audio->channel_enabled("sfx"));
    // Without a refresh callback the rows stay.
    p->_refresh_checks = nullptr;
    p->press_row(index_of("w2:notifications"));
    EXPECT_FALSE(h.rig.settings->get_bool("ui/notifications"));
    EXPECT_EQ(p->_rows[index_of("w2:notifications")].checked, true);
}

TEST(MenuPanel, AHintOfFourLinesShowsThree) {
    PanelRig h;
    MenuPanel* p = h.open({row("a", "A", "one\ntwo\n\nthree\nfour")});
    p->_hover = 0;
    p->grab();
    std::vector<std::string> hints;
    for (const qv::view::DrawnTextLine& l : p->letzte_zeilen)
        if (l.groesse == 8) hints.push_back(l.text);
    EXPECT_EQ(hints, (std::vector<std::string>{"one", "two", "three"}));
    p->_hover = -1;
    p->grab();
    EXPECT_TRUE(std::none_of(p->letzte_zeilen.begin(), p->letzte_zeilen.end(),
                             [](const qv::view::DrawnTextLine& l) { return l.groesse == 8; }));
}

TEST(MenuPanel, WindowSizePlacementAndScrolling) {
    PanelRig h;
    MenuPanel* p = h.open({row("a", "A")});
    QWidget* w = p->menu_window();
    EXPECT_EQ(w->objectName(), MenuPanel::WINDOW_NAME);
    EXPECT_EQ(w->width(), 512);
    EXPECT_EQ(w->height(), static_cast<int>((2 * 8 + 36 + 21) * 1.6));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Right edge on the anchor's right edge, bottom 4 px above its top.
    const QPoint origin = h.rig.main->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(w->pos(), MenuPanel::platz(QRectF(400, 180, 30, 30), origin, w->size(), QRect(0, 0, 1920, 1040)));
    EXPECT_EQ(MenuPanel::platz(QRectF(1500.7, 900.2, 30, 30), QPoint(100, 50), {512, 300}, QRect(0, 0, 1920, 1040)),
              QPoint(1118, 646));
    EXPECT_EQ(MenuPanel::platz(QRectF(0, 0, 10, 10), QPoint(0, 0), {512, 300}, QRect(0, 0, 1920, 1040)), QPoint(0, 0));

    // A panel that fits has no bar and no strip for it.
    QApplication::processEvents();
    EXPECT_FALSE(w->findChild<QScrollArea*>()->verticalScrollBar()->isVisible());

    MenuRows many;
    for (int i = 0; i < 60; ++i) many.push_back(row("r", "Row"));
    MenuPanel* tall = h.open(many, QRectF(0, 0, 5, 5));
    // As tall as the work area with its frame, never past it.
    EXPECT_EQ(tall->menu_window()->frameGeometry().height(), 1040);
    EXPECT_TRUE(QRect(0, 0, 1920, 1040).contains(tall->menu_window()->frameGeometry()));
    auto* scroll = tall->menu_window()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QApplication::processEvents();
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    // The bar is the panel's own and stands beside the rows: the panel keeps
    // its whole width, so the right-aligned values are never cut.
    EXPECT_EQ(scroll->verticalScrollBar()->width(), MenuPanel::SCROLL_W);
    EXPECT_NE(scroll->verticalScrollBar()->styleSheet().indexOf(MenuPanel::C_EDGE.name()), -1);
    EXPECT_EQ(tall->menu_window()->width(), 512 + MenuPanel::SCROLL_W);
    EXPECT_GE(scroll->viewport()->width(), 512);
    EXPECT_EQ(tall->width(), 512);
}

TEST(MenuPanel, AMenuAtAPointOpensBesideThePointerNeverOverIt) {
    const QRect work(0, 0, 1920, 1080);
    struct Case {
        const char* what;
        QPoint point;
        QSize popup;
        QRect at;
    };
    for (const Case& c : {
             Case{"room above and left", QPoint(900, 900), QSize(512, 300), QRect(388, 596, 512, 300)},
             Case{"top left: below and right", QPoint(100, 100), QSize(512, 300), QRect(100, 104, 512, 300)},
             // Taller than the room on either side: the taller side, shortened.
             Case{"fill preset, upper half", QPoint(900, 300), QSize(512, 846), QRect(388, 304, 512, 776)},
             Case{"fill preset, lower half", QPoint(900, 800), QSize(512, 846), QRect(388, 0, 512, 796)},
             Case{"right edge", QPoint(1919, 500), QSize(512, 300), QRect(1407, 196, 512, 300)},
         }) {
        const QRect got = MenuPanel::at_point(c.point, c.popup, work);
        EXPECT_EQ(got, c.at) << c.what;
        EXPECT_TRUE(work.contains(got)) << c.what;
        EXPECT_FALSE(got.contains(c.point)) << c.what;
    }

    // The opened menu: a tall one stands beside the point, shortened, with
    // its bar beside the rows.
    PanelRig h;
    MenuRows many;
    for (int i = 0; i < 60; ++i) many.push_back(row("r", "Row"));
    const QPoint origin = h.rig.main->mapToGlobal(QPoint(0, 0));
    MenuPanel* p = h.open(many, QRectF(300, 200, 0, 0));
    QApplication::processEvents();
    const QRect frame = p->menu_window()->frameGeometry();
    EXPECT_FALSE(frame.contains(origin + QPoint(300, 200)));
    EXPECT_LT(frame.height(), 1040);
    EXPECT_EQ(p->menu_window()->width(), 512 + MenuPanel::SCROLL_W);
    EXPECT_TRUE(qv::ui::AuxWindowLayout::work_area().contains(frame));
}

TEST(MenuPanel, TheWholeFrameStaysInsideTheWorkArea) {
    const QRect work(0, 0, 1920, 1040);
    struct Case {
        const char* what;
        QRect frame, client, fitted;
    };
    for (const Case& c : {
             // No frame: as tall as the work area stays so.
             Case{"bare", QRect(0, 0, 512, 1040), QRect(0, 0, 512, 1040), QRect(0, 0, 512, 1040)},
             // A 24-px title bar and 2-px borders: shortened by the frame, not past the bottom.
             Case{"title bar", QRect(100, 0, 516, 1066), QRect(102, 24, 512, 1040), QRect(102, 24, 512, 1014)},
             // Standing out at the right and the bottom: moved back whole.
             Case{"out", QRect(1700, 900, 516, 326), QRect(1702, 924, 512, 300), QRect(1406, 738, 512, 300)},
             // Above the top: down to it, frame included.
             Case{"above", QRect(40, -50, 516, 326), QRect(42, -26, 512, 300), QRect(42, 24, 512, 300)},
         }) {
        const QRect got = MenuPanel::inside_work_area(c.frame, c.client, work);
        EXPECT_EQ(got, c.fitted) << c.what;
        const QRect frame_after(got.topLeft() - (c.client.topLeft() - c.frame.topLeft()),
                                got.size() + (c.frame.size() - c.client.size()));
        EXPECT_TRUE(work.contains(frame_after)) << c.what;
    }
    // Without a work area nothing moves.
    EXPECT_EQ(MenuPanel::inside_work_area(QRect(0, 0, 5, 5), QRect(1, 1, 3, 3), QRect()), QRect(1, 1, 3, 3));
}

TEST(MenuPanel, WithoutADisplayThePanelSitsInAShownPopup) {
    PanelRig h;
    MenuPanel::headless() = [] { return true; };
    MenuPanel* p = h.open({row("a", "A")});
    MenuPanel::headless() = [] { return false; };
    QWidget* nest = p->menu_window()->findChild<QWidget*>(MenuPanel::HEADLESS_NAME);
    ASSERT_NE(nest, nullptr);
    EXPECT_TRUE(nest->property(MenuPanel::TAG_PROBE).toBool());
    EXPECT_EQ(nest->windowType(), Qt::Popup);
    EXPECT_TRUE(nest->isVisible());
    EXPECT_TRUE(nest->isAncestorOf(p));
    QPointer<QWidget> outer = p->menu_window();
    p->_close();
    EXPECT_TRUE(outer.isNull() || !outer->isVisible());
}

TEST(MenuPanel, SettingsPanelPicture) {
    PanelRig h;
    h.title = "Cherry Rain";
    MenuRow value = row("open:info", "Version", "The game's version");
    value.value = "1.0";
    MenuRow dimmed = row("open:dim", "Not yet", "Comes later");
    dimmed.dim = true;
    MenuRow accent = row("open:acc", "Upgrade now", "Spend your gold");
    accent.accent = true;
    MenuPanel* p = h.open({volume(), value, dimmed, accent, MenuRow::divider(), row("quit", "Quit", "Saves and quits")});
    p->_hover = 2;  // the slider
    p->menu_window()->resize(p->menu_window()->width(), p->minimumHeight());
    QApplication::processEvents();
    const QImage img = grab(p);
    EXPECT_TRUE(img.save(render_path("settings_panel_hover_slider.png")));
    // The inline form: unscaled at the parent's top right.
    QWidget host;
    host.resize(700, 600);
    MenuPanel* inline_panel = MenuPanel::open_inline(&host, {volume(), value});
    EXPECT_EQ(inline_panel->geometry().topLeft(), QPoint(700 - 320 - 4, 2));
    EXPECT_EQ(inline_panel->_hover, 3);
    EXPECT_DOUBLE_EQ(inline_panel->scale(), 1.0);
}

}  // namespace
