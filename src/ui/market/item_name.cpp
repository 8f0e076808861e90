/*
 * Turns an item key into words by cutting at underscores and at changes of letter kind, then looks
 * the joined name up as one translation.
 */
#include "ui/market/item_name.h"

#include <QStringList>

#include "ui/frame/tr.h"
#include "ui/market/market_text.h"

namespace qv::ui::market {

namespace {

enum class Kind { LOWER, UPPER, DIGIT, OTHER };

Kind kind_of(QChar c) {
    if (c.isDigit()) return Kind::DIGIT;
    if (c.isLower()) return Kind::LOWER;
    if (c.isUpper()) return Kind::UPPER;
    return Kind::OTHER;
}

bool letter(Kind k) { return k == Kind::LOWER || k == Kind::UPPER; }

QString capitalised(const QString& word) { return word.left(1).toUpper() + word.mid(1).toLower(); }

}  // namespace

QString item_name(const QString& raw) {
    const QString key = market_text::server_text(raw);
    // Bare ids leave here, before any splitting or translation.
    if (!key.contains(QLatin1Char('_'))) return key;
    QStringList words;
    for (const QString& part : key.split(QLatin1Char('_'), Qt::SkipEmptyParts)) {
        QString word;
        Kind before = Kind::OTHER;
        for (QChar c : part) {
            const Kind now = kind_of(c);
            // "ironBlade2_x" gives "Iron", "Blade", "2" and "X". Upper to lower is no break, or
            // "Blade" would lose its first letter; a run of capitals stays one word.
            const bool breaks = !word.isEmpty() && ((before == Kind::LOWER && now == Kind::UPPER) ||
                                                    (letter(before) && now == Kind::DIGIT) ||
                                                    (before == Kind::DIGIT && letter(now)));
            if (breaks) {
                words << capitalised(word);
                word.clear();
            }
            word += c;
            before = now;
        }
        if (!word.isEmpty()) words << capitalised(word);
    }
    return ui::tr(words.join(QLatin1Char(' ')).toStdString());
}

QString item_name(const nlohmann::json& key) {
    if (key.is_string()) return item_name(QString::fromStdString(key.get<std::string>()));
    if (key.is_null()) return {};
    // Other JSON goes by its text: the number 42 becomes "42", which has no underscore and is not
    // split.
    return item_name(QString::fromStdString(key.dump()));
}

}  // namespace qv::ui::market
