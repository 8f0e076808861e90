/*
 * Fills the tabs' trophy lines and older-reward boxes from the market's lists, and keeps the
 * waiting claims of each kind in claims_. A tab first has its label and box made here and lends
 * its callbacks through add_tab; the refresh methods then write into those widgets. A click on an
 * older button records a claim and then calls the market, and the season tab passes the answer on
 * to _finish_older_claim. A tab's own claims go through begin() and take() on the same map, so the
 * two sorts block each other within a kind. Qt parents own the widgets while the shelf keeps plain
 * pointers, so the widgets must outlive every refresh.
 */
#include "ui/market/reward_shelf.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/frame/tr.h"
#include "ui/market/market_port.h"
#include "ui/market/market_text.h"

namespace qv::ui {

namespace {

using Json = nlohmann::json;

// A season number as the server writes it ("11"); nullopt for anything else.
std::optional<int64_t> season_number(const std::string& id) {
    // Eighteen digits fit in int64_t, whose largest value has nineteen, so stoll below cannot
    // overflow. The empty text is refused here because stoll would throw on it.
    if (id.empty() || id.size() > 18) return std::nullopt;
    for (char c : id)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stoll(id);
}

}  // namespace

RewardShelf::RewardShelf(MarketPort& market, QObject* parent) : QObject(parent), market_(market) {}

QLabel* RewardShelf::_trophy_label(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->hide();
    // The key is the object name, not the reward kind; a second label of the same name would
    // replace the first one here and the first would no longer be refreshed.
    trophies_[name.toStdString()] = label;
    return label;
}

QWidget* RewardShelf::_older_box(const std::string& kind, QWidget* parent, const QString& name) {
    // Creates the entry on first use. Rewards of a kind without an entry get no buttons in
    // _refresh_older_rewards.
    Box& b = boxes_[kind];
    b.box = new QWidget(parent);
    b.box->setObjectName(name);
    b.column = new QVBoxLayout(b.box);
    b.column->setContentsMargins(0, 0, 0, 0);
    b.column->setSpacing(4);
    b.box->hide();
    return b.box;
}

void RewardShelf::add_tab(const std::string& kind, Tab tab) { tabs_[kind] = std::move(tab); }

QLabel* RewardShelf::trophy_line(const std::string& name) const {
    const auto it = trophies_.find(name);
    return it == trophies_.end() ? nullptr : it->second;
}

QWidget* RewardShelf::older_box(const std::string& kind) const {
    const auto it = boxes_.find(kind);
    return it == boxes_.end() ? nullptr : it->second.box;
}

std::vector<QWidget*> RewardShelf::older_buttons(const std::string& kind) const {
    const auto it = boxes_.find(kind);
    return it == boxes_.end() ? std::vector<QWidget*>{} : it->second.buttons;
}

// ---------------------------------------------------------------- trophies

void RewardShelf::_refresh_trophies() {
    int64_t seasons = 0, bosses = 0;
    const Json& items = market_.reward_items();
    // A list that is not an array counts as no trophies, so the lines are hidden rather than left
    // with old numbers.
    if (items.is_array())
        for (const Json& item : items) {
            if (!item.is_object()) continue;
            const auto key = item.find("itemKey");
            if (key == item.end() || !key->is_string()) continue;
            if (*key == "season_crest") ++seasons;
            else if (*key == "world_boss_victory_cosmetic") ++bosses;
        }
    // One crest of either sort is enough: 2 season crests and 0 boss crests show "×2" and "×0".
    // Offline the lines are hidden whatever the list holds.
    const bool show = market_.is_online() && seasons + bosses > 0;
    const QString text =
        market_text::filled("Your trophies: season crest ×%d · world boss crest ×%d", {seasons, bosses});
    for (auto& [name, label] : trophies_) {
        label->setText(text);
        label->setVisible(show);
    }
}

// ---------------------------------------------------------------- older rewards

void RewardShelf::_refresh_older_rewards() {
    // Each refresh rebuilds every box from nothing, so buttons of rewards no longer open
    // disappear. The pointer list is emptied before the widgets go, so older_buttons() does not
    // return dying ones.
    for (auto& [kind, b] : boxes_) {
        b.buttons.clear();
        // Later: the clicked button may be the one whose signal runs now.
        while (QLayoutItem* item = b.column->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // The widget stays a child of the box until the event loop deletes it. Hiding it
                // and clearing its name keeps it off the screen and lets a lookup by name find
                // only its successor.
                w->hide();
                w->setObjectName(QString());
                w->deleteLater();
            }
            // takeAt gives up ownership of the layout item, and deleting the item does not delete
            // its widget.
            delete item;
        }
        b.box->hide();
    }
    if (!market_.is_online()) return;
    const Json& open = market_.open_rewards();
    if (!open.is_array()) return;
    const bool busy = older_waiting();
    for (const Json& reward : open) {
        if (!reward.is_object()) continue;
        const auto kind_it = reward.find("kind");
        const auto id_it = reward.find("id");
        if (kind_it == reward.end() || !kind_it->is_string() || id_it == reward.end() || !id_it->is_string()) continue;
        // Every kind text other than "season" is treated as a world-boss reward.
        const std::string kind = *kind_it == "season" ? "season" : "world_boss";
        const std::string id = id_it->get<std::string>();
        if (id.empty()) continue;
        const auto box_it = boxes_.find(kind);
        if (box_it == boxes_.end()) continue;
        Box& b = box_it->second;
        // Skips instead of ending the loop, since later entries may belong to the other box, which
        // has its own limit.
        if (int(b.buttons.size()) >= MAX_OLDER_BUTTONS) continue;
        const auto tab = tabs_.find(kind);
        // Without a callback this is "", which matches no reward because empty ids were skipped
        // above.
        const std::string served = tab != tabs_.end() && tab->second.served_id ? tab->second.served_id() : "";
        QString caption;
        if (kind == "season") {
            const auto number = season_number(id);
            // The market takes a season as a number, so an id that is not one could not be claimed
            // and gets no button.
            if (!number || id == served) continue;
            caption = market_text::filled("Claim season %d", {*number});
        } else {
            if (id == served) continue;
            caption = market_text::filled("Claim world boss %s", {market_text::server_text(std::string_view(id)).toStdString()});
        }
        // The heading is made only once a reward has passed all checks, so a box without buttons
        // stays empty and hidden.
        if (b.buttons.empty()) {
            auto* heading = new QLabel(ui::tr("Older rewards"), b.box);
            heading->setObjectName("OlderHeading");
            b.column->addWidget(heading);
        }
        auto* button = new QPushButton(market_text::caption_text(caption), b.box);
        // Kind "world_boss" with id "wb-3" gives "Older_world_boss_wb_3".
        button->setObjectName(QStringLiteral("Older_%1_%2").arg(QString::fromStdString(kind),
                                                                QString::fromStdString(id).replace('-', '_')));
        // Disabled while any older claim or a claim of its own kind waits.
        button->setEnabled(!busy && !waiting(kind));
        // The lambda holds its own copies of kind and id, so a click claims the reward the button
        // was drawn for even if the open list has changed since.
        connect(button, &QPushButton::clicked, this, [this, kind, id] { _claim_older(kind, id); });
        b.column->addWidget(button);
        b.buttons.push_back(button);
        b.box->show();
    }
}

