// The window style: atlas cells, slot frames and their tint, the theme with
// its one Escape closer, the focus helpers; the navigation header and the
// placeholder windows of the openers.
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTranslator>
#include <QVBoxLayout>

#include <map>

#include "frame_support.h"
#include "ui/frame/window_context.h"
#include "ui/frame/menu_style.h"
#include "ui/frame/texts.h"
#include "ui/frame/menu_style_proxy.h"
#include "ui/frame/window_scroll.h"
#include "ui/frame/window_openers.h"
#include "view/assets.h"
#include "view/tint_cache.h"

using namespace frame_test;
using qv::ui::MenuStyle;
using qv::ui::WindowOpeners;

namespace {

bool same_pixels(const qv::view::Texture& a, const QImage& b) {
    return a && a->convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

TEST(MenuStyle, IconsAreCellsOfTheirAtlas) {
    const qv::view::Texture sheet = qv::view::Assets::load(MenuStyle::ICON_SHEET);
    ASSERT_TRUE(sheet);
    const int cw = sheet->width() / 4, ch = sheet->height() / 4;
    // "dojo" is id 10: column 2 of row 2.
    EXPECT_TRUE(same_pixels(MenuStyle::icon("dojo"), sheet->copy(2 * cw, 2 * ch, cw, ch)));
    EXPECT_TRUE(same_pixels(MenuStyle::icon("fire"), sheet->copy(0, 0, cw, ch)));
    EXPECT_TRUE(same_pixels(MenuStyle::icon("settings"), sheet->copy(3 * cw, 3 * ch, cw, ch)));
    EXPECT_EQ(MenuStyle::icon("sound"), nullptr);

    const qv::view::Texture dock = qv::view::Assets::load(MenuStyle::DOCK_SHEET);
    ASSERT_TRUE(dock);
    const int dw = dock->width() / 5;
    EXPECT_TRUE(same_pixels(MenuStyle::dock_icon("skills"), dock->copy(2 * dw, 0, dw, dock->height())));
    // Not a dock id: the arena atlas; in neither list: none.
    EXPECT_TRUE(same_pixels(MenuStyle::dock_icon("world"), sheet->copy(1 * cw, 2 * ch, cw, ch)));
    EXPECT_EQ(MenuStyle::dock_icon("nothing"), nullptr);
}

TEST(MenuStyle, SlotFramesClampTheGradeAndOnlyGradeOneIsTinted) {
    struct Case {
        int grade;
        QRect region;
        bool tinted;
    };
    const Case cases[] = {
        {-5, MenuStyle::SLOT_FRAMES[0], false}, {-1, MenuStyle::SLOT_FRAMES[0], false},
        {0, MenuStyle::SLOT_FRAMES[1], false},  {1, MenuStyle::SLOT_FRAMES[1], true},
        {2, MenuStyle::SLOT_FRAMES[2], false},  {3, MenuStyle::SLOT_FRAMES[3], false},
        {7, MenuStyle::SLOT_FRAMES[3], false},
    };
    for (const Case& c : cases) {
        const qv::ui::StyleBox b = MenuStyle::slot_frame(c.grade);
        EXPECT_EQ(b.region, c.region) << c.grade;
        EXPECT_EQ(b.tinted(), c.tinted) << c.grade;
        EXPECT_EQ(b.slice, QMargins(10, 10, 10, 10));
        ASSERT_TRUE(b.texture) << c.grade;
        EXPECT_EQ(b.texture->size(), c.region.size());
    }
    const qv::ui::StyleBox plain = MenuStyle::slot_frame(0);
    const qv::ui::StyleBox green = MenuStyle::slot_frame(1);
    EXPECT_NE(plain.texture->pixel(5, 37), green.texture->pixel(5, 37));
    EXPECT_DOUBLE_EQ(green.tint_r, 0.62);
    // Each tint is copied once.
    const std::size_t cached = qv::view::TintCache::shared().size();
    MenuStyle::slot_frame(1);
    MenuStyle::lacquer(MenuStyle::SLOT_FRAMES[1], {0.62, 1.05, 0.6}, 10);
    EXPECT_EQ(qv::view::TintCache::shared().size(), cached);
    EXPECT_EQ(MenuStyle::slot_frame(1).texture, green.texture);
}

TEST(MenuStyle, BoxFactoriesUseTheirMargins) {
    const qv::ui::StyleBox flat = MenuStyle::box(QColor("#1c1513"), QColor("#6b5433"));
    EXPECT_EQ(flat.kind, qv::ui::StyleBox::Kind::FLAT);
    EXPECT_EQ(flat.content, QMargins(12, 8, 12, 8));
    EXPECT_EQ(flat.radius, 4);
    const qv::ui::StyleBox frame = MenuStyle::frame();
    ASSERT_TRUE(frame.texture);
    EXPECT_EQ(frame.slice, QMargins(90, 90, 90, 90));
    EXPECT_EQ(frame.content, QMargins());
    const qv::ui::StyleBox thin = MenuStyle::thin_frame();
    EXPECT_FALSE(thin.draw_center);
    EXPECT_EQ(thin.texture->size(), MenuStyle::THIN_FRAME.size());
    EXPECT_EQ(MenuStyle::original_box(MenuStyle::TITLE_PLAQUE).content, QMargins(10, 10, 10, 10));

    // A nine-slice keeps its corners when stretched.
    QImage out(400, 120, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    MenuStyle::lacquer(MenuStyle::BUTTON_GOLD).paint(p, QRectF(0, 0, 400, 120));
    p.end();
    EXPECT_EQ(qAlpha(out.pixel(200, 60)), 255);
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);  // the rounded corner stays clear
}

TEST(MenuStyle, ApplyToAddsOneCloserAndNoneWhereItMustNot) {
    QWidget window;
    MenuStyle::apply_to(&window);
    MenuStyle::apply_to(&window);
    EXPECT_EQ(window.findChildren<QObject*>(MenuStyle::CLOSER_NAME, Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_TRUE(qv::ui::MenuStyleProxy::installed());
    EXPECT_NE(MenuStyle::theme_of(&window), nullptr);
    EXPECT_EQ(window.font().family(), "DejaVu Sans");
    EXPECT_EQ(window.font().pixelSize(), 14);
    // The closer is no child a layout sees.
    EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());

    QMessageBox box;
    MenuStyle::apply_to(&box);
    EXPECT_EQ(box.findChild<QObject*>(MenuStyle::CLOSER_NAME, Qt::FindDirectChildrenOnly), nullptr);
    QWidget raw;
    raw.setProperty(MenuStyle::RAW_INPUT, true);
    MenuStyle::apply_to(&raw);
    EXPECT_EQ(raw.findChild<QObject*>(MenuStyle::CLOSER_NAME, Qt::FindDirectChildrenOnly), nullptr);

    // A window without the style keeps the toolkit's look.
    QWidget plain;
    auto* inner = new QPushButton("x", &plain);
    EXPECT_EQ(MenuStyle::theme_of(inner), nullptr);
    EXPECT_NE(MenuStyle::theme_of(new QPushButton("y", &window)), nullptr);
}

TEST(MenuStyle, VariationsChangeTheButtonMargins) {
    QWidget window;
    MenuStyle::apply_to(&window);
    auto* column = new QVBoxLayout(&window);
    auto make = [&](const char* variation) {
        auto* b = new QPushButton("Same caption");
        if (variation[0] != '\0') b->setProperty(MenuStyle::VARIATION, variation);
        column->addWidget(b);
        return b->sizeHint();
    };
    const QSize normal = make("");
    const QSize compact = make("CompactButton");
    const QSize deploy = make("Deploy");
    EXPECT_EQ(normal.width() - compact.width(), 2 * (12 - 5));  // 12 px sides become 5 px
    EXPECT_EQ(compact.height(), normal.height());
    // 2 px top and bottom, but never below 24 px.
    EXPECT_LT(deploy.height(), normal.height());
    EXPECT_GE(deploy.height(), 24);
    const qv::ui::Theme* theme = MenuStyle::theme_of(&window);
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->deploy.normal.slice, QMargins(8, 8, 8, 8));
    EXPECT_EQ(theme->button.hover.tint_r, 1.4);
    EXPECT_EQ(theme->button.pressed.region, MenuStyle::BUTTON_RED);
    EXPECT_EQ(theme->button.disabled.tint_g, 0.48);
}

TEST(MenuStyle, HeldEscapeClosesOneWindow) {
    QWidget a, b;
    for (QWidget* w : {&a, &b}) {
        MenuStyle::apply_to(w);
        w->show();
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&b, &press);
    EXPECT_FALSE(b.isVisible());
    EXPECT_TRUE(press.isAccepted());
    // The held key repeats into the next window: nothing more closes.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&a, &repeat);
    EXPECT_TRUE(a.isVisible());
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&a, &other);
    EXPECT_TRUE(a.isVisible());
}

TEST(MenuStyle, FocusFollowsTheCardAcrossARebuild) {
    QWidget window;
    auto* content = new QWidget(&window);
    auto* column = new QVBoxLayout(content);
    auto make = [&](const char* karte) {
        auto* b = new QPushButton(karte, content);
        if (karte[0] != '\0') b->setProperty(MenuStyle::KARTE, karte);
        column->addWidget(b);
        return b;
    };
    QPushButton* untagged = make("");
    QPushButton* b = make("item/7");
    auto* outside = new QPushButton("outside", &window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    outside->setFocus();
    EXPECT_EQ(MenuStyle::fokus_karte(content), std::nullopt);
    b->setFocus();
    EXPECT_EQ(MenuStyle::fokus_karte(content), std::optional<QString>("item/7"));
    untagged->setFocus();
    EXPECT_EQ(MenuStyle::fokus_karte(content), std::optional<QString>(""));

    // Rebuilt: the same card again takes the focus.
    delete b;
    delete untagged;
    auto* disabled = make("item/7");
    disabled->setEnabled(false);
    QPushButton* first = make("item/1");
    QPushButton* again = make("item/7");
    QApplication::processEvents();  // new children show at the next frame
    MenuStyle::fokus_zurueck(content, QString("item/7"));
    EXPECT_EQ(QApplication::focusWidget(), again);
    MenuStyle::fokus_zurueck(content, QString(""));
    EXPECT_EQ(QApplication::focusWidget(), first);
    outside->setFocus();
    MenuStyle::fokus_zurueck(content, std::nullopt);
    EXPECT_EQ(QApplication::focusWidget(), outside);
}

// ---- Header

struct Catalogue : QTranslator {
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override {
        const QString s = QString::fromUtf8(source);
        if (s == "Open %s") return "Öffne %s";
        if (s == "Map") return "Karte";
        if (s == "Current view") return "Aktuelle Ansicht";
        if (s == "Ctrl+click opens a new window") return "Strg+Klick öffnet ein neues Fenster";
        return {};
    }
};

struct HeaderRig {
    Rig rig;
    qv::ui::FreePoints points{1, 0, 3};
    std::vector<QUrl> urls;
    std::optional<qv::ui::WindowContextScope> context;
    HeaderRig() {
        rig.start();
        qv::ui::WindowContext hooks = qv::ui::WindowContext::get();
        hooks.free_points = [this] { return points; };
        hooks.open_url = [this](const QUrl& u) {
            urls.push_back(u);
            return true;
        };
        context.emplace(std::move(hooks));
    }
    QWidget* open(const char* destination) { return WindowOpeners::oeffnen(destination, rig.main.get()); }
    static QPushButton* nav(QWidget* window, const QString& label) {
        return window->findChild<QPushButton*>("ReferenceNav" + label);
    }
};

TEST(MenuStyleHeader, PlainPressReplacesInPlaceCtrlKeepsBoth) {
    HeaderRig h;
    QPointer<QWidget> roster = h.open("roster");
    ASSERT_TRUE(roster);
    EXPECT_EQ(roster->property(qv::ui::W2WindowScroll::KIND).toString(), "roster_window");
    // Centred with its frame.
    EXPECT_EQ(roster->frameGeometry().center(), QRect(0, 0, 1920, 1040).center());
    roster->move(200, 100);
    roster->resize(1000, 700);
    EXPECT_TRUE(HeaderRig::nav(roster, "Hero")->isChecked());

    QTest::mousePress(HeaderRig::nav(roster, "Map"), Qt::LeftButton);
    QWidget* map = WindowOpeners::find_open("map_window");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->size(), QSize(1000, 700));
    EXPECT_EQ(map->pos(), QPoint(200, 100));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(roster.isNull());
    EXPECT_FALSE(HeaderRig::nav(map, "Hero")->isChecked());
    EXPECT_TRUE(HeaderRig::nav(map, "Map")->isChecked());

    // Ctrl keeps both.
    QTest::mousePress(HeaderRig::nav(map, "Journal"), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_NE(WindowOpeners::find_open("journal_window"), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(WindowOpeners::find_open("map_window"), nullptr);

    // A press on the current view opens nothing and stays pressed.
    QTest::mousePress(HeaderRig::nav(map, "Map"), Qt::LeftButton);
    EXPECT_TRUE(HeaderRig::nav(map, "Map")->isChecked());
    EXPECT_EQ(WindowOpeners::find_open("map_window"), map);

    // An opener that hands back the header's own window closes nothing.
    WindowOpeners::set_opener("dojo", [map](QWidget*) { return map; });
    QTest::mousePress(HeaderRig::nav(map, "Dojo"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WindowOpeners::find_open("map_window"), map);
    WindowOpeners::set_opener("dojo", {});
}

TEST(MenuStyleHeader, APressWithoutHoverActsOnceAndGuideOpensTheBrowser) {
    HeaderRig h;
    QWidget* journal = h.open("journal");
    int opened = 0;
    WindowOpeners::set_opener("skills", [&opened](QWidget*) {
        ++opened;
        return nullptr;
    });
    QPushButton* skills = HeaderRig::nav(journal, "Skills");
    ASSERT_FALSE(skills->underMouse());
    QTest::mouseClick(skills, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    QApplication::processEvents();
    EXPECT_FALSE(skills->hasFocus());
    WindowOpeners::set_opener("skills", {});

    QPushButton* guide = HeaderRig::nav(journal, "Guide");
    QTest::mouseClick(guide, Qt::LeftButton);
    ASSERT_EQ(h.urls.size(), 1u);
    EXPECT_EQ(h.urls[0], QUrl("https://quorvanth.example/guide.html"));
    EXPECT_FALSE(guide->isChecked());
    EXPECT_NE(WindowOpeners::find_open("journal_window"), nullptr);

    EXPECT_EQ(MenuStyle::guide_url("https://rel.example/base", "de_DE"), QUrl("https://rel.example/base/de/guide.html"));
    EXPECT_EQ(MenuStyle::guide_url("file:///etc/passwd", "en"), QUrl("https://quorvanth.example/guide.html"));
    EXPECT_EQ(MenuStyle::guide_url("javascript:alert(1)", "en"), QUrl("https://quorvanth.example/guide.html"));
}

TEST(MenuStyleHeader, SystemNeedsTheHud) {
    HeaderRig h;
    QWidget* dojo = h.open("dojo");
    QPushButton* system = HeaderRig::nav(dojo, "System");
    EXPECT_FALSE(system->isEnabled());
    EXPECT_EQ(system->toolTip(), "Unavailable · The game settings controller is not loaded.");
    EXPECT_EQ(system->findChild<QObject*>("NavTooltip"), nullptr);
    EXPECT_NE(HeaderRig::nav(dojo, "Map")->findChild<QObject*>("NavTooltip"), nullptr);
    dojo->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto* hud = new QWidget(h.rig.main.get());
    hud->setObjectName("HudScript");
    QWidget* again = h.open("dojo");
    EXPECT_TRUE(HeaderRig::nav(again, "System")->isEnabled());
}

TEST(MenuStyleHeader, CompactBelow960AndBadgesFollowTheCounts) {
    HeaderRig h;
    QWidget* home = h.open("home");
    home->resize(959, 600);
    EXPECT_EQ(HeaderRig::nav(home, "Map")->text(), "");
    EXPECT_EQ(HeaderRig::nav(home, "Map")->minimumWidth(), 40);
    home->resize(960, 600);
    EXPECT_EQ(HeaderRig::nav(home, "Map")->text(), "Map");
    EXPECT_EQ(HeaderRig::nav(home, "Map")->iconSize(), QSize(24, 24));

    auto badge = [home](const char* label) { return HeaderRig::nav(home, label)->findChild<QLabel*>("Badge"); };
    ASSERT_NE(badge("Skills"), nullptr);
    ASSERT_NE(badge("Runes"), nullptr);
    EXPECT_EQ(HeaderRig::nav(home, "Map")->findChild<QLabel*>("Badge"), nullptr);
    EXPECT_TRUE(badge("Skills")->isVisibleTo(home));
    EXPECT_EQ(badge("Skills")->toolTip(), "1");
    EXPECT_FALSE(badge("Runes")->isVisibleTo(home));
    EXPECT_EQ(badge("Inventory")->toolTip(), "3");
    h.points = {0, 2, 0};
    QTest::qWait(1100);
    EXPECT_FALSE(badge("Skills")->isVisibleTo(home));
    EXPECT_TRUE(badge("Runes")->isVisibleTo(home));
    EXPECT_EQ(badge("Runes")->toolTip(), "2");
}

TEST(MenuStyleHeader, TooltipsFollowTheLanguageCaptionsStay) {
    HeaderRig h;
    QWidget* journal = h.open("journal");
    journal->resize(1000, 700);
    QPushButton* map = HeaderRig::nav(journal, "Map");
    EXPECT_EQ(map->toolTip(), "Open Map\nCtrl+click opens a new window");
    EXPECT_EQ(HeaderRig::nav(journal, "Journal")->toolTip(), "Current view");
    Catalogue german;
    QCoreApplication::installTranslator(&german);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(map->toolTip(), "Öffne Karte\nStrg+Klick öffnet ein neues Fenster");
    EXPECT_EQ(HeaderRig::nav(journal, "Journal")->toolTip(), "Aktuelle Ansicht");
    EXPECT_EQ(map->text(), "Map");
    QCoreApplication::removeTranslator(&german);
}

TEST(MenuStyleHeader, CaptionsFitTheirButtonsInBothLanguages) {
    for (const char* language : {"en", "de"}) {
        qv::ui::Texts::switch_language(language);
        HeaderRig h;
        QWidget* journal = h.open("journal");
        for (const int width : {980, 1100}) {
            journal->resize(width, 700);
            QApplication::processEvents();
            QApplication::processEvents();
            for (QPushButton* b : journal->findChildren<QPushButton*>()) {
                if (!b->objectName().startsWith("ReferenceNav")) continue;
                const QString full = b->property("full_label").toString();
                ASSERT_FALSE(b->text().isEmpty()) << width;
                const int need = QFontMetrics(b->font()).horizontalAdvance(b->text()) + b->iconSize().width() + 16;  // the look's margins
                EXPECT_LE(need, b->width()) << language << " " << width << " " << b->text().toStdString();
                if (b->text() != full) {
                    EXPECT_FALSE(b->toolTip().isEmpty()) << full.toStdString();
                }
            }
        }
        // Below 960 px: icons only.
        journal->resize(959, 700);
        QApplication::processEvents();
        EXPECT_TRUE(HeaderRig::nav(journal, "Map")->text().isEmpty());
        journal->resize(1400, 700);
        QApplication::processEvents();
        EXPECT_EQ(HeaderRig::nav(journal, "Skills")->text(), HeaderRig::nav(journal, "Skills")->property("full_label"));
    }
    qv::ui::Texts::switch_language("en");
}

// In a 980-px window (a row of 948 px between the usual 16-px margins), just
// above the compact width, every caption of the row stands whole in both
// languages: a long German caption asks for its own room and does not
// squeeze its neighbours to a letter. The placeholder's margins are 24 px,
// so it is made 996 px wide for the same row.
TEST(MenuStyleHeader, At980PxNoCaptionIsCutInEitherLanguage) {
    struct German : QTranslator {
        bool isEmpty() const override { return false; }
        QString translate(const char*, const char* source, const char*, int) const override {
            static const std::map<QString, QString> rows = {
                {"Home", "Zuhause"}, {"Inventory", "Inventar"}, {"Hero", "Held"},    {"Skills", "Fertigkeiten"},
                {"Runes", "Runen"},  {"Map", "Karte"},          {"Journal", "Chronik"}, {"Guide", "Anleitung"}};
            const auto it = rows.find(QString::fromUtf8(source));
            return it == rows.end() ? QString() : it->second;
        }
    } german;
    for (const bool de : {false, true}) {
        if (de) QCoreApplication::installTranslator(&german);
        HeaderRig h;
        QWidget* window = h.open("journal");
        window->resize(996, 700);
        QApplication::processEvents();
        QApplication::processEvents();
        int buttons = 0;
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (!b->objectName().startsWith("ReferenceNav")) continue;
            ++buttons;
            EXPECT_EQ(b->text(), b->property("full_label").toString()) << (de ? "de " : "en ") << b->objectName().toStdString();
        }
        EXPECT_EQ(buttons, 10);
        if (de) QCoreApplication::removeTranslator(&german);
    }
}

TEST(MenuStyleHeader, AnActiveLabelMatchingNothingPressesNothing) {
    HeaderRig h;
    QWidget window;
    MenuStyle::apply_to(&window);
    auto* column = new QVBoxLayout(&window);
    MenuStyle::header(column, &window, "Nowhere", "T", "S", true);
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
        if (b->isEnabled()) {
            EXPECT_TRUE(b->toolTip().startsWith("Open ")) << b->objectName().toStdString();
        }
    }
    // The plain navigation: five buttons, no second tooltip line; "World" maps to "Map" only in the reference one.
    QWidget plain;
    MenuStyle::apply_to(&plain);
    auto* plain_column = new QVBoxLayout(&plain);
    MenuStyle::header(plain_column, &plain, "World", "T", "S", false);
    EXPECT_EQ(plain.findChildren<QPushButton*>().size(), 5);
    EXPECT_TRUE(plain.findChild<QPushButton*>("NavWorld")->isChecked());
    EXPECT_EQ(plain.findChild<QPushButton*>("NavDojo")->toolTip(), "Open Dojo");
    EXPECT_EQ(plain.findChild<QScrollArea*>("ReferenceNavigation"), nullptr);
}

TEST(MenuStyleHeader, PlaceholderPictures) {
    HeaderRig h;
    QWidget* skills = h.open("skills");
    skills->resize(1100, 420);
    QApplication::processEvents();
    const QImage wide = grab(skills);
    EXPECT_TRUE(wide.save(render_path("placeholder_1100.png")));
    skills->resize(900, 420);
    QApplication::processEvents();
    const QImage narrow = grab(skills);
    EXPECT_TRUE(narrow.save(render_path("placeholder_900_compact.png")));
    EXPECT_NE(skills->findChild<QLabel*>("NotBuiltYet"), nullptr);
    EXPECT_EQ(skills->windowTitle(), "Quorvanth — Skills & training");
}

}  // namespace
