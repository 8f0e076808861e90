// The local merchant's and the local sales' rules, without widgets: which
// inventory pieces may be sold here, the texts of a stock row and of the
// sale preview, the buy-back entries and button state, and the rows of
// retained sales read from the journal. MarketWindow (market_merchant.cpp)
// puts them on screen.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/loot_records.h"
#include "sim/records.h"

namespace qv::ui::merchant {

// "Charm" for "ki", else the id with a capital first letter; translated.
QString kind_name(const std::string& art);
// The kind id with a capital first letter, untranslated ("ki" -> "Ki").
std::string capitalised(const std::string& id);
// "+%d%% damage" and its kin: the bonus in whole percent, halves away from zero.
QString bonus_text(const std::string& art, double bonus);

// Worn by nobody and not locked.
bool sellable(const sim::LootView& piece);

struct StockRow {
    QString text;
    int64_t index = -1;  // inventory index
    std::string art;     // the icon's id
};
struct Stock {
    std::vector<StockRow> rows;
    int64_t sellable = 0;  // before the search
    QString preview;       // the sale preview's text for this list
};
// The rows for a search (trimmed and lower-cased here), in inventory order.
Stock stock(const std::vector<sim::LootView>& loot, const QString& search);

// "Sell %s %s (%s) for %d gold. This piece will be removed."
QString sale_preview(const sim::LootView& piece);
// The inventory view as one text; equal texts mean an unchanged view.
std::string snapshot(const std::vector<sim::LootView>& loot);

struct BuyBackState {
    bool enabled = false;
    QString caption;
    QString tooltip;
};
// The buy-back button for the chosen record (null: none found).
BuyBackState buy_back_state(const sim::BuyBackView* chosen, int64_t pieces, int64_t capacity, int64_t gold);

struct SalesRow {
    QString item;
    QString at;
    QString gold;
    QString status;
};
// Kept sales, newest first.
std::vector<SalesRow> sales_rows(const std::vector<sim::ChronicleEntry>& journal);
// "Playtime %02d:%02d:%02d" of seconds (0 when negative or not a number).
QString playtime_text(double seconds);

}  // namespace qv::ui::merchant
