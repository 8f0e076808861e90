// The player-name dialog: the local rules, the reserved parts, the field's
// limit, the close rule, reopening, and handing the name to the market.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

#include "../../services/temp_dir.h"
#include "fake_market.h"
#include "services/settings.h"
#include "services/settings_keys.h"
#include "sim/host.h"
#include "ui/frame/window_context.h"
#include "ui/market/player_name_dialog.h"
#include "ui/market/player_name_rules.h"

namespace qv::ui {
// Reaches into the dialog's own widgets for the tests. It holds a bare pointer and owns nothing,
// so a probe must not be used once its dialog is freed. cancel() can be null: a required dialog is
// built without that button.
struct PlayerNameDialogProbe {
    PlayerNameDialog* d;
    QLineEdit* input() const { return d->input_; }
    QLabel* error_line() const { return d->error_line_; }
    QPushButton* cancel() const { return d->cancel_; }
    QPushButton* save() const { return d->save_; }
};
}  // namespace qv::ui

namespace market_test {
namespace {

using qv::ui::PlayerNameDialog;
using qv::ui::PlayerNameDialogProbe;
using K = qv::services::SettingsKeys;
namespace rules = qv::ui::player_name;

// Member order matters here. settings is built from dir, clock and log, and scope is built from
// context(), which takes the addresses of settings and market, so each must stand below what it
// uses.
struct NameRig {
    // Each rig its own folder: the tests run in parallel processes.
    qv::test::TempDir dir;
    qv::sim::NullLogSink log;
    qv::sim::FakeClock clock;
    qv::services::Settings settings{dir.path(), {}, clock, log};
    FakeMarket market;
    QWidget parent;
    // The initializer calls a member function of a rig still under construction. That works only
    // because settings and market are already built by this point.
    qv::ui::WindowContextScope scope{context()};

