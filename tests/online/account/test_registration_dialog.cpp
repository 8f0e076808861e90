// The account dialog offscreen: its two pages, the save rules, the client's
// signals, the account-save confirmation, one dialog per parent, the country
// list and a picture of each page in the build folder (renders/).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "services/settings.h"
#include "services/settings_keys.h"
#include "temp_dir.h"
#include "ui/account/registration_client.h"
#include "ui/account/registration_dialog.h"

namespace {

using qv::services::SettingsKeys;
using qv::ui::RegistrationClient;
using qv::ui::RegistrationDeps;
using qv::ui::RegistrationDialog;
namespace fs = std::filesystem;

// Exercises the account dialog by clicking its widgets, found by object name, and by emitting the
// client's signals by hand, so no server is involved. Every test builds its own Fixture, whose
// parent widget owns the dialog and whose client supplies the signals; the results are read back
// as status text, field contents and geometry. The client gets settings and a user folder but no
// market client, so linking is refused and a saved profile stays pending. Closed dialogs go away
// through deferred deletion, so a test must run the event loop and then deliver those events
// before it checks that one is gone or opens the next.
struct Fixture {
    qv::test::TempDir dir;
    qv::sim::FakeClock clock;
    qv::sim::MemoryLogSink log;
    // Uses dir, clock and log, so it has to stay below them: members are initialised in the order
    // of declaration.
    qv::services::Settings settings{dir.path(), {}, clock, log};
    QWidget parent;
    // Declared last so that it is destroyed first, while the settings it holds a pointer to still
    // exist.
    std::unique_ptr<RegistrationClient> client;

    Fixture() {
        RegistrationDeps d;
        d.settings = &settings;
        d.user_dir = dir.path();
        client = std::make_unique<RegistrationClient>(std::move(d), nullptr);
        parent.resize(800, 600);
    }
    template <class T>
    T* find(RegistrationDialog* d, const char* name) {
        // Searches the whole child tree and gives nullptr when no T has that name; the page switch
        // below is checked with that result.
        return d->findChild<T*>(QString::fromLatin1(name));
    }
    void shot(RegistrationDialog* d, const std::string& name) {
        fs::create_directories(QV_RENDER_DIR);
        d->grab().save(QString::fromStdString(std::string(QV_RENDER_DIR) + "/" + name));
    }
};

TEST(RegistrationDialog, ConnectPageAndOneDialogPerParent) {
    Fixture f;
    RegistrationDialog* d = RegistrationDialog::open(&f.parent, f.client.get());
    EXPECT_FALSE(d->on_profile_page());
    EXPECT_EQ(d->windowTitle(), "Connect your Orvellin account");
    EXPECT_EQ(d->size(), QSize(560, 540));
    // A second open on the same parent hands back the existing dialog instead of stacking another.
    EXPECT_EQ(RegistrationDialog::open(&f.parent, f.client.get()), d);
    EXPECT_EQ(f.parent.findChildren<RegistrationDialog*>().size(), 1);
    // No market client: linking is unavailable.
    f.find<QPushButton>(d, "Connect")->click();
    EXPECT_EQ(d->status_text(), "Launcher linking is unavailable.");
    f.shot(d, "account_connect.png");

    // A finished link switches to the profile page and says so.
    f.settings.set_value(SettingsKeys::PROFILE_PLAYER_NAME, std::string("Kai"));
    // Qt signals are public member functions, so the test can emit one itself in place of a
    // finished link.
    Q_EMIT f.client->link_changed(true, QStringLiteral("Orvellin account connected."));
    EXPECT_TRUE(d->on_profile_page());
    EXPECT_EQ(d->status_text(), "Orvellin account connected.");
    EXPECT_EQ(f.find<QLineEdit>(d, "Name")->text(), "Kai");
    EXPECT_EQ(f.find<QPushButton>(d, "Connect"), nullptr);  // the old page is gone
    // Ticked for the picture only, and cleared again afterwards.
    f.find<QCheckBox>(d, "News")->setChecked(true);
    f.shot(d, "account_profile.png");
    f.find<QCheckBox>(d, "News")->setChecked(false);
    // Both pages' headings stand out: larger than the name field's text.
    auto* heading = f.find<QLabel>(d, "Heading");
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->font().bold());
    // QFontInfo reports the size really used; QFont::pixelSize() would be -1 for a font set in
    // points.
    EXPECT_GT(QFontInfo(heading->font()).pixelSize(), QFontInfo(f.find<QLineEdit>(d, "Name")->font()).pixelSize());
    f.find<QPushButton>(d, "Later")->click();
    QApplication::processEvents();
    // processEvents() does not deliver DeferredDelete events, so they are sent explicitly; without
    // this the closed dialog would still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.parent.findChildren<RegistrationDialog*>().empty());
}

