// The market window over a scripted game and market, with the window
// context set for the rig's life; a probe into the window's controls.
#pragma once

#include <QCoreApplication>
#include <QEvent>

#include "fake_market.h"
#include "ui/frame/aux_window_layout.h"
#include "ui/frame/window_context.h"
#include "ui/market/market_listings_view.h"
#include "ui/market/clan_boss_view.h"
#include "ui/market/leaderboard_view.h"
#include "ui/market/market_window.h"
#include "ui/market/reward_shelf.h"
#include "ui/market/season_view.h"
#include "ui/market/world_boss_view.h"
#include "ui/market/trade_history_view.h"
#include "../../view/fake_sim_port.h"

namespace qv::ui {
// Built in place as MarketWindowProbe{w}. It owns nothing and reads the window's members at each
// call, so it is valid only as long as the window lives.
struct MarketWindowProbe {
    MarketWindow* w;
    QLabel* status() const { return w->status_; }
    QPushButton* action() const { return w->action_; }
    market::ElidedLabel* gold() const { return w->gold_; }
    QWidget* banner() const { return w->banner_; }
    QPushButton* tab(size_t i) const { return w->tab_buttons_[i]; }
    QListWidget* stock() const { return w->stock_; }
    QLabel* preview() const { return w->preview_; }
    QLineEdit* search() const { return w->search_; }
    QComboBox* buyback_choice() const { return w->buyback_choice_; }
    QPushButton* buyback() const { return w->buyback_; }
    QLabel* sales_text() const { return w->sales_text_; }
    QTableWidget* sales_table() const { return w->sales_table_; }
    QPushButton* open_inventory() const { return w->open_inventory_; }
    QWidget* merchant() const { return w->merchant_; }
    QWidget* local_sales() const { return w->local_sales_; }
    TradeHistoryView* trade_history() const { return w->trade_history_; }
    LeaderboardView* leaderboard() const { return w->leaderboard_; }
    WorldBossView* world_boss() const { return w->world_boss_; }
    ClanBossView* clan_boss() const { return w->clan_boss_; }
    SeasonView* season() const { return w->season_; }
    RewardShelf* rewards() const { return w->rewards_; }
    MarketListingsView* listings() const { return w->listings_; }
    // The view the tab shows (the listings view for its four tabs).
    QWidget* view_of(const QString& tab) const {
        // The names must match exactly. Any other text, a misspelt tab included, ends at the
        // listings view instead of failing.
        if (tab == "Sell gear") return w->merchant_;
        if (tab == "Local sales") return w->local_sales_;
        if (tab == "Trade history") return w->trade_history_;
        if (tab == "Leaderboard") return w->leaderboard_;
        if (tab == "World boss") return w->world_boss_;
        if (tab == "Season") return w->season_;
        if (tab == "Clan boss") return w->clan_boss_;
        return w->listings_;
    }
    std::vector<QWidget*> views() const {
        // The listings view stands here once although several tabs share it, so each entry is a
        // distinct member of the window.
        return {w->merchant_,    w->local_sales_, w->trade_history_, w->leaderboard_,
                w->world_boss_,  w->season_,      w->clan_boss_,     w->listings_};
    }
};
}  // namespace qv::ui

namespace market_test {

using qv::view::testing::FakeSimPort;

// The uid stays unset, as Rig::add() gives it; the grade goes into the piece's name.
inline qv::sim::LootView piece(std::string art, std::string grade, double bonus, int64_t value,
                               std::string held = "", bool locked = false) {
    qv::sim::LootView l;
    l.art = std::move(art);
    l.name = std::move(grade);
    l.bonus = bonus;
    l.wert = value;
    l.held = std::move(held);
    l.locked = locked;
    return l;
}

// The window is not opened on construction: a test fills the sim and the market first and then
// calls open(). No window pointer is kept, so the destructor looks up whatever is still open.
struct Rig {
    FakeSimPort sim;
    FakeMarket market;
    // Must stay below sim and market. Its initialiser calls context(), which takes their
    // addresses, and members are destroyed in reverse order, so the scope ends before the objects
    // it points to.
    qv::ui::WindowContextScope scope{context()};

    qv::ui::WindowContext context() {
        qv::ui::WindowContext c;
        c.sim = &sim;
        c.market = &market;
        return c;
    }
    void add(qv::sim::LootView l) {
        // Any uid set by the caller is overwritten. The count starts at u0 for each rig, so a test
        // can name its pieces by the order of adding.
        l.uid = QStringLiteral("u%1").arg(uid_++).toStdString();  // (gcc 12 misreads "u" + to_string)
        sim.loot_list.push_back(std::move(l));
        // The list was changed directly, so the sim's index has to be rebuilt after each piece.
        sim.reindex_loot();
    }
    qv::ui::MarketWindow* open() { return qv::ui::MarketWindow::oeffnen(); }
    // This body runs before the members are destroyed, so the windows are deleted while the
    // market, the sim and the context still exist. The loop goes on until no market window is
    // found.
    ~Rig() {
        while (auto* w = qv::ui::AuxWindowLayout::find_open<qv::ui::MarketWindow>()) delete w;
        // Deletions put off with deleteLater() normally wait for an event loop. A null receiver
        // runs them for all objects now, so none is left over for the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    int uid_ = 0;
};

}  // namespace market_test
