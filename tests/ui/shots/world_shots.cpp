// Pictures of the journal, the clan crest view (plain and the ceremony at
// the ring's middle), Home (at its size and its minimum) and the wardrobe
// over the real game loaded from the mid-game save, written to the build
// folder for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

#include "online/update_client.h"
#include "services/cosmetics.h"
#include "services/translations.h"
#include "ui/frame/catalogue_translator.h"
#include "ui/frame/texts.h"
#include "services/settings.h"
#include "services/settings_keys.h"
#include "ui/frame/window_context.h"
#include "ui/world/cosmetics_window.h"
#include "ui/world/home_window.h"

#include "german_catalogue.h"
#include "midgame_game.h"
#include "sim/sim_api.h"
#include "ui/world/clan_view.h"
#include "ui/world/journal_window.h"
#include "view/assets.h"
#include "view/bundled_font.h"
#include "view/live_sim_port.h"

namespace {

using namespace qv;

// Waits 350 ms with the event loop running, so layout, posted events and short timers are done
// before the widget is grabbed. The result is false when the picture cannot be written, so callers
// wrap the call in EXPECT_TRUE.
bool save(QWidget* w, const QString& name) {
    QTest::qWait(350);
    return w->grab().save(QString(QV_SHOT_DIR) + "/" + name);
}

// The packaged catalogue in German while it lives (the "_de" pictures).
struct German {
    // Must stay declared before the translator, which is built from it: members are built in this
    // order and destroyed in reverse.
    services::Translations catalogue;
    ui::CatalogueTranslator translator{catalogue};
    explicit German(const sim::DataSource& data) {
        sim::NullLogSink log;
        catalogue.load(data, log);
        catalogue.set_language("de");
        QApplication::installTranslator(&translator);
        ui::Texts::switch_language("de");
    }
    // Takes the translator out of the application before the members die. The language goes back
    // to "en" outright, not to whatever was set before, so two of these must not be nested.
    ~German() {
        QApplication::removeTranslator(&translator);
        ui::Texts::switch_language("en");
    }
};

// "home.png" -> "home_de.png" in German.
QString named(const char* name, bool german) {
    QString n = QString::fromUtf8(name);
    if (german) n.insert(n.lastIndexOf('.'), "_de");
    return n;
}

}  // namespace

TEST(WorldShots, Journal) {
    fixtures::MidgameGame g;
    for (const bool german : {false, true}) {
        // Declared inside the loop and ahead of the window, so the second pass alone runs in
        // German and the language is restored when that pass ends, after the window has been
        // deleted.
        std::optional<fixtures::GermanCatalogue> de;
        if (german) de.emplace();
        auto* w = new ui::JournalWindow(*g.port);
        // The test deletes the window itself, so a close must not delete it as well.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(920, 700);
        w->show();
        EXPECT_TRUE(save(w, named("journal.png", german)));
        // The find of an Ancient Blade, named as the language composes it.
        auto* search = w->findChild<QLineEdit*>("JournalSearch");
        ASSERT_NE(search, nullptr);
        search->setText(german ? "Uralte Klinge" : "Ancient Blade");
        EXPECT_TRUE(save(w, named("journal_find.png", german)));
        delete w;
    }
}

TEST(WorldShots, ClanCrest) {
    fixtures::MidgameGame g;
    QWidget hud;
    hud.resize(1200, 700);
    hud.show();
    ui::ClanView* plain = ui::ClanView::show_over(&hud, *g.port);
    // With the frame timer stopped, the wait inside save() cannot move the drawing on through it.
    plain->_frame_timer->stop();
    EXPECT_TRUE(save(&hud, "clan_crest.png"));
    // The line records come from a drawing pass, so this check has to follow the grab in save().
    for (const auto& r : plain->letzte_zeilen) EXPECT_LE(r.gemessen, r.breite) << r.text;
    // The plain view has to go first: show_over returns a view that is already open on the same
    // parent, and that one would stay plain instead of becoming the ceremony.
    delete plain;
    ui::ClanView* ceremony = ui::ClanView::show_over(&hud, *g.port, true);
    ceremony->_frame_timer->stop();
    // Moves the ceremony on by hand to a moment when the ring is still drawn; the clan view tests
    // find it at half its alpha at 0.8 s and gone by 1.7 s.
    ceremony->step(0.5);
    EXPECT_TRUE(save(&hud, "clan_ceremony.png"));
    delete ceremony;
}

TEST(WorldShots, Home) {
    fixtures::MidgameGame g;
    sim::FakeClock clock;
    sim::MemoryLogSink log;
    services::Settings settings{{}, {}, clock, log};
    settings.set_value(services::SettingsKeys::PROFILE_PLAYER_NAME, std::string("Hana"));
    ui::WindowContext context;
    context.sim = g.port.get();
    context.settings = &settings;
    // The context carries bare pointers to the port and the settings, so the scope is declared
    // after both and ends before them. The context is moved from here and must not be used again.
    ui::WindowContextScope scope(std::move(context));
    online::UpdateClient::Setup setup;
    setup.version = "1.2.345";
    online::UpdateClient update(setup);
    for (const bool german : {false, true}) {
        std::optional<German> de;
        if (german) de.emplace(g.data);
        // std::pair deduces its types by value, so both names become const char* despite their
        // different lengths and the two pairs share one type. Each size gets a window of its own,
        // so no layout carries over from the larger one.
        for (const auto& [size, name] : {std::pair{QSize(1050, 720), "home_1050x720.png"},
                                         std::pair{QSize(610, 460), "home_610x460.png"}}) {
            auto* w = new ui::HomeWindow(*g.port, &update);
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->resize(size);
            w->show();
            EXPECT_TRUE(save(w, named(name, german)));
            delete w;
        }
    }
}

TEST(WorldShots, Wardrobe) {
    fixtures::MidgameGame g;
    QTemporaryDir user;
    // This setup is process-wide. Choices go to a temporary folder, and fixed readers give level
    // 14 and 9000 seconds of play time, so locks look the same on every run.
    services::Cosmetics::setup({QV_PACKAGE_DIR, user.path().toStdString(), [] { return int64_t(14); },
                                [] { return 2.5 * 3600; }});
    const auto party = g.port->party();
    // front() on an empty party would be undefined, so the test stops here instead.
    ASSERT_FALSE(party.empty());
    for (const bool german : {false, true}) {
        std::optional<German> de;
        if (german) de.emplace(g.data);
        auto* w = new ui::WardrobeWindow(party.front().hero_id);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(980, 820);
        w->show();
        EXPECT_TRUE(save(w, named("wardrobe.png", german)));
        delete w;
    }
    // Replaces the setup before the temporary user folder is removed at the end of the test.
    services::Cosmetics::setup({});
}

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is being built, so this has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Windows are opened and deleted one after another here; the last one closing must not ask the
    // application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Fonts can be registered only once the application object exists, and must be there before a
    // window measures its text.
    qv::view::BundledFont::register_fonts(QV_PACKAGE_DIR);
    qv::view::Assets::set_root(QV_PACKAGE_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
