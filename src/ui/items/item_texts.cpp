/*
 * Turns raw item data into the translated strings, colours and keys that the item views show. The
 * functions build on one another: signed_percent feeds stat_line, title_case names kinds, gems,
 * engravings and inscriptions, and PieceTexts joins the results into blocks of lines, tooltip
 * taking in the whole affix block. No state is kept here between calls; a result depends on the
 * arguments, the constant tables in the header and the translation.
 */
#include "ui/items/item_texts.h"

#include <QStringList>

#include <cmath>

#include "ui/frame/palette.h"
#include "ui/frame/texts.h"
#include "ui/frame/tr.h"
#include "view/view_tr.h"

namespace qv::ui::items {

// A grade outside the range takes the nearer end, so -1 becomes 0 and 7 becomes 3. grade_colour
// needs this to stay inside its four-entry table.
int64_t clamped_grade(int64_t grade) { return grade < 0 ? 0 : grade > 3 ? 3 : grade; }

QColor grade_colour(int64_t grade) { return palette::qcolor(GRAD_FARBE[size_t(clamped_grade(grade))]); }

QString signed_percent(double value) {
    // The magnitude is rounded first and the sign put in front afterwards: 0.125 gives "+12.5",
    // and -0.2 gives "20.0", cut to "20" behind the minus sign.
    const double p = value * 100.0;
    // One decimal, rounded; a trailing ".0" dropped.
    QString digits = QString::number(std::fabs(p), 'f', 1);
    if (digits.endsWith(".0")) digits.chop(2);
    return (p >= 0 ? QStringLiteral("+") : QString(QChar(0x2212))) + digits;
}

QString kurz(int64_t n) {
    // QString::number is independent of the process locale.
    if (n >= 1'000'000) return QString::number(double(n) / 1e6, 'f', 1) + "M";
    // 1234 gives "1.2k". Both limits are compared with n itself, so -5000 falls through to the
    // plain integer.
    if (n >= 1000) return QString::number(double(n) / 1e3, 'f', 1) + "k";
    return QString::number(n);
}

QString title_case(const std::string& id) {
    // Skipping empty parts keeps w[0] valid for ids with leading or doubled underscores: "a__b"
    // becomes "A B" before translation.
    QStringList words = QString::fromStdString(id).split('_', Qt::SkipEmptyParts);
    for (QString& w : words) w[0] = w[0].toUpper();
    return qv::ui::tr(words.join(' ').toStdString());
}

std::string item_key(const std::string& uid, int64_t index) {
    if (!uid.empty()) return uid;
    std::string key = "#";
    key += std::to_string(index);
    return key;
}

QString kind_word(const std::string& kind) { return title_case(kind); }

std::string kind_plural(const std::string& kind) {
    if (kind == "blade") return std::string(view::tr_key("Blades"));
    if (kind == "guard") return std::string(view::tr_key("Guards"));
    if (kind == "ki") return "Ki";
    return kind_word(kind).toStdString();
}

QString stat_line(std::string_view format, double value) {
    return Texts::qtr_fill(format, {signed_percent(value).toStdString()});
}

std::string_view stat_format(std::string_view stat) {
    // The three tables share no key, so their order does not affect the result. An unknown stat
    // still shows its number, without a name.
    if (auto f = lookup(GEM_STATS, stat)) return *f;
    if (auto f = lookup(ENGRAVING_EFFECTS, stat)) return *f;
    if (auto f = lookup(INSCRIPTION_EFFECTS, stat)) return *f;
    return "%s%%";
}

std::optional<sim::LootView> worn_of(const std::vector<sim::LootView>& loot, const std::string& hero_id,
                                     const std::string& kind) {
    // Unworn pieces have an empty held field, so an empty hero id would otherwise match one of
    // them.
    if (hero_id.empty()) return std::nullopt;
    for (const sim::LootView& l : loot)
        if (l.held == hero_id && l.art == kind) return l;
    return std::nullopt;
}

QString PieceTexts::sockel(int64_t sockets, const std::vector<std::string>& gems) {
    if (sockets <= 0) return qv::ui::tr("Sockets · none");
    QString line = Texts::qtr_fill("Sockets %d/%d", {int64_t(gems.size()), sockets});
    if (!gems.empty()) {
        QStringList names;
        for (const std::string& g : gems) names << title_case(g);
        line += " · " + names.join(", ");
    }
    return line;
}

QString PieceTexts::gravur(const std::string& engraving, bool empty_form) {
    if (engraving.empty()) return empty_form ? qv::ui::tr("Engraving · none") : QString();
    return Texts::qtr_fill("Engraving · %s", {title_case(engraving).toStdString()});
}

QString PieceTexts::inschrift(const std::string& inscription, int64_t grade, bool empty_form) {
    if (!inscription.empty()) return Texts::qtr_fill("Inscription · %s", {title_case(inscription).toStdString()});
    if (!empty_form) return {};
    return qv::ui::tr(grade >= INSCRIPTION_MIN_GRADE ? "Inscription · none" : "Inscription · Ancient only");
}

QString PieceTexts::affixe(const std::vector<sim::Affix>& affixes, const std::string& engraving,
                           const std::string& inscription, int64_t grade, int64_t sockets,
                           const std::vector<std::string>& gems) {
    QStringList lines;
    for (const sim::Affix& a : affixes)
        if (const auto f = lookup(AFFIX_ZEILEN, a.id)) lines << stat_line(*f, a.value);
    // Affixes with an unknown id are dropped above, so this line also appears when a piece has
    // only such affixes.
    if (lines.isEmpty()) lines << qv::ui::tr("Affixes · none");
    if (!engraving.empty()) lines << gravur(engraving);
    // Called without empty_form, inschrift returns an empty string for a missing inscription, and
    // no blank line is added.
    if (const QString i = inschrift(inscription, grade); !i.isEmpty()) lines << i;
    lines << sockel(sockets, gems);
    return lines.join('\n');
}

QString PieceTexts::tooltip(const sim::LootView& p, bool with_recipients) {
    QStringList lines;
    const std::string grade = p.name.empty() ? Texts::tr_fill("Grade %d", {p.grad}) : Texts::tr_fill(p.name);
    lines << QString::fromStdString(grade) + " · " + kind_word(p.art);
    // The bonus is stored as a fraction: 0.25 is shown as "+25%".
    lines << Texts::qtr_fill("Bonus +%.0f%%", {p.bonus * 100.0});
    lines << (p.traeger.empty() ? qv::ui::tr("Not carried") : Texts::qtr_fill("Carried by %s", {p.traeger}));
    lines << Texts::qtr_fill("Sells for %s gold", {kurz(p.wert).toStdString()});
    lines << affixe(p);
    if (p.besser) lines << qv::ui::tr("Improves a matching equipment slot for at least one active fighter.");
    if (with_recipients && p.held.empty()) lines << qv::ui::tr("Hover an Equip button to see what changes for that hero.");
    return lines.join('\n');
}

}  // namespace qv::ui::items