TEST(RegistrationDialog, SaveRulesInTheirOrder) {
    Fixture f;
    RegistrationDialog* d = RegistrationDialog::open(&f.parent, f.client.get());
    // An empty message still switches the page. The fields are looked up only after this, because
    // the switch replaces the widgets.
    Q_EMIT f.client->link_changed(true, QString());
    auto* name = f.find<QLineEdit>(d, "Name");
    auto* email = f.find<QLineEdit>(d, "Email");
    auto* country = f.find<QComboBox>(d, "Country");
    auto* save = f.find<QPushButton>(d, "SaveProfile");
    EXPECT_EQ(name->maxLength(), 16);
    EXPECT_EQ(email->maxLength(), 254);
    EXPECT_FALSE(email->placeholderText().isEmpty());
    country->setCurrentIndex(-1);  // as with a system locale without a country

    struct Step {
        QString name, email;
        const char* country;  // "" for none
        const char* status;
    };
    // Each row gets past the checks before the one it names, which fixes their order: name,
    // e-mail, country. "  ab  " has six characters but two after trimming, so it is too short.
    // Rows with an empty e-mail get past that check, so the address is optional.
    const Step steps[] = {
        {"ab", "", "DE", "Name needs 3-16 characters."},
        {"  ab  ", "", "DE", "Name needs 3-16 characters."},
        {"Kai", "kai.example.org", "DE", "Enter a valid e-mail address."},
        {"Kai", "", "", "Country is required."},
        {"  Kai  ", "", "AT", "Saved locally; we will try again later."},
    };
    for (const Step& s : steps) {
        name->setText(s.name);
        email->setText(s.email);
        // An empty code clears the selection. findData() also gives -1 for an unknown code, so a
        // missing entry would show up as "Country is required.".
        country->setCurrentIndex(*s.country ? country->findData(QString::fromLatin1(s.country)) : -1);
        save->click();
        EXPECT_EQ(d->status_text(), s.status) << s.name.toStdString() << "/" << s.email.toStdString();
    }
    // Only the last row passes all the checks. This must be an ASSERT, since the next lines
    // dereference pending().
    ASSERT_TRUE(f.client->has_pending());
    EXPECT_EQ((*f.client->pending())["name"], "Kai");  // stored trimmed
    EXPECT_EQ((*f.client->pending())["country"], "AT");

    // The server's answer: no second save.
    Q_EMIT f.client->profile_finished(true, QStringLiteral("Profile saved."));
    EXPECT_EQ(d->status_text(), "Profile saved.");
    EXPECT_FALSE(save->isEnabled());

    // A profile from the server fills e-mail and country, never the name.
    Q_EMIT f.client->profile_received({{"email", "kai@example.org"}, {"country", "ch"}, {"name", "Other"}});
    EXPECT_EQ(email->text(), "kai@example.org");
    // The server's "ch" is matched to the list's upper-case "CH".
    EXPECT_EQ(country->currentData().toString(), "CH");
    // The field keeps the text as typed, spaces included; trimming applied only to the stored
    // copy.
    EXPECT_EQ(name->text(), "  Kai  ");
    // An unknown code leaves the earlier choice in place rather than clearing it.
    Q_EMIT f.client->profile_received({{"country", "??"}});
    EXPECT_EQ(country->currentData().toString(), "CH");
}

