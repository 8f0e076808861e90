/*
 * Turns a material vault view into rows and finished, translated texts, without keeping any state.
 * catalog() builds one row per material, visible() filters and sorts a copy of those rows, and
 * details() describes one row together with the full catalog. A material's index is its position
 * in view.materials and also its band, so slots, rows and the harmony band are compared through
 * that number. details() relies on the slot text format that catalog() writes.
 */
#include "ui/items/vault_rules.h"

#include <QCollator>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "ui/items/item_texts.h"

namespace qv::ui::vault {

namespace {

// `beyond` stands in for an index on either side of the list, so callers need no range check of
// their own.
QString material_name(const std::vector<std::string>& materials, int64_t index, const QString& beyond) {
    if (index < 0 || index >= int64_t(materials.size())) return beyond;
    return qv::ui::tr(materials[size_t(index)]);
}

// Natural order, blind to capitals: runs of digits compare by their value,
// the text between them by the collator (the toolkit's numeric collation
// is not there under every locale backend, so the digits are split here).
int natural_compare(const QString& a, const QString& b) {
    QCollator words;
    words.setCaseSensitivity(Qt::CaseInsensitive);
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // A run is the longest stretch of only digits or only other characters. It holds at least
        // one character, so each pass moves forward on both sides.
        const bool da = a[i].isDigit(), db = b[j].isDigit();
        qsizetype ie = i, je = j;
        while (ie < a.size() && a[ie].isDigit() == da) ++ie;
        while (je < b.size() && b[je].isDigit() == db) ++je;
        const QString ra = a.mid(i, ie - i), rb = b.mid(j, je - j);
        int c = 0;
        if (da && db) {
            // By value: fewer digits (leading zeros aside) is the smaller number.
            const QString na = ra.size() > 1 ? QString(ra).remove(QRegularExpression("^0+(?=.)")) : ra;
            // The lookahead leaves the last digit in place: "007" becomes "7" and "000" becomes
            // "0", not an empty string.
            const QString nb = rb.size() > 1 ? QString(rb).remove(QRegularExpression("^0+(?=.)")) : rb;
            // With equal lengths, comparing digit by digit gives the numeric order, and no number
            // is parsed, so long runs cannot overflow. "9" comes before "12" because it is
            // shorter; "007" and "7" count as equal.
            c = na.size() != nb.size() ? (na.size() < nb.size() ? -1 : 1) : na.compare(nb);
        } else {
            c = words.compare(ra, rb);
        }
        if (c != 0) return c;
        i = ie;
        j = je;
    }
    // All shared runs were equal, so the text with something left over comes last: "Iron" against
    // "Iron2" gives 0 - 1 = -1.
    return (a.size() - i > 0) - (b.size() - j > 0);
}

}  // namespace

bool category_holds_materials(const std::string& category) { return category == "All" || category == "Forged"; }

QString slot_name(const std::string& slot_id) { return items::title_case(slot_id); }

QString tier_label(const sim::MaterialVaultSlot& slot, const std::vector<std::string>& materials) {
    const QString label = QString::fromStdString(slot.label);
    if (slot.material_index < 0 || slot.material_index >= int64_t(materials.size())) return label;
    const QString name = QString::fromStdString(materials[size_t(slot.material_index)]);
    // Only a leading material name can be exchanged for its translation; the rest of the label is
    // kept. With material "Iron", the label "Iron +2" becomes the translated name followed by "
    // +2", and a label that starts otherwise stays as it is.
    if (!label.startsWith(name)) return label;
    return qv::ui::tr(name.toStdString()) + label.mid(name.size());
}

