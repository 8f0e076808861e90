/*
 * Turns loot, buy-back and journal records into the finished texts and button states that the
 * merchant and local sales show. No function keeps state; each works from its arguments and the
 * translation helpers. stock() filters pieces by sellable(), then by the search, and its rows use
 * the same bonus_text() as sale_preview(), so both show the same percentage. sales_rows() reads
 * sales back out of journal texts and so depends on their exact wording.
 */
#include "ui/market/merchant_rules.h"

#include <cmath>

#include "sim/canonical_json.h"
#include "sim/det_math.h"
#include "ui/frame/tr.h"
#include "ui/market/market_text.h"
#include "view/view_tr.h"

namespace qv::ui::merchant {

using market_text::filled;

std::string capitalised(const std::string& id) {
    std::string out = id;
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = char(out[0] - 'a' + 'A');
    return out;
}

QString kind_name(const std::string& art) {
    if (art == "ki") return tr("Charm");
    return tr(capitalised(art));
}

// The piece's grade and kind as they stand before the rest of a line.
services::PieceName piece_words(const sim::LootView& piece, services::PieceCase role = services::PieceCase::Subject) {
    return view::piece_name(piece.name, piece.art == "ki" ? std::string("Charm") : capitalised(piece.art), role);
}

QString bonus_text(const std::string& art, double bonus) {
    // Rounding comes before the conversion to an integer, so 0.125 gives 12.5 and then 13, where a
    // plain cast would give 12. NaN is shown as 0.
    const double percent = std::round(bonus * 100.0);  // halves away from zero
    const int64_t whole = std::isnan(percent) ? 0 : market_text::to_whole(percent, 0);
    const char* key = art == "blade"   ? "+%d%% damage"
                      : art == "guard" ? "+%d%% max health"
                      : art == "ki"    ? "+%d%% Ki charge"
                                       : "+%d%% bonus";
    return filled(key, {whole});
}

bool sellable(const sim::LootView& piece) { return piece.held.empty() && !piece.locked; }

Stock stock(const std::vector<sim::LootView>& loot, const QString& search) {
    Stock out;
    const QString query = search.trimmed().toLower();
    for (const sim::LootView& piece : loot) {
        if (!sellable(piece)) continue;
        // Counted before the search test, so the empty-list text can tell a search without hits
        // from an inventory with nothing to sell: with 3 sellable pieces and no hit, the player is
        // asked to clear the search.
        ++out.sellable;
        const QString grade = tr(piece.name);
        const QString kind = kind_name(piece.art);
        if (!query.isEmpty()) {
            // Stored words and their translations are both searched, so the kind id "ki" finds a
            // charm as well as the name on screen does.
            const QString hay = (QString::fromStdString(piece.name) + ' ' + grade + ' ' +
                                 QString::fromStdString(piece.art) + ' ' + kind)
                                    .toLower();
            if (!hay.contains(query)) continue;
        }
        StockRow row;
        const services::PieceName name = piece_words(piece);
        row.text = filled("%s %s · %s · %d gold",
                          {name.grade, name.base, bonus_text(piece.art, piece.bonus).toStdString(),
                           piece.wert}) +
                   QStringLiteral(" · ") + tr("Bound — not tradable");
        // The row carries the piece's own inventory index, because row numbers in a filtered list
        // no longer match inventory positions.
        row.index = piece.index;
        row.art = piece.art;
        out.rows.push_back(std::move(row));
    }
    if (out.rows.empty()) {
        out.preview = !query.isEmpty() && out.sellable > 0
                          ? tr("No matching sellable equipment. Clear the search to see other pieces.")
                          : tr("No unassigned, unlocked equipment to sell.");
    } else {
        out.preview = tr("Select a piece to review its sale value.");
    }
    return out;
}

QString sale_preview(const sim::LootView& piece) {
    const services::PieceName name = piece_words(piece, services::PieceCase::Object);
    return filled("Sell %s %s (%s) for %d gold. This piece will be removed.",
                  {name.grade, name.base,
                   bonus_text(piece.art, piece.bonus).toStdString(), piece.wert});
}

std::string snapshot(const std::vector<sim::LootView>& loot) {
    sim::StateJson j = sim::StateJson::array();
    for (const sim::LootView& piece : loot) j.push_back(piece);
    return sim::canonical_json(j);
}

BuyBackState buy_back_state(const sim::BuyBackView* chosen, int64_t pieces, int64_t capacity, int64_t gold) {
    BuyBackState s;
    const int64_t price = chosen ? chosen->price : 0;
    s.caption = filled("Buy back · %d gold", {price});
    // A full inventory takes precedence over missing gold in the tooltip. With price 50, gold 40
    // and 20 of 20 places taken, the player reads that the inventory is full; with 19 taken, that
    // 50 gold is needed. A null record has price 0 and leaves the button disabled.
    const bool full = pieces >= capacity;
    s.enabled = chosen != nullptr && !full && gold >= price;
    if (full) s.tooltip = tr("Inventory is full");
    else if (gold < price) s.tooltip = filled("Needs %d gold", {price});
    else s.tooltip = tr("Return this item to the inventory");
    return s;
}

namespace {

// Amounts count only as strings of ASCII digits: a JSON number, an empty string or a sign fails.
bool digits(const sim::StateJson& v) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

QString arg_text(const sim::StateJson& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

}  // namespace

QString playtime_text(double seconds) {
    int64_t total = 0;
    // Fractions are cut, not rounded, and a value the checked conversion refuses becomes
    // INT64_MAX. 3725.9 gives 3725, so h = 1, m = 62 % 60 = 2 and s = 5, shown as 01, 02 and 05.
    if (!std::isnan(seconds) && seconds > 0) total = sim::checked_trunc_i64(seconds).value_or(INT64_MAX);
    const int64_t h = total / 3600, m = total / 60 % 60, s = total % 60;
    // The catalogue's format has zero-padded fields, which the shared filler
    // does not know: each "%02d" takes the next value in turn.
    QString out = tr("Playtime %02d:%02d:%02d");
    const int64_t values[3] = {h, m, s};
    for (int64_t v : values) {
        const qsizetype at = out.indexOf(QStringLiteral("%02d"));
        if (at < 0) break;
        out.replace(at, 4, QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')));
    }
    return out;
}

std::vector<SalesRow> sales_rows(const std::vector<sim::ChronicleEntry>& journal) {
    std::vector<SalesRow> rows;
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
        const sim::ChronicleEntry& e = *it;
        if (!e.args.is_array()) continue;
        // Sales are recognised by the untranslated format text and the argument count, so changing
        // either where they are journalled would silently drop them from this list. The count test
        // also ensures that back() has an element, since || stops before digits() when neither
        // form matches.
        const bool one = e.text == "Sold %s %s for %s gold" && e.args.size() == 3;
        const bool many = e.text == "Sold %s equipment pieces for %s gold" && e.args.size() == 2;
        if ((!one && !many) || !digits(e.args.back())) continue;
        SalesRow row;
        if (one) {
            const services::PieceName name =
                view::piece_name(arg_text(e.args[0]).toStdString(), arg_text(e.args[1]).toStdString());
            row.item = market_text::server_text(QString::fromStdString(name.text()));
        } else {
            row.item = filled("%s equipment pieces", {market_text::server_text(e.args[0]).toStdString()});
        }
        if (e.n > 1) row.item += filled(" ×%d", {e.n});
        row.at = playtime_text(e.t);
        row.gold = arg_text(e.args.back());
        row.status = e.n > 1 ? filled("Sold ×%d", {e.n}) : tr("Sold");
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace qv::ui::merchant
