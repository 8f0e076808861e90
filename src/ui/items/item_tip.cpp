/*
 * Builds the card shown when a piece is hovered and manages the single popup window that holds it.
 * A tooltip event reaches the slot or the list, which turns its key or row into a card through
 * ItemTip::build and hands that to show_popup. build looks the piece up and, given a hero,
 * compares its summed stats with those of the piece worn in the same place. The popup and its
 * owner are held in two shared weak pointers, and an event filter on the owner calls hide_popup
 * when the mouse leaves. Pieces and catalogues are read from the port afresh for each card.
 */
#include "ui/items/item_tip.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/frame/menu_style.h"
#include "ui/frame/palette.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/frame/window_context.h"
#include "ui/items/item_card.h"
#include "ui/items/item_texts.h"
#include "view/sim_port.h"
#include "view/view_tr.h"

namespace qv::ui {

using namespace items;

namespace {

// Maps affix ids to the stat names used by GEM_STATS, so that affixes and gems add up under one
// key and find their line format.
constexpr std::pair<const char*, const char*> AFFIX_STAT[] = {
    {"keen", "damage_mult"}, {"sturdy", "hp_mult"}, {"swift", "interval_mult"}, {"focused", "ki_mult"}};
// The main stat of a kind, which its grade bonus raises. For a kind not listed here, stat_sums
// leaves the bonus out.
constexpr std::pair<const char*, const char*> ART_STAT[] = {
    {"blade", "damage_mult"}, {"guard", "hp_mult"}, {"ki", "ki_mult"}};

template <size_t N>
const char* stat_of(const std::pair<const char*, const char*> (&table)[N], const std::string& key) {
    // key is a std::string, so this compares text and not pointers. Null tells the caller to skip
    // the entry.
    for (const auto& [k, v] : table)
        if (key == k) return v;
    return nullptr;
}

// Adds the catalogue entry's value to its stat, when the catalogue knows the id.
void add_entry(ItemTip::StatSums& sums, const sim::StateJson& catalogue, const std::string& id) {
    if (id.empty() || !catalogue.is_object() || !catalogue.contains(id)) return;
    const sim::StateJson& e = catalogue[id];
    if (!e.is_object() || !e.contains("stat") || !e["stat"].is_string() || !e.contains("value") ||
        !e["value"].is_number())
        return;
    // A stat not yet in the map starts at 0, so two gems of 0.05 on the same stat give 0.10.
    sums[e["stat"].get<std::string>()] += e["value"].get<double>();
}

// Covers the stats of both sides: one found only in previous counts as 0 now, so losing 0.12 gives
// a line of minus 12%.
std::vector<ItemTip::Line> lines_between(const ItemTip::StatSums& current, const ItemTip::StatSums& previous) {
    std::vector<std::string> stats;
    for (const auto& [k, v] : current) stats.push_back(k);
    for (const auto& [k, v] : previous)
        if (!current.count(k)) stats.push_back(k);
    std::sort(stats.begin(), stats.end());
    std::vector<ItemTip::Line> out;
    for (const std::string& stat : stats) {
        const auto c = current.find(stat);
        const auto p = previous.find(stat);
        const double delta = (c == current.end() ? 0.0 : c->second) - (p == previous.end() ? 0.0 : p->second);
        // 0.0005 is 0.05 percentage points, the least that one decimal can show; smaller
        // differences, including floating-point residue, would read as zero.
        if (std::fabs(delta) < 0.0005) continue;
        // A shorter attack interval is an improvement, so for this stat a negative delta is the
        // gain.
        const bool good = stat == "interval_mult" ? delta < 0 : delta > 0;
        out.push_back({stat_line(stat_format(stat), delta), good});
    }
    if (out.empty()) out.push_back({qv::ui::tr("No change"), true});
    return out;
}

// The QPointer clears itself when Qt deletes the window, so a popup destroyed elsewhere leaves no
// dangling pointer.
QPointer<QWidget>& popup_window() {
    static QPointer<QWidget> w;
    return w;
}

QPointer<QWidget>& popup_owner() {
    static QPointer<QWidget> w;
    return w;
}

// Hides the tooltip window when its owner is left, pressed or goes away.
class PopupWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            // The filter stays installed on earlier owners, so only events of the current owner
            // may close the popup.
            if (watched == popup_owner().data()) ItemTip::hide_popup();
            break;
        default:
            break;
        }
        // False lets the owner still receive the event; a press that hides the tooltip also clicks
        // the button.
        return false;
    }
};

}  // namespace