void RewardShelf::_claim_older(const std::string& kind, const std::string& id) {
    // One older claim may wait across all kinds, and none may start beside a tab's own claim of
    // the same kind.
    if (older_waiting() || waiting(kind)) return;
    std::optional<int64_t> number;
    if (kind == "season") {
        number = season_number(id);
        if (!number) return;
    }
    // Recorded before the market is called, because a refusal is answered during that call and
    // must find the claim. The tab is told next, so its own button can be disabled in time.
    claims_[kind] = Claim{id, true};
    const auto tab = tabs_.find(kind);
    if (tab != tabs_.end() && tab->second.claims_changed) tab->second.claims_changed();
    const bool queued = kind == "season" ? market_.claim_season(*number) : market_.claim_world_boss(id);
    // Refused: its "not_connected", sent during the call, finished the claim.
    if (queued) _refresh_older_rewards();
}

void RewardShelf::_finish_older_claim(const std::string& kind, int code, const std::string& error,
                                      const std::string& already) {
    // Erased before claims_changed runs, since the tab asks waiting() there to enable its button.
    // If take() has already removed the claim, this does nothing.
    claims_.erase(kind);
    const char* text = "Reward unavailable";
    // Success needs both code 201 and an empty error. The texts stay untranslated, as show_status
    // expects.
    if (code == 201 && error.empty()) text = "Claimed (bound, cosmetic)";
    else if (code == 409 && error == already) text = "Already claimed";
    else if (error == "not_connected") text = "Not connected";
    const auto tab = tabs_.find(kind);
    if (tab != tabs_.end()) {
        if (tab->second.claims_changed) tab->second.claims_changed();
        if (tab->second.show_status) tab->second.show_status(text);
    }
    market_.refresh_rewards();
    market_.request_open_rewards();
    _refresh_older_rewards();
}

// ---------------------------------------------------------------- waiting claims

bool RewardShelf::begin(const std::string& kind, Claim claim) {
    if (waiting(kind)) return false;
    claims_[kind] = std::move(claim);
    return true;
}

std::optional<RewardShelf::Claim> RewardShelf::take(const std::string& kind) {
    const auto it = claims_.find(kind);
    if (it == claims_.end()) return std::nullopt;
    Claim c = it->second;
    claims_.erase(it);
    return c;
}

bool RewardShelf::older_waiting() const {
    // Looks through all kinds, because an older claim of one kind also disables the older buttons
    // of the other.
    for (const auto& [kind, c] : claims_)
        if (c.older) return true;
    return false;
}

std::string RewardShelf::_older_claim() const {
    for (const auto& [kind, c] : claims_)
        if (c.older) return kind + ":" + c.id;
    return {};
}

}  // namespace qv::ui