TEST(RegistrationDialog, AccountSaveConfirmationClosesWithTheDialog) {
    Fixture f;
    RegistrationDialog* d = RegistrationDialog::open(&f.parent, f.client.get());
    Q_EMIT f.client->cloud_save_available({{"version", 2}});
    // QPointer turns null when its object is destroyed, so the last check can ask about the box
    // without touching freed memory.
    QPointer<QDialog> box = d->confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "Account save found");
    EXPECT_NE(box->findChild<QPushButton*>("LoadAccountSave"), nullptr);
    d->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box);
}

TEST(RegistrationDialog, OverASmallWindowInTheCornerItStaysOnTheScreen) {
    Fixture f;
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred where it fits; pushed in where centred would cross an edge.
    struct Case {
        const char* name;
        QRect parent;
    };
    // QRect::right() is left + width - 1, hence the + 1. On a work area of 800 pixels from x = 0,
    // right() is 799 and the parent starts at 320, ending flush with the edge.
    const Case cases[] = {
        {"centre of the screen", QRect(work.center() - QPoint(240, 110), QSize(480, 220))},
        {"bottom right corner", QRect(work.right() + 1 - 480, work.bottom() + 1 - 220, 480, 220)},
        {"top left corner", QRect(work.topLeft(), QSize(480, 220))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        f.parent.setGeometry(k.parent);
        RegistrationDialog* d = RegistrationDialog::open(&f.parent, f.client.get());
        const QRect frame = d->frameGeometry();
        // Where the dialog would sit if centred over the parent. With the parent at 0,0 its centre
        // is 239,109, so a frame of 560 by 540 would start at -41,-161 and has to be pushed in.
        const QRect centred(k.parent.center() - QPoint(frame.width() / 2, frame.height() / 2), frame.size());
        if (work.contains(centred)) {
            // Two pixels of slack cover the rounding of halved odd sizes.
            EXPECT_LE((frame.center() - centred.center()).manhattanLength(), 2);
        }
        EXPECT_TRUE(work.contains(d->frameGeometry())) << d->frameGeometry().x() << ", " << d->frameGeometry().y();
        Q_EMIT f.client->cloud_save_available({{"version", 2}});
        ASSERT_TRUE(d->confirmation());
        EXPECT_TRUE(work.contains(d->confirmation()->frameGeometry()));
        // The dialog must be gone before the next round, or open() would return this one and the
        // new parent position would go untested.
        d->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(RegistrationDialog, CountriesAndLocale) {
    const auto list = RegistrationDialog::countries();
    ASSERT_GT(list.size(), 200u);
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_TRUE(RegistrationClient::valid_country(list[i].first.toStdString())) << list[i].first.toStdString();
        if (i > 0) {
            // Strictly ascending codes prove both the sorting and that no country is listed twice.
            EXPECT_LT(list[i - 1].first, list[i].first);
        }
    }
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const auto& c) { return c.first == "DE"; }));
    // An encoding or modifier after the country is dropped and lower case is raised. A bare
    // language, "C" or a part that is not letters yields an empty code.
    const std::pair<const char*, const char*> locales[] = {
        {"de_AT", "AT"}, {"en_US.UTF-8", "US"}, {"de_DE@euro", "DE"}, {"de", ""}, {"C", ""}, {"en_us", "US"},
        {"x_123", ""}};
    for (const auto& [name, code] : locales)
        EXPECT_EQ(RegistrationDialog::locale_country(QString::fromLatin1(name)), code) << name;
    // The German page sits at the site's root, the English one under "en/".
    EXPECT_EQ(RegistrationDialog::privacy_url("de"), "https://release.quorvanth.invalid/datenschutz.html#updates");
    EXPECT_EQ(RegistrationDialog::privacy_url("en"), "https://release.quorvanth.invalid/en/datenschutz.html#updates");
}

}  // namespace
