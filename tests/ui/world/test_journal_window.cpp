// The journal over a scripted game: line formats and the safe fill, the
// search and its counts, the empty texts, reward grouping by language, the
// reading position in a growing history, an unchanged poll, the opener.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "../../view/fake_sim_port.h"
#include "../ui_support.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/world/journal_window.h"

using namespace qv;
using namespace qv::ui;
using view::testing::FakeSimPort;

namespace {

// The defaults make an event that happened once and has no arguments to fill in.
sim::ChronicleEntry entry(double t, std::string text, int64_t n = 1, sim::StateJson args = sim::StateJson::array()) {
    sim::ChronicleEntry e;
    e.t = t;
    e.text = std::move(text);
    e.n = n;
    e.args = std::move(args);
    return e;
}

// Delete-on-close is off because the unique_ptr owns the window; a close would otherwise lead to a
// second delete. The port must outlive the window.
std::unique_ptr<JournalWindow> window(FakeSimPort& port) {
    auto w = std::make_unique<JournalWindow>(port);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(920, 700);
    return w;
}

// Plain text of what is rendered, including the blank line between entries.
std::string text_of(JournalWindow& w) { return w._entries->toPlainText().toStdString(); }

// Several rounds, since handling one event can post the next, as with layout and scroll range
// after a resize.
void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

TEST(JournalWindow, BuildsWithItsFactsAndStartsOnTheHistory) {
    FakeSimPort port;
    auto w = window(port);
    EXPECT_EQ(w->objectName(), "journal_window");
    EXPECT_EQ(w->windowTitle(), "Quorvanth — Journal");
    EXPECT_EQ(w->minimumSize(), QSize(610, 460));
    EXPECT_EQ(w->_section->count(), 3);
    EXPECT_EQ(w->_section->currentIndex(), 0);
    EXPECT_EQ(w->_search->placeholderText(), "Search journal");
    EXPECT_TRUE(w->_entries->isReadOnly());
    EXPECT_EQ(w->_poll->interval(), 500);
    // The poll already runs after construction, without the window being shown.
    EXPECT_TRUE(w->_poll->isActive());
    EXPECT_EQ(text_of(*w), "No events recorded yet.");
    // The count reads matches of total, and it is shown for an empty journal too.
    EXPECT_EQ(w->_count->text(), "0 of 0 events");
}

TEST(JournalWindow, HistoryLinesStampRepeatAndFill) {
    struct Case {
        sim::ChronicleEntry e;
        std::string want;
    };
    // 3 hours, 5 minutes and 9 seconds make 11109 seconds and read 03:05:09. The repeat mark
    // appears at a count of 3 and not at 1, hours grow to three digits at 100, and a negative time
    // is shown as zero. The last row fills a text and a number from JSON.
    const std::vector<Case> cases = {
        {entry(3 * 3600 + 5 * 60 + 9, "Wave cleared", 3), "03:05:09  ·  Wave cleared  ×3"},
        {entry(12, "Wave cleared", 1), "00:00:12  ·  Wave cleared"},
        {entry(100 * 3600, "Wave cleared"), "100:00:00  ·  Wave cleared"},
        {entry(-5, "Wave cleared"), "00:00:00  ·  Wave cleared"},
        {entry(61, "%s reached level %d", 1, {"Kenji", 12}), "00:01:01  ·  Kenji reached level 12"},
    };
    for (const auto& c : cases) EXPECT_EQ(JournalWindow::history_line(c.e), c.want);

    // In German the text argument is translated, the number kept; a
    // translation whose placeholders do not fit falls back to the key.
    ui_test::GermanCatalogue de({{"%s fell on wave %d", "%s fiel in Welle %d"},
                                 {"Oni Lord", "Oni-Fürst"},
                                 {"%s left the party", "%d verließ die Gruppe"}});
    // The name is looked up in the catalogue before it is filled in, so the German sentence does
    // not carry an English name.
    EXPECT_EQ(JournalWindow::history_line(entry(1, "%s fell on wave %d", 1, {"Oni Lord", 9})),
              "00:00:01  ·  Oni-Fürst fiel in Welle 9");
    EXPECT_EQ(JournalWindow::history_line(entry(1, "%s left the party", 1, {"Kenji"})),
              "00:00:01  ·  Kenji left the party");
}

TEST(JournalWindow, CountLinesReadInTheSingularForOne) {
    struct Case {
        std::string text;
        sim::StateJson args;
        std::string en, de;
    };
    // The first amount decides between singular and plural: 1 piece for 40 gold is singular, 3
    // pieces for 1 gold stays plural although a 1 occurs in it. The 11 makes sure the whole amount
    // is compared and not just a digit of it. The amounts are texts, not numbers.
    const std::vector<Case> cases = {
        {"Boss dropped %s gems", {"1"}, "Boss dropped 1 gem", "Der Boss ließ 1 Edelstein fallen"},
        {"Boss dropped %s gems", {"2"}, "Boss dropped 2 gems", "Der Boss ließ 2 Edelsteine fallen"},
        {"Boss dropped %s gems", {"11"}, "Boss dropped 11 gems", "Der Boss ließ 11 Edelsteine fallen"},
        {"Sold %s equipment pieces for %s gold", {"1", "40"}, "Sold 1 equipment piece for 40 gold",
         "1 Ausrüstungsteil für 40 Gold verkauft"},
        {"Sold %s equipment pieces for %s gold", {"3", "1"}, "Sold 3 equipment pieces for 1 gold",
         "3 Ausrüstungsteile für 1 Gold verkauft"},
    };
    // The English pass has to run before the catalogue below is created, because that one stays in
    // force until the end of the test.
    for (const auto& c : cases)
        EXPECT_EQ(JournalWindow::history_line(entry(0, c.text, 1, c.args)), "00:00:00  ·  " + c.en);
    // The German lines as the packaged catalogue writes them.
    ui_test::GermanCatalogue de({{"Boss dropped %s gems", "Der Boss ließ %s Edelsteine fallen"},
                                 {"Boss dropped %s gem", "Der Boss ließ %s Edelstein fallen"},
                                 {"Sold %s equipment pieces for %s gold", "%s Ausrüstungsteile für %s Gold verkauft"},
                                 {"Sold %s equipment piece for %s gold", "%s Ausrüstungsteil für %s Gold verkauft"}});
    // The singular is looked up under a key of its own, "gem" instead of "gems", so a catalogue
    // needs both forms.
    for (const auto& c : cases)
        EXPECT_EQ(JournalWindow::history_line(entry(0, c.text, 1, c.args)), "00:00:00  ·  " + c.de);
}

TEST(JournalWindow, HistoryIsNewestFirstAndTheSearchIsCaseBlind) {
    FakeSimPort port;
    port.journal = {entry(1, "Wave cleared"), entry(2, "Boss defeated"), entry(3, "Hero joined")};
    auto w = window(port);
    // The port holds the events oldest first and the window turns them round, with a blank line
    // between entries.
    EXPECT_EQ(text_of(*w), "00:00:03  ·  Hero joined\n\n00:00:02  ·  Boss defeated\n\n00:00:01  ·  Wave cleared");
    EXPECT_EQ(w->_count->text(), "3 of 3 events");

    w->_search->setText("  BOSS ");
    // Called directly, so the test does not have to wait for the search field or the poll to
    // trigger a render. The blanks around the word and its case do not matter.
    w->refresh(true);
    EXPECT_EQ(text_of(*w), "00:00:02  ·  Boss defeated");
    EXPECT_EQ(w->_count->text(), "1 of 3 events");
    // The stamp is searchable too.
    w->_search->setText("00:00:03");
    w->refresh(true);
    EXPECT_EQ(w->_count->text(), "1 of 3 events");

    w->_search->setText("dragon");
    w->refresh(true);
    // A search without a hit has a text of its own, different from that of an empty journal, and
    // the total still counts all 3 events.
    EXPECT_EQ(text_of(*w), "No matching entries.");
    EXPECT_EQ(w->_count->text(), "0 of 3 events");
}

TEST(JournalWindow, GoalListsRewardsAndEmptyTexts) {
    FakeSimPort port;
    sim::GoalEntry g;
    g.name = "Slayer";
    g.hint = "Defeat foes";
    g.have = 1234;
    g.target = 5000;
    g.reward.gold = 1500;
    port.goal_list = {g};
    auto w = window(port);

    // Changing the section renders at once; no refresh() is needed here. Index 1 holds the open
    // goals and index 2 the completed ones.
    w->_section->setCurrentIndex(1);
    // Progress shows plain digits, while the reward amount is grouped.
    EXPECT_EQ(text_of(*w), "Slayer\nDefeat foes\nProgress: 1234 / 5000\nReward: +1,500 Gold");
    EXPECT_EQ(w->_count->text(), "1 of 1 goals");

    w->_section->setCurrentIndex(2);
    EXPECT_EQ(text_of(*w), "No completed goals yet.");
    EXPECT_EQ(w->_count->text(), "0 of 0 goals");

    port.goal_list.clear();
    // Switching back reads the port again, so the cleared list shows.
    w->_section->setCurrentIndex(1);
    EXPECT_EQ(text_of(*w), "No open goals.");

    sim::AchievementEntry a;
    a.name = "First blood";
    a.hint = "Win a fight";
    // 250 gold and 3 Tamahagane. Both rewards go on one line, each with its own prefix.
    a.reward = {250, 3};
    port.completed = {a};
    w->_section->setCurrentIndex(2);
    EXPECT_EQ(text_of(*w), "First blood\nWin a fight\nCompleted\nReward: +250 Gold · Reward: +3 Tamahagane");
    // No reward record: no reward line.
    a.reward = {};
    // completed_line() is called directly, so the record needs no place in the port. With both
    // amounts at zero the whole reward line is left out, its line break included.
    EXPECT_EQ(JournalWindow::completed_line(a), "First blood\nWin a fight\nCompleted");
}

TEST(JournalWindow, RewardAmountsAreGroupedByLanguage) {
    EXPECT_EQ(JournalWindow::grouped(1500, "en"), "1,500");
    EXPECT_EQ(JournalWindow::grouped(1500, "de"), "1.500");
    EXPECT_EQ(JournalWindow::grouped(-1234567, "en"), "-1,234,567");
    EXPECT_EQ(JournalWindow::grouped(999, "de"), "999");
    // The smallest 64-bit value cannot be negated in the same type, so it needs its own care in
    // grouping.
    EXPECT_EQ(JournalWindow::grouped(INT64_MIN, "en"), "-9,223,372,036,854,775,808");
    ui_test::GermanCatalogue de({{"Reward: +%s %s", "Belohnung: +%s %s"}, {"Gold", "Gold"}});
    // The line brings its own leading break, so it can be appended to an entry as it is. The
    // amount of zero is left out, and the separator follows the active language.
    EXPECT_EQ(JournalWindow::reward_line({1500, 0}), "\nBelohnung: +1.500 Gold");
}

// The chronicle keeps its amounts as digit texts; the line groups them for
// the language, and leaves texts that only hold digits in part alone.
TEST(JournalWindow, ChronicleAmountsAreGroupedByLanguage) {
    struct Case {
        std::string text;
        sim::StateJson args;
        std::string en, de;
    };
    // An argument is grouped only if it is a number as a whole: "2000" becomes 2,000, while
    // "R2000" is a name and stays, and a lone "-" has no digits to group. 999 is too short for a
    // separator.
    const std::vector<Case> cases = {
        {"Reward: +%s %s", {"2000", "Gold"}, "Reward: +2,000 Gold", "Belohnung: +2.000 Gold"},
        {"Chapter reward: +%s Gold", {"1234567"}, "Chapter reward: +1,234,567 Gold",
         "Kapitelbelohnung: +1.234.567 Gold"},
        {"Chapter reward: +%s Gold", {"999"}, "Chapter reward: +999 Gold", "Kapitelbelohnung: +999 Gold"},
        {"%s joined the clan", {"R2000"}, "R2000 joined the clan", "R2000 trat dem Clan bei"},
        {"%s joined the clan", {"-"}, "- joined the clan", "- trat dem Clan bei"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JournalWindow::history_line(entry(0, c.text, 1, c.args)), "00:00:00  ·  " + c.en);
    ui_test::GermanCatalogue de({{"Reward: +%s %s", "Belohnung: +%s %s"},
                                 {"Gold", "Gold"},
                                 {"Chapter reward: +%s Gold", "Kapitelbelohnung: +%s Gold"},
                                 {"%s joined the clan", "%s trat dem Clan bei"}});
    // The same arguments again with the catalogue active: the separator changes from comma to
    // point, and the names stay as they were.
    for (const auto& c : cases)
        EXPECT_EQ(JournalWindow::history_line(entry(0, c.text, 1, c.args)), "00:00:00  ·  " + c.de);
}

TEST(JournalWindow, NewLinesKeepTheReadersPlace) {
    FakeSimPort port;
    for (int i = 0; i < 40; ++i) port.journal.push_back(entry(i, "Wave " + std::to_string(i) + " cleared"));
    auto w = window(port);
    // Made low enough for 40 entries to overflow, as the test needs a range to scroll in.
    w->resize(700, 460);
    w->show();
    settle();
    QScrollBar* bar = w->_entries->verticalScrollBar();
    // Leaves room for the positions used below, so the scroll bar does not cut them off at its
    // end.
    ASSERT_GT(bar->maximum(), 20);
    bar->setValue(10);
    // The text block at the top left corner stands for what the reader is looking at. It is
    // checked besides the scroll value, since the value alone does not show which line it points
    // to.
    const int first_visible = w->_entries->cursorForPosition(QPoint(4, 4)).blockNumber();

    // Two new events at the top move the lines read four layout lines down.
    port.journal.push_back(entry(50, "Boss defeated"));
    port.journal.push_back(entry(51, "Hero joined"));
    w->refresh();
    settle();
    // Each new event adds its own line and a blank one, so two events add four and 10 becomes 14.
    EXPECT_EQ(bar->value(), 14);
    EXPECT_EQ(w->_entries->cursorForPosition(QPoint(4, 4)).blockNumber(), first_visible + 4);

    // At the top the reader sees the new lines.
    bar->setValue(0);
    port.journal.push_back(entry(52, "Wave cleared"));
    w->refresh();
    settle();
    // A reader at the very top is not held in place, otherwise new events would pile up out of
    // sight above him.
    EXPECT_EQ(bar->value(), 0);

    // A new search goes back to the top.
    bar->setValue(8);
    w->_search->setText("wave");
    // The search still matches 41 entries, so the text stays long and the return to 0 comes from
    // the new search, not from a lack of lines.
    w->refresh(true);
    settle();
    EXPECT_EQ(bar->value(), 0);
}

TEST(JournalWindow, AnUnchangedPollTouchesNothing) {
    FakeSimPort port;
    for (int i = 0; i < 40; ++i) port.journal.push_back(entry(i, "Wave cleared"));
    auto w = window(port);
    w->resize(700, 460);
    w->show();
    settle();
    // A selection from position 3 to 20 is a sensitive witness: setting the text again would clear
    // it even if the text were the same.
    QTextCursor c = w->_entries->textCursor();
    c.setPosition(3);
    c.setPosition(20, QTextCursor::KeepAnchor);
    w->_entries->setTextCursor(c);
    // Set after the cursor, because placing the cursor may scroll the view to make it visible.
    w->_entries->verticalScrollBar()->setValue(7);
    const QString before = w->_entries->textCursor().selectedText();

    w->refresh();
    settle();
    // Nothing changed in the port, so refresh() must return without rendering: selection and
    // scroll position both survive.
    EXPECT_EQ(w->_entries->textCursor().selectedText(), before);
    EXPECT_EQ(w->_entries->verticalScrollBar()->value(), 7);

    // A change of language is a change of input: it renders again.
    const std::string snapshot = w->_snapshot;
    ui_test::GermanCatalogue de(std::map<std::string, std::string, std::less<>>{{"Wave cleared", "Welle geschafft"}});
    w->refresh();
    settle();
    // The journal is the same as before, so the language has to be part of the snapshot for this
    // to differ.
    EXPECT_NE(w->_snapshot, snapshot);
    EXPECT_NE(text_of(*w).find("Welle geschafft"), std::string::npos);
}

TEST(JournalWindow, OpenerRaisesTheOneWindow) {
    FakeSimPort port;
    JournalWindow* a = JournalWindow::oeffnen(nullptr, port);
    ASSERT_NE(a, nullptr);
    JournalWindow* b = JournalWindow::oeffnen(nullptr, port);
    // The second call finds the open window and hands it back instead of building another.
    EXPECT_EQ(a, b);
    EXPECT_EQ(AuxWindowLayout::find_open<JournalWindow>(), a);
    // The opener's window has no owner in this test, so it is deleted by hand while the port it
    // reads still exists.
    delete a;
}