std::vector<Material> catalog(const sim::MaterialVaultView& view) {
    std::vector<Material> out;
    for (size_t i = 0; i < view.materials.size(); ++i) {
        Material m;
        m.index = int64_t(i);
        m.name = view.materials[i];
        m.harmony = m.index == view.harmony_band;
        for (const sim::MaterialVaultSlot& s : view.slots) {
            // Counts the slots at this band or a higher one. With slots at 2, 2 and 4, material 2
            // gets 3, while materials 3 and 4 get 1 each.
            if (s.material_index >= m.index) ++m.reached;
            // details() cuts this text at the first " (" to get the slot name back, so both places
            // must change together.
            if (s.material_index == m.index) m.slots << slot_name(s.id) + " (" + tier_label(s, view.materials) + ")";
        }
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<Material> visible(const std::vector<Material>& all, const std::string& category, const QString& query,
                              int sort) {
    std::vector<Material> out;
    if (!category_holds_materials(category)) return out;
    const QString q = query.trimmed().toLower();
    for (const Material& m : all) {
        const QString name = QString::fromStdString(m.name);
        // Both the stored and the translated name are searched, so a player can type either one. A
        // blank query keeps all materials.
        if (q.isEmpty() || name.toLower().contains(q) || qv::ui::tr(m.name).toLower().contains(q)) out.push_back(m);
    }
    const auto by_name = [](const Material& a, const Material& b) {
        return natural_compare(qv::ui::tr(a.name), qv::ui::tr(b.name)) < 0;
    };
    // Sort 1 puts the most reached material first and settles ties by name, sort 2 goes by
    // translated name alone, and any other value keeps the catalog order.
    if (sort == 1)
        std::stable_sort(out.begin(), out.end(), [&](const Material& a, const Material& b) {
            if (a.reached != b.reached) return a.reached > b.reached;
            return by_name(a, b);
        });
    else if (sort == 2)
        std::stable_sort(out.begin(), out.end(), by_name);
    return out;
}

int64_t per_band_percent(double per_band) { return int64_t(std::llround(per_band * 100.0)); }

QString harmony_name(const sim::MaterialVaultView& view, const QString& beyond) {
    return material_name(view.materials, view.harmony_band, beyond);
}

QString details(const sim::MaterialVaultView& view, const std::vector<Material>& all, const Material* selected) {
    if (selected == nullptr) return qv::ui::tr("MATERIAL DETAILS") + "\n" + qv::ui::tr("No material selected.");
    const int64_t percent = per_band_percent(view.per_band);
    const int64_t band = view.harmony_band;
    QStringList lines;
    lines << Texts::qtr_fill("MATERIAL DETAILS · %s", {selected->name});
    lines << Texts::qtr_fill("Your slots at %s: %s",
                             {selected->name, (selected->slots.isEmpty() ? qv::ui::tr("none") : selected->slots.join(", "))
                                                  .toStdString()});
    lines << Texts::qtr_fill("Your weakest slot sets Harmony: +%d%% damage and health per band.", {percent});
    lines << Texts::qtr_fill("Current band: %s (band %d) · +%d%% damage and health",
                             {harmony_name(view).toStdString(), band, band * percent});
    // The size is cast before subtracting, so an empty list gives -1 and not a huge unsigned
    // number. In the other branch band + 1 is below the size of the list, so a next material
    // exists to name.
    if (band >= int64_t(view.materials.size()) - 1) {
        lines << qv::ui::tr("Harmony is at its highest band.");
    } else {
        QStringList weakest;
        // The weakest slots are those standing exactly at the harmony band. Their tier is cut off,
        // so "Blade (Iron +2)" is listed as "Blade".
        for (const Material& m : all)
            if (m.index == band)
                for (const QString& s : m.slots) weakest << s.left(s.indexOf(" ("));
        lines << Texts::qtr_fill("Raise it: upgrade %s to %s.",
                                 {weakest.join(", ").toStdString(), view.materials[size_t(band + 1)]});
    }
    lines << qv::ui::tr("Selling materials is not available.");
    return lines.join("\n");
}

QString status_line(const sim::MaterialVaultView& view, int64_t gold) {
    // The product is rounded once, at the end: band 4 at 0.05 per band shows 20.
    const int64_t harmony = int64_t(std::llround(double(view.harmony_band) * view.per_band * 100.0));
    return Texts::qtr_fill("%s gold · Harmony: %s · +%d%%",
                           {items::kurz(gold).toStdString(), harmony_name(view).toStdString(), harmony});
}

QString state_text(const sim::MaterialVaultView& view, const std::string& category, const QString& query,
                   bool nothing_shown) {
    // The category is tested first, since visible() returns nothing for such a category whatever
    // the query, and blaming the query would mislead the player.
    if (!category_holds_materials(category)) return Texts::qtr_fill("No %s materials in this version.", {category});
    if (nothing_shown) {
        // The query is trimmed as in visible(), so the message quotes what was really searched
        // for, though in the player's own capitals.
        const QString quoted = QStringLiteral("\"") + query.trimmed() + QStringLiteral("\"");
        return Texts::qtr_fill("No materials match %s.", {quoted.toStdString()});
    }
    return Texts::qtr_fill("Equipment materials · Harmony band: %s", {harmony_name(view, QString()).toStdString()});
}

}  // namespace qv::ui::vault
