/*
 * Decides whether a player name may be used and returns an error code, empty when it may.
 * validate_name() composes the text and checks its length and characters, then looks for blocked
 * words in a folded form, where case, umlauts, separators and look-alike digits no longer make a
 * difference. The folded form serves only for comparing. The blocked words are loaded on first use
 * and kept until the program ends.
 */
#include "ui/market/player_name_rules.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include "view/assets.h"

namespace qv::ui::player_name {

namespace {

// Compared with folded names, so an entry needs lower case and no separators, umlauts or digits
// that digit_fold() replaces, or it never matches.
const char* const BUILT_IN[] = {"admin", "administrator", "moderator", "support", "orvel", "orvellin"};

}  // namespace

QString normalize_name(const QString& text) {
    static const QChar PLAIN[] = {u'a', u'o', u'u', u'A', u'O', u'U'};
    static const QChar COMPOSED[] = {u'ä', u'ö', u'ü', u'Ä', u'Ö', u'Ü'};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // U+0308 is the combining diaeresis: u followed by it becomes one ü. After a letter not in
        // PLAIN the mark stays, and the allowed pattern does not admit it.
        if (i + 1 < text.size() && text[i + 1] == QChar(0x0308)) {
            bool done = false;
            for (int k = 0; k < 6 && !done; ++k)
                if (c == PLAIN[k]) {
                    out += COMPOSED[k];
                    ++i;
                    done = true;
                }
            if (done) continue;
        }
        out += c;
    }
    return out;
}

QString identity_fold(const QString& text) {
    QString out;
    for (const QChar c : text.toLower()) {
        if (c == u'ä') out += u'a';
        else if (c == u'ö') out += u'o';
        else if (c == u'ü') out += u'u';
        else if (c == u'ß') out += QStringLiteral("ss");
        else if (c == u'_' || c == u'-' || c == u' ') continue;
        else out += c;
    }
    return out;
}

QString digit_fold(const QString& identity) {
    QString out = identity;
    for (QChar& c : out) {
        if (c == u'0') c = u'o';
        else if (c == u'1') c = u'i';
        else if (c == u'3') c = u'e';
        else if (c == u'4') c = u'a';
        else if (c == u'5') c = u's';
    }
    return out;
}

QString cut_to(const QString& text, int limit) {
    const QList<uint> points = text.toUcs4();
    // Counts code points, so a surrogate pair is one letter and is not cut in half.
    if (points.size() <= limit) return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), limit);
}

std::string validate_name(const QString& text) {
    const QString name = normalize_name(text);
    const qsizetype length = name.toUcs4().size();
    if (length < MIN_LENGTH || length > MAX_LENGTH) return "name_invalid";
    const QString identity = identity_fold(name);
    static const QRegularExpression DEFAULT_NAME(QStringLiteral("^ronin[0-9a-f]{6}$"));
    // Tested before digit_fold(), which would turn 1 into i. Separators are already gone, so
    // Ronin-12ab34 is compared as ronin12ab34 and blocked.
    if (DEFAULT_NAME.match(identity).hasMatch()) return "name_blocked";
    static const QRegularExpression ALLOWED(
        QStringLiteral("^[A-Za-zÄÖÜäöüß0-9][A-Za-zÄÖÜäöüß0-9_-]*[A-Za-zÄÖÜäöüß0-9]$"));
    if (!ALLOWED.match(name).hasMatch()) return "name_invalid";
    const QString folded = digit_fold(identity);
    // A part matches anywhere: x4dm1n folds to xadmin and is blocked if admin is listed. An empty
    // part would match every name.
    for (const QString& part : blocked_parts())
        if (!part.isEmpty() && folded.contains(part)) return "name_blocked";
    return "";
}

std::vector<QString> parse_blocked_parts(const std::string& json_text) {
    const nlohmann::json j = nlohmann::json::parse(json_text, nullptr, false);
    std::vector<QString> out;
    if (!j.is_object() || !j.contains("blocked_name_parts") || !j["blocked_name_parts"].is_array()) return out;
    for (const nlohmann::json& e : j["blocked_name_parts"])
        if (e.is_string() && !e.get_ref<const std::string&>().empty())
            out.push_back(QString::fromStdString(e.get<std::string>()).toLower());
    return out;
}

const std::vector<QString>& blocked_parts() {
    static const std::vector<QString> parts = [] {
        std::vector<QString> list;
        // The built-in list steps in only when the file yields no usable entry; a single valid
        // entry replaces it entirely.
        if (const auto text = view::Assets::read_text(DATA_FILE)) list = parse_blocked_parts(*text);
        if (list.empty())
            for (const char* p : BUILT_IN) list.push_back(QString::fromLatin1(p));
        return list;
    }();
    return parts;
}

}  // namespace qv::ui::player_name
