// The item card, its display rules and the item tooltip over a scripted game.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "../../view/fake_sim_port.h"
#include "ui/items/item_card.h"
#include "ui/items/item_texts.h"
#include "ui/items/item_tip.h"
#include "ui/frame/texts.h"

using namespace qv;
using namespace qv::ui;

namespace {

// The name covers grades 0 to 2 and stays empty for others, so a card showing grade 5 or -1 has to
// find its own grade text. The value is 40 * (grad + 1): grade 0 gives 40, grade 2 gives 120,
// grade -1 gives 0.
sim::LootView piece(int64_t index, std::string uid, std::string art, int64_t grad, double bonus) {
    sim::LootView l;
    l.index = index;
    l.uid = std::move(uid);
    l.art = std::move(art);
    l.grad = grad;
    l.bonus = bonus;
    l.name = grad == 0 ? "Common" : grad == 1 ? "Rare" : grad == 2 ? "Epic" : "";
    l.wert = 40 * (grad + 1);
    return l;
}

// U+2212, the typographic minus, not the ASCII hyphen. An expected text typed with "-" would not
// match a signed percentage.
const QString MINUS = QString(QChar(0x2212));

}  // namespace

TEST(ItemTexts, NumberFormsAndKeys) {
    struct { double v; const char* want; } signed_cases[] = {
        {0.1, "+10"}, {0.125, "+12.5"}, {0.05, "+5"}, {0.0, "+0"}, {-0.03, "3"}, {-0.05, "5"}};
    for (const auto& c : signed_cases) {
        // The table holds bare digits for negative values and the sign is put in front here: -0.03
        // expects the minus followed by "3". Zero is not below zero, so it keeps the "+0" of the
        // table.
        const QString want = c.v < 0 ? MINUS + c.want : QString(c.want);
        EXPECT_EQ(ItemCard::_signed(c.v), want) << c.v;
    }
    // The unit is chosen before rounding: 999'999 is still under a million, so it stays in
    // thousands and reads "1000.0k". Negative numbers are not shortened at all and carry the plain
    // hyphen.
    struct { int64_t n; const char* want; } kurz_cases[] = {
        {999, "999"}, {1000, "1.0k"}, {1240, "1.2k"}, {2'500'000, "2.5M"}, {-1500, "-1500"}, {999'999, "1000.0k"}};
    for (const auto& c : kurz_cases) EXPECT_EQ(ItemCard::_kurz(c.n), c.want) << c.n;
    // A piece without a uid is addressed by "#" and its index; with a uid the index plays no part.
    // ItemTip::find resolves both forms.
    EXPECT_EQ(ItemCard::key(piece(0, "", "blade", 0, 0.1)), "#0");
    EXPECT_EQ(ItemCard::key(piece(4, "123", "blade", 0, 0.1)), "123");
    EXPECT_EQ(ItemCard::art_name("ki"), "Charm");
    EXPECT_EQ(ItemCard::art_name("guard"), "Guard");
    // Grades outside 0 to 3 take the colour of the nearest end instead of failing.
    EXPECT_EQ(items::grade_colour(5), items::grade_colour(3));
    EXPECT_EQ(items::grade_colour(-1), items::grade_colour(0));
}

TEST(ItemTexts, AffixSocketAndInscriptionLines) {
    sim::LootView p = piece(0, "1", "blade", 0, 0.1);
    EXPECT_EQ(items::PieceTexts::affixe(p), "Affixes · none\nSockets · none");
    // The second argument is the grade: at grade 0 the line says who may have an inscription, at
    // grade 3 it says that there is none yet.
    EXPECT_EQ(items::PieceTexts::inschrift("", 0, true), "Inscription · Ancient only");
    EXPECT_EQ(items::PieceTexts::inschrift("", 3, true), "Inscription · none");
    EXPECT_EQ(items::PieceTexts::gravur("", true), "Engraving · none");
    // The unknown affix yields no line and the others keep their order. 0.125 keeps its half
    // percent as "+12.5%".
    p.affixes = {{"keen", 0.1}, {"unknown", 0.5}, {"sturdy", 0.125}, {"swift", -0.05}};
    p.sockets = 2;
    p.gems = {"ruby"};
    EXPECT_EQ(items::PieceTexts::affixe(p), "Keen +10% damage\nSturdy +12.5% max HP\nSwift " + MINUS +
                                                "5% attack interval\nSockets 1/2 · Ruby");
}

// GoogleTest makes a new fixture for each test, so changes to the lists of sim never reach the
// next test.
class ItemCardTest : public ::testing::Test {
protected:
    view::testing::FakeSimPort sim;
    void SetUp() override {
        sim.gems = {{"ruby", sim::GemOffer{"damage_mult", 0.04, 10}}};
        // Engravings and inscriptions are keyed by id, and the card looks up stat and value there.
        // An id with no entry, such as old_mark below, has no effect to show.
        sim.engravings = sim::StateJson{{"gold_seal", {{"stat", "gold_mult"}, {"value", 0.05}, {"shards", 3}}}};
        sim.inscriptions = sim::StateJson{{"tiger", {{"stat", "crit_add"}, {"value", 0.02}, {"cap", 1}, {"shards", 2}}}};
    }
};

TEST_F(ItemCardTest, GradesSectionsAndStates) {
    ItemCard card(nullptr, &sim);
    // Grade 5 is shown as "Grade 3" and counts as high enough for an inscription, hence
    // "Inscription · none" rather than "Ancient only".
    sim::LootView p = piece(2, "7", "blade", 5, 0.2);
    p.sockets = 3;
    p.gems = {"ruby", "opal"};  // an unknown gem, and a socket beyond the gem list
    p.engraving = "old_mark";                   // not in the catalogue
    card.show_item(p, "Aki", true);
    const QString t = card.text();
    EXPECT_TRUE(t.contains("Grade 3")) << t.toStdString();
    EXPECT_TRUE(t.contains("•  Ruby · +4% damage"));
    EXPECT_EQ(t.count("Empty socket"), 2);  // the unknown gem and the third socket
    EXPECT_EQ(t.count("Ruby"), 1);
    // Without a catalogue entry the title is formed from the id itself: old_mark becomes "Old
    // Mark", with the gem's effect line having no counterpart.
    EXPECT_TRUE(t.contains("•  Old Mark"));
    EXPECT_TRUE(t.contains("Inscription · none"));
    EXPECT_TRUE(t.contains("Not carried"));
    EXPECT_FALSE(t.contains("Locked"));
    sim::LootView extra = p;
    extra.sockets = 1;
    extra.gems = {"ruby", "ruby", "ruby"};  // gems beyond the socket count stay hidden
    card.show_item(extra, "Aki", true);
    EXPECT_EQ(card.text().count("Ruby"), 1);
    card.show_item(p, "Aki", true);
    EXPECT_EQ(card._equip->text(), "Equip");
    EXPECT_EQ(card._equip->toolTip(), "Equip on Aki");

    // The lower end: grade -1 shows as "Grade 0". held carries the hero id and traeger the name to
    // display, and the card prints the latter.
    sim::LootView low = piece(0, "", "guard", -1, 0.05);
    low.held = "ren";
    low.traeger = "Ren";
    low.locked = true;
    card.show_item(low, "Aki", false);
    const QString u = card.text();
    EXPECT_TRUE(u.contains("Grade 0"));
    EXPECT_TRUE(u.contains("Inscription · Ancient only"));
    EXPECT_TRUE(u.contains("Carried by Ren"));
    EXPECT_TRUE(u.contains("Locked · protected from sale and synthesis"));
    EXPECT_EQ(card._equip->text(), "Unequip");
    EXPECT_TRUE(card._equip->isEnabled());  // worn by another hero, card hero unavailable
    EXPECT_EQ(card.current_index(), 0);

    // A stash piece goes through the same card but is another type, so this covers the second form
    // of show_item.
    sim::StashView s;
    s.index = 4;
    s.uid = "99";
    s.art = "ki";
    s.grad = 3;
    s.inscription = "tiger";
    card.show_item(s, "Aki", true);
    EXPECT_TRUE(card.text().contains("Not carried"));
    EXPECT_TRUE(card.text().contains("Tiger · +2% crit chance for the wearer"));
    card.clear("Blade", true);
    // -1 means that no piece is shown; 0 is a valid index, as the guard above proves.
    EXPECT_EQ(card.current_index(), -1);
    EXPECT_TRUE(card.text().contains("Blade slot is empty."));
    // The card itself is never shown, so isVisible() would be false for all its children.
    // isVisibleTo asks whether the button would appear once the card does.
    EXPECT_TRUE(card._choose->isVisibleTo(&card));
}

TEST_F(ItemCardTest, SamePieceBuildsOnceALanguageSwitchRebuilds) {
    ItemCard card(nullptr, &sim);
    const sim::LootView p = piece(0, "1", "blade", 1, 0.1);
    card.show_item(p, "Aki", true);
    // The label pointer is kept across later show_item calls, so a rebuild has to write into the
    // same title label and not replace it.
    QLabel* name = card.findChild<QLabel*>("ItemCardTitle");
    ASSERT_NE(name, nullptr);
    name->setText("marker");
    card.show_item(p, "Aki", true);
    EXPECT_EQ(name->text(), "marker");  // unchanged: nothing rebuilt
    // Only the hero's name differs, yet that is enough for a rebuild: the marker gives way to the
    // real title.
    card.show_item(p, "Ren", true);
    EXPECT_EQ(name->text(), "Rare Blade");
    name->setText("marker");
    // The language is shared by the whole process. It is put back at the end because other tests
    // compare English texts.
    const std::string before = Texts::language();
    Texts::switch_language(before == "de" ? "en" : "de");
    card.show_item(p, "Ren", true);
    EXPECT_NE(name->text(), "marker");
    Texts::switch_language(before);
}

TEST_F(ItemCardTest, TooltipFindBuildAndCompare) {
    // Each index equals the position in the list, which the "#1" lookup relies on. The second
    // piece has no uid and can be found only that way.
    sim.loot_list = {piece(0, "10", "blade", 1, 0.2), piece(1, "", "blade", 0, 0.1), piece(2, "12", "guard", 0, 0.1)};
    sim.loot_list[0].affixes = {{"keen", 0.05}};
    sim.loot_list[1].held = "aki";
    sim.stash_list = {view::testing::FakeSimPort::to_stash(piece(0, "30", "blade", 0, 0.1))};
    EXPECT_EQ(ItemTip::find(sim, "10").source(), "loot");
    EXPECT_EQ(ItemTip::find(sim, "30").source(), "stash");
    EXPECT_EQ(ItemTip::find(sim, "#1").loot->index, 1);
    EXPECT_TRUE(ItemTip::find(sim, "#3").empty());  // the inventory holds 3
    EXPECT_TRUE(ItemTip::find(sim, "#x").empty());
    EXPECT_TRUE(ItemTip::find(sim, "").empty());

    // 1.2 × 1.05 − 1 = 0.26 against a worn 0.1: +16% damage, good.
    const auto lines = ItemTip::compare_lines(sim, sim.loot_list[0], sim.loot_list[1]);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "+16% damage");
    EXPECT_TRUE(lines[0].good);
    // The same values without a holder: a comparison without differences gives one line saying so,
    // not an empty list.
    sim::LootView same = sim.loot_list[1];
    same.held.clear();
    const auto none = ItemTip::compare_lines(sim, same, sim.loot_list[1]);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].text, "No change");
    // A bonus of 0.0 adds no line of its own. A shorter attack interval is a gain, so the negative
    // value counts as good.
    sim::LootView swift = piece(5, "5", "ki", 0, 0.0);
    swift.affixes = {{"swift", -0.05}};
    const auto s = ItemTip::compare_lines(sim, swift, std::nullopt);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0].text.startsWith(MINUS)) << s[0].text.toStdString();
    EXPECT_TRUE(s[0].good);
    EXPECT_TRUE(ItemTip::compare_lines(sim, sim.loot_list[1], std::nullopt).empty());  // worn

    // build hands over a card without a parent, so the caller owns it. For a key that matches
    // nothing it returns null.
    std::unique_ptr<ItemCard> tip(ItemTip::build(sim, "10", "aki"));
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->text().contains("Requires Lv 1"));
    EXPECT_TRUE(tip->text().contains("Compared to Common Blade"));
    EXPECT_FALSE(tip->_equip->isVisibleTo(tip.get()));
    std::unique_ptr<ItemCard> worn(ItemTip::build(sim, "#1", "aki"));
    EXPECT_FALSE(worn->text().contains("Compared to"));
    // ren wears nothing, so the comparison is against an empty slot.
    std::unique_ptr<ItemCard> stash(ItemTip::build(sim, "30", "ren"));
    const QString st = stash->text();
    EXPECT_LT(st.indexOf("In stash · gives no bonus"), st.indexOf("Requires Lv 1"));
    EXPECT_LT(st.indexOf("Requires Lv 1"), st.indexOf("Compared to empty slot"));
    EXPECT_EQ(ItemTip::build(sim, "404", "aki"), nullptr);
}

TEST_F(ItemCardTest, SlotShowsTheCardPopupOrItsPlainText) {
    sim.loot_list = {piece(0, "10", "blade", 1, 0.2)};
    ItemTipSlot slot(nullptr, &sim);
    slot.setToolTip("plain");
    slot.resize(40, 40);
    slot.show();
    // The key is a dynamic property read when the event arrives, so it can change without
    // rebuilding the slot.
    slot.setProperty("tip_key", "10");
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), slot.mapToGlobal(QPoint(5, 5)));
    // sendEvent delivers at once, so the popup can be checked without waiting for the event loop.
    QApplication::sendEvent(&slot, &help);
    ASSERT_NE(ItemTip::popup(), nullptr);
    EXPECT_TRUE(ItemTip::popup()->findChild<ItemCard*>() != nullptr);
    // No piece has this key, so the card popup from before must disappear and the slot falls back
    // to its plain text.
    slot.setProperty("tip_key", "gone");
    QApplication::sendEvent(&slot, &help);
    EXPECT_EQ(ItemTip::popup(), nullptr);
}