    qv::ui::WindowContext context() {
        qv::ui::WindowContext c;
        c.settings = &settings;
        c.market = &market;
        return c;
    }
    // The destructor body runs before any member is destroyed, so dialogs left open by a test go
    // while the settings, the market and the window context are still alive. findChildren returns
    // a list of its own, so deleting inside the loop does not disturb it.
    ~NameRig() {
        for (auto* d : parent.findChildren<PlayerNameDialog*>()) delete d;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Types each UTF-16 unit as its own key press, as an input method would
// hand over a decomposed letter.
void type(QWidget* w, const QString& text) {
    // The key code is 0, so only the event's text can tell the field what was typed. sendEvent
    // returns after the field has handled the unit, which lets it compose a letter before the next
    // unit arrives.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Frees objects waiting on deleteLater. No event loop runs in these tests, so the deferred deletes
// must be flushed by name before checking that a dialog is gone.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Some rows break two rules at once, and the expected code shows which check comes first.
// "Ro_nin-0a 1b2c" has a forbidden space yet is blocked, so the default form is tested before the
// characters; "ad min!" is invalid, so the characters are tested before the reserved parts.
TEST(PlayerName, ValidationInItsOrder) {
    struct Row {
        QString name;
        std::string error;
    };
    // Length is counted after composing: sixteen decomposed ü are 32 units but 16 letters and
    // pass, while seventeen fail. Not every accented letter is allowed, as "Jörg" passes and
    // "Éric" does not.
    const std::vector<Row> rows = {
        {"ab", "name_invalid"},
        {"abcdefghijklmnopq", "name_invalid"},  // 17
        {"abc", ""},
        {"abcdefghijklmnop", ""},  // 16
        {"ronin0a1b2c", "name_blocked"},
        {"RONIN0A1B2C", "name_blocked"},
        {"Ro_nin-0a 1b2c", "name_blocked"},  // default form even with a space
        {"ronin0a1b2c3", ""},                 // seven digits
        {"_abc", "name_invalid"},
        {"abc-", "name_invalid"},
        {"ab c", "name_invalid"},
        {"a__b", ""},
        {"4dmin", "name_blocked"},
        {"AD-MIN", "name_blocked"},
        {"supporter", "name_blocked"},
        {"ad min!", "name_invalid"},  // a forbidden character before a reserved part
        {"Jörg", ""},
        {"Straße", ""},
        {"Éric", "name_invalid"},
        {QString::fromUtf8("Jo\xcc\x88rg"), ""},  // decomposed, composed first
        {QString("u\u0308").repeated(16), ""},
        {QString("u\u0308").repeated(17), "name_invalid"},
        {"Quor1234", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(PlayerNameDialog::validate_name(row.name), row.error) << row.name.toStdString();
    // A full Unicode composition would also turn the last pair into ë. Here e and its mark must
    // stay two units, while A, o and U are joined with theirs.
    EXPECT_EQ(PlayerNameDialog::normalize_name(QString::fromUtf8("A\xcc\x88o\xcc\x88U\xcc\x88 e\xcc\x88")),
              QString::fromUtf8("ÄöÜ e\xcc\x88"))
        << "only the six umlauts; nothing trimmed";
}

TEST(PlayerName, EveryReservedPartBlocksAnyWritingOfIt) {
    // The size is asserted first because an empty list would let the loop below run zero times and
    // pass without testing anything.
    const auto& parts = rules::blocked_parts();
    ASSERT_EQ(parts.size(), 24u) << "read from the packaged data";
    // Digits for letters, as the digit fold undoes them.
    const auto leet = [](QString s) {
        // Turns a text such as "admin" into "4dm1n". No replacement yields a letter that a later
        // one looks for, so their order does not matter.
        s.replace('a', '4').replace('e', '3').replace('i', '1').replace('o', '0').replace('s', '5');
        return s;
    };
    for (const QString& part : parts) {
        SCOPED_TRACE(part.toStdString());
        // The letters around the part prove that it is found inside a longer name, not only when
        // it is the whole name.
        EXPECT_EQ(PlayerNameDialog::validate_name("x" + part + "y"), "name_blocked");
        EXPECT_EQ(PlayerNameDialog::validate_name("X" + part.toUpper() + "Y"), "name_blocked");
        EXPECT_EQ(PlayerNameDialog::validate_name("x" + leet(part) + "y"), "name_blocked");
        QString split = part;
        // Puts a hyphen in the middle: for five letters 5 / 2 is 2, so "admin" becomes "ad-min".
        // Separators must not hide a reserved part.
        split.insert(part.size() / 2, '-');
        EXPECT_EQ(PlayerNameDialog::validate_name("x" + split + "y"), "name_blocked");
    }
}

TEST(PlayerName, TheListParsesOnlyAListOfTexts) {
    // Texts are lower-cased and keep their order; the number and the empty text are dropped. An
    // empty part has to go, since every name contains it and would be blocked.
    EXPECT_EQ(rules::parse_blocked_parts(R"({"blocked_name_parts": ["Admin", "", 4, "x"]})"),
              (std::vector<QString>{"admin", "x"}));
    // Broken JSON and a value of the wrong type both give an empty list, not an exception.
    EXPECT_TRUE(rules::parse_blocked_parts("{broken").empty());
    EXPECT_TRUE(rules::parse_blocked_parts(R"({"blocked_name_parts": "admin"})").empty());
}

TEST(PlayerName, ASuggestionWhenNoNameIsStored) {
    NameRig r;
    PlayerNameDialog* d = PlayerNameDialog::open(&r.parent, true);
    PlayerNameDialogProbe p{d};
    const QString s = p.input()->text();
    EXPECT_TRUE(s.startsWith("Quor")) << s.toStdString();
    ASSERT_EQ(s.size(), 8);
    // Skips the four letters of "Quor". toInt gives 0 for anything that is not a number, so a bad
    // tail fails the lower bound.
    const int n = s.mid(4).toInt();
    EXPECT_GE(n, 1000);
    EXPECT_LE(n, 9999);
    // The whole suggestion is selected, so the first key typed replaces it.
    EXPECT_EQ(p.input()->selectedText(), s);
    EXPECT_EQ(PlayerNameDialog::validate_name(s), "");
    EXPECT_EQ(d->windowTitle(), "Choose your player name");
    EXPECT_EQ(d->size(), QSize(430, 280));
    EXPECT_EQ(p.cancel(), nullptr) << "no Cancel when required";
    EXPECT_EQ(p.input()->placeholderText(), "Player name");
}

TEST(PlayerName, TheFieldComposesAndHoldsSixteenLetters) {
    NameRig r;
    r.settings.set_value(K::PROFILE_PLAYER_NAME, std::string("Kenji"));
    PlayerNameDialog* d = PlayerNameDialog::open(&r.parent);
    PlayerNameDialogProbe p{d};
    EXPECT_EQ(p.input()->text(), "Kenji");
    p.input()->clear();
    // Nine letters arrive as 18 units. A plain limit of 16 units without composing would cut the
    // last one off.
    type(p.input(), QString("u\u0308").repeated(9));
    EXPECT_EQ(p.input()->text(), QString("ü").repeated(9)) << "nine kept whole";
    p.input()->clear();
    type(p.input(), QString("a").repeated(20));
    EXPECT_EQ(p.input()->text(), QString("a").repeated(16));
}

TEST(PlayerName, AnAcceptedNameIsStoredThenSent) {
    NameRig r;
    PlayerNameDialog* d = PlayerNameDialog::open(&r.parent, true);
    QSignalSpy accepted(d, &PlayerNameDialog::name_accepted);
    // Two letters are one too few. A refused name must leave the dialog open with its error shown
    // and nothing sent.
    EXPECT_FALSE(d->try_name(QString("ad")));
    EXPECT_EQ(PlayerNameDialogProbe{d}.error_line()->text(),
              "Use 3–16 letters, numbers, _ or -. Start and end with a letter or number.");
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(r.market.requests.empty());
    ASSERT_TRUE(d->try_name(QString::fromUtf8("Jo\xcc\x88rg")));
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted.front().front().toString(), "Jörg");
    EXPECT_EQ(r.settings.get_text(K::PROFILE_PLAYER_NAME), "Jörg");
    // The fallback is true, so this passes only if false was really written along with the name.
    EXPECT_FALSE(r.settings.get_bool(K::PROFILE_PLAYER_NAME_SYNCED, true));
    EXPECT_EQ(r.market.requests, std::vector<std::string>{"set_player_name Jörg"});
    settle();
    EXPECT_TRUE(r.parent.findChildren<PlayerNameDialog*>().empty()) << "freed";
    // The unchanged stored name is handed over again, unconfirmed again.
    r.settings.set_value(K::PROFILE_PLAYER_NAME_SYNCED, true);
    d = PlayerNameDialog::open(&r.parent);
    EXPECT_EQ(PlayerNameDialogProbe{d}.input()->text(), "Jörg");
    // The flag was set to true just before, so the false read below must come from this save, even
    // though the name did not change.
    PlayerNameDialogProbe{d}.save()->click();
    EXPECT_EQ(r.market.count("set_player_name Jörg"), 2u);
    EXPECT_FALSE(r.settings.get_bool(K::PROFILE_PLAYER_NAME_SYNCED, true));
}

TEST(PlayerName, RequiredIgnoresEscOptionalCloses) {
    NameRig r;
    PlayerNameDialog* required = PlayerNameDialog::open(&r.parent, true);
    QTest::keyClick(required, Qt::Key_Escape);
    // Both ways out, Esc and close(), are tried before settle(), which would free the dialog if
    // either had worked.
    required->close();
    settle();
    ASSERT_EQ(r.parent.findChildren<PlayerNameDialog*>().size(), 1u);
    EXPECT_TRUE(required->isVisible());
    // Deleted by hand because it refuses to close. Left alive, it would be handed back by the next
    // open() under this parent, still required.
    delete required;
    PlayerNameDialog* optional = PlayerNameDialog::open(&r.parent);
    EXPECT_EQ(optional->windowTitle(), "Change player name");
    ASSERT_NE(PlayerNameDialogProbe{optional}.cancel(), nullptr);
    QTest::keyClick(optional, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(r.parent.findChildren<PlayerNameDialog*>().empty());
    EXPECT_TRUE(r.market.requests.empty()) << "nothing stored or sent";
    EXPECT_EQ(r.settings.get_text(K::PROFILE_PLAYER_NAME), "");
}

// Centred over the parent's window while that fits, moved inside the
// screen's work area where a small window at an edge would push it out.
TEST(PlayerName, TheDialogStaysOnTheScreen) {
    NameRig r;
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(PlayerNameDialog::WIDTH, PlayerNameDialog::HEIGHT);
    // On a work area smaller than the dialog no position could satisfy the checks below.
    ASSERT_TRUE(work.width() > size.width() && work.height() > size.height());
    struct Row {
        const char* where;
        QRect parent;
    };
    // QRect's bottomRight() is the last pixel inside, so subtracting 479 and 219 puts a 480 by 220
    // parent exactly into the corner. For the 120 by 80 parent at the top left, the centre is (59,
    // 39) from the corner; a 430 by 280 dialog would start at (-156, -101) and has to be moved.
    const std::vector<Row> rows = {
        {"middle", QRect(work.center() - QPoint(200, 100), QSize(400, 200))},
        {"bottom right", QRect(work.bottomRight() - QPoint(479, 219), QSize(480, 220))},
        {"top left", QRect(work.topLeft(), QSize(120, 80))},
        {"past the right edge", QRect(work.right() - 60, work.center().y(), 480, 220)},
    };
    for (const Row& row : rows) {
        r.parent.setGeometry(row.parent);
        PlayerNameDialog* d = PlayerNameDialog::open(&r.parent);
        const QRect at = d->geometry();
        EXPECT_TRUE(work.contains(d->frameGeometry())) << row.where << ": " << at.x() << "," << at.y();
        const QRect centred(row.parent.center() - QPoint(size.width() / 2, size.height() / 2), size);
        // The exact position is checked only where the centred rectangle fits. Elsewhere staying
        // inside the work area is enough.
        if (work.contains(centred)) {
            EXPECT_EQ(at.topLeft(), centred.topLeft()) << row.where;
        }
        // Without this the next open() would return the same dialog, not one placed for the new
        // parent geometry.
        delete d;
    }
}

TEST(PlayerName, AReopenKeepsRequiredAndShowsTheCode) {
    NameRig r;
    PlayerNameDialog* d = PlayerNameDialog::open(&r.parent, true);
    // The second call returns the existing dialog. Its false does not lift the requirement, but
    // its error code is still shown.
    EXPECT_EQ(PlayerNameDialog::open(&r.parent, false, "name_taken"), d);
    EXPECT_TRUE(d->required());
    EXPECT_EQ(PlayerNameDialogProbe{d}.error_line()->text(), "This player name is already taken.");
    struct Row {
        std::string code;
        QString text;
    };
    // The codes go to one dialog in turn, so each text must replace the last. An empty code clears
    // the line, and an unknown one such as "server_error" falls back to the text for an invalid
    // name.
    const std::vector<Row> rows = {
        {"", ""},
        {"name_blocked", "This player name is not allowed."},
        {"name_cooldown", "You can change your player name once every 7 days."},
        {"name_invalid", "Use 3–16 letters, numbers, _ or -. Start and end with a letter or number."},
        {"server_error", "Use 3–16 letters, numbers, _ or -. Start and end with a letter or number."},
    };
    for (const Row& row : rows) {
        d->show_error(row.code);
        EXPECT_EQ(PlayerNameDialogProbe{d}.error_line()->text(), row.text) << row.code;
    }
    // Dialogs under other parents are their own.
    QWidget other;
    PlayerNameDialog* second = PlayerNameDialog::open(&other);
    EXPECT_NE(second, d);
    EXPECT_FALSE(second->required());
    delete second;
}

}  // namespace
}  // namespace market_test