ItemTip::Found ItemTip::find(const view::SimPort& sim, const std::string& key) {
    Found f;
    if (key.empty()) return f;
    const std::vector<sim::LootView> loot = sim.loot();
    for (const sim::LootView& l : loot)
        if (l.uid == key) return f.loot = l, f;
    for (const sim::StashView& s : sim.stash())
        if (s.uid == key) return f.stash = s, f;
    // Reached only when no uid matched. "#4" picks the fifth inventory piece; a lone "#", text
    // that is no number or an index past the end leaves the result empty.
    if (key.size() > 1 && key[0] == '#') {
        bool ok = false;
        const qlonglong n = QString::fromStdString(key.substr(1)).toLongLong(&ok);
        if (ok && n >= 0 && n < qlonglong(loot.size())) f.loot = loot[size_t(n)];
    }
    return f;
}

ItemTip::StatSums ItemTip::stat_sums(const view::SimPort& sim, const std::vector<sim::Affix>& affixes,
                                     const std::vector<std::string>& gems, const std::string& art, double bonus,
                                     const std::string& engraving, const std::string& inscription) {
    StatSums sums;
    for (const sim::Affix& a : affixes)
        if (const char* stat = stat_of(AFFIX_STAT, a.id)) sums[stat] += a.value;
    // Fetched once, ahead of the loop, and not once for each gem.
    const sim::StateJson gem_catalog = sim.gem_catalog();
    for (const std::string& g : gems) add_entry(sums, gem_catalog, g);
    if (const char* main = stat_of(ART_STAT, art)) {
        // The grade bonus and the affix and gem additions compound.
        const double s = sums.count(main) ? sums[main] : 0.0;
        // With a bonus of 0.2 and additions of 0.1 this gives 1.2 × 1.1 - 1 = 0.32, not 0.3.
        // Affixes and gems must therefore be summed before this step.
        sums[main] = (1.0 + bonus) * (1.0 + s) - 1.0;
    }
    // Engraving and inscription come after the compounding, so their values are added plainly and
    // the grade bonus does not multiply them.
    add_entry(sums, sim.engraving_catalog(), engraving);
    add_entry(sums, sim.inscription_catalog(), inscription);
    return sums;
}

namespace {
ItemTip::StatSums sums_of(const view::SimPort& sim, const std::optional<sim::LootView>& p) {
    // An empty slot has no sums, so the new piece's full values appear as the change.
    if (!p) return {};
    return ItemTip::stat_sums(sim, p->affixes, p->gems, p->art, p->bonus, p->engraving, p->inscription);
}
}  // namespace

std::vector<ItemTip::Line> ItemTip::compare_lines(const view::SimPort& sim, const sim::LootView& item,
                                                  const std::optional<sim::LootView>& worn) {
    if (!item.held.empty()) return {};
    return lines_between(sums_of(sim, item), sums_of(sim, worn));
}

std::vector<ItemTip::Line> ItemTip::compare_lines(const view::SimPort& sim, const sim::StashView& item,
                                                  const std::optional<sim::LootView>& worn) {
    return lines_between(
        stat_sums(sim, item.affixes, item.gems, item.art, item.bonus, item.engraving, item.inscription),
        sums_of(sim, worn));
}

// The card is created without a parent, so the caller owns it until show_popup or another parent
// takes it.
ItemCard* ItemTip::build(view::SimPort& sim, const std::string& key, const std::string& hero_id) {
    const Found f = find(sim, key);
    if (f.empty()) return nullptr;
    auto* card = new ItemCard(nullptr, &sim);
    if (f.loot) card->show_item(*f.loot, QString(), false);
    else card->show_item(*f.stash, QString(), false);
    card->as_tooltip();
    if (f.stash) card->add_line(qv::ui::tr("In stash · gives no bonus"), palette::qcolor(DIM));
    card->add_line(Texts::qtr_fill("Requires Lv %d", {int64_t(1)}), palette::qcolor(DIM), true);
    const std::string art = f.loot ? f.loot->art : f.stash->art;
    // Without a hero there is nothing to compare with, and for a carried piece compare_lines
    // returns no lines, which would leave the heading standing alone.
    if (hero_id.empty() || (f.loot && !f.loot->held.empty())) return card;
    const std::optional<sim::LootView> worn = worn_of(sim.loot(), hero_id, art);
    const QString heading =
        worn ? Texts::qtr_fill("Compared to %s",
                               {view::piece_name(worn->name, ItemCard::art_name(worn->art).toStdString()).text()})
             : qv::ui::tr("Compared to empty slot");
    card->add_line(heading, palette::qcolor(palette::GOLD));
    const std::vector<Line> lines = f.loot ? compare_lines(sim, *f.loot, worn) : compare_lines(sim, *f.stash, worn);
    for (const Line& l : lines) card->add_line(l.text, palette::qcolor(l.good ? GAIN : LOSS));
    return card;
}

void ItemTip::show_popup(ItemCard* card, const QPoint& global_pos, QWidget* owner) {
    // Closing the previous popup first keeps at most one open and resets the shared pointers
    // before they are set below.
    hide_popup();
    auto* w = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    w->setObjectName("ItemTipPopup");
    w->setAttribute(Qt::WA_DeleteOnClose);
    // The popup must not take the focus: a WindowDeactivate reaching the owner would close it
    // again at once.
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(24, 22, 20, 245));
    w->setPalette(pal);
    w->setStyleSheet("QWidget#ItemTipPopup { border: 1px solid #f5b62b; }");
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(10, 8, 10, 8);
    card->setParent(w);
    lay->addWidget(card);
    // The size has to be settled here, because the placement below uses width() and height().
    w->adjustSize();
    QPoint at = global_pos + QPoint(16, 18);
    if (const QScreen* screen = QGuiApplication::screenAt(global_pos)) {
        const QRect area = screen->availableGeometry();
        // Past the right edge the popup flips to the left of the pointer: with a right edge of
        // 1919, a width of 320 and the pointer at 1700, 2036 is too far, so x becomes 1372.
        if (at.x() + w->width() > area.right()) at.setX(std::max(area.left(), global_pos.x() - w->width() - 8));
        if (at.y() + w->height() > area.bottom()) at.setY(std::max(area.top(), area.bottom() - w->height()));
    }
    w->move(at);
    popup_window() = w;
    popup_owner() = owner;
    if (owner) {
        static PopupWatch* watch = new PopupWatch(qApp);
        // One watcher serves all owners; removing it first keeps a single registration when the
        // same owner is hovered again.
        owner->removeEventFilter(watch);
        owner->installEventFilter(watch);
        // With w as the context object, the connection ends when this popup is deleted.
        QObject::connect(owner, &QObject::destroyed, w, [] { ItemTip::hide_popup(); });
    }
    w->show();
}

void ItemTip::hide_popup() {
    if (QWidget* w = popup_window().data()) {
        w->hide();
        // Deletion waits for the event loop, since this can run inside an event handler or while
        // the owner is being destroyed. The card goes with its parent window.
        w->deleteLater();
    }
    popup_window() = nullptr;
    popup_owner() = nullptr;
}

QWidget* ItemTip::popup() { return popup_window().data(); }

// ---- Slot

ItemTipSlot::ItemTipSlot(QWidget* parent, view::SimPort* sim) : QPushButton(parent), sim_(sim) {}

// The context is consulted on each call, so a control without its own port follows a change of the
// context's port.
view::SimPort* ItemTipSlot::port() const { return sim_ ? sim_ : WindowContext::get().sim; }

bool ItemTipSlot::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::string key = property("tip_key").toString().toStdString();
        view::SimPort* sim = port();
        ItemCard* card = key.empty() || !sim ? nullptr
                                             : ItemTip::build(*sim, key, property("tip_hero").toString().toStdString());
        if (card) {
            QToolTip::hideText();
            ItemTip::show_popup(card, help->globalPos(), this);
            return true;
        }
        // No card could be built: any open popup is closed, and the base class then handles the
        // event with the plain tooltip.
        ItemTip::hide_popup();
    }
    return QPushButton::event(event);
}

// ---- List

ItemTipList::ItemTipList(QWidget* parent, view::SimPort* sim) : QListWidget(parent), sim_(sim) {}

view::SimPort* ItemTipList::port() const { return sim_ ? sim_ : WindowContext::get().sim; }

ItemCard* ItemTipList::row_tooltip(int row) {
    view::SimPort* sim = port();
    if (!sim || row < 0 || row >= count()) return nullptr;
    const int64_t index = item(row)->data(Qt::UserRole).toLongLong();
    // With an empty uid, item_key yields the "#" form, so index 4 becomes "#4" and is resolved by
    // inventory position. Rows must be refilled when that order changes.
    return ItemTip::build(*sim, items::item_key(std::string(), index), property("tip_hero").toString().toStdString());
}

bool ItemTipList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex at = indexAt(help->pos());
        if (ItemCard* card = at.isValid() ? row_tooltip(at.row()) : nullptr) {
            QToolTip::hideText();
            // The viewport is the owner because it, and not the list, receives the mouse events
            // over the rows.
            ItemTip::show_popup(card, help->globalPos(), viewport());
            return true;
        }
        ItemTip::hide_popup();
    }
    return QListWidget::viewportEvent(event);
}

}  // namespace qv::ui
