// Server texts and numbers on their way to the screen: what is dropped and
// cut, how numbers past the 64-bit range or NaN become whole numbers, and
// how tooltips, captions and fills keep a text literal.
#include <gtest/gtest.h>

#include <QTextDocument>

#include <cmath>
#include <limits>

#include "ui/market/market_text.h"

namespace market_test {
namespace {

namespace mt = qv::ui::market_text;
constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t MIN = std::numeric_limits<int64_t>::min();

// Each row passes a text and its limit through server_text and compares the exact result; a
// dropped character leaves no gap or space behind, so "a\nb\r\tc" becomes "abc".
TEST(MarketText, ServerTextDropsControlAndBidiMarksAndCutsWithAnEllipsis) {
    struct Row {
        const char* name;
        QString in;
        int limit;
        QString out;
    };
    // Sixty-four characters fill TEXT_LIMIT exactly and pass uncut. One more gives 63 characters
    // and the ellipsis, because the mark counts toward the limit; the detail row likewise turns
    // 250 into 199 and the mark.
    const QString sixty_four(64, QLatin1Char('a'));
    // In the last row each emoji is one code point but two UTF-16 units. With a limit of 2, one
    // emoji and the ellipsis remain; a cut counted in units would split a surrogate pair.
    const std::vector<Row> rows = {
        {"plain", "Kenji", mt::TEXT_LIMIT, "Kenji"},
        {"markup stays text", "<b>x</b>", mt::TEXT_LIMIT, "<b>x</b>"},
        {"line breaks and tabs", "a\nb\r\tc", mt::TEXT_LIMIT, "abc"},
        {"C1 and DEL", QString("a") + QChar(0x85) + QChar(0x7f) + "b", mt::TEXT_LIMIT, "ab"},
        {"bidi overrides and isolates", QString(QChar(0x202e)) + "ab" + QChar(0x2066) + QChar(0x200f) + "c",
         mt::TEXT_LIMIT, "abc"},
        {"line separator", QString("a") + QChar(0x2028) + "b", mt::TEXT_LIMIT, "ab"},
        {"exactly the limit", sixty_four, mt::TEXT_LIMIT, sixty_four},
        {"one past the limit", sixty_four + "b", mt::TEXT_LIMIT, QString(63, 'a') + QChar(0x2026)},
        {"detail limit", QString(250, 'd'), mt::DETAIL_LIMIT, QString(199, 'd') + QChar(0x2026)},
        {"counted in code points", QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), 2,
         QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0x2026)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mt::server_text(row.in, row.limit), row.out);
    }
    // Broken UTF-8 shows a replacement mark; JSON numbers in their form; other values nothing.
    EXPECT_EQ(mt::server_text(std::string_view("a\xff" "b")), QString("a") + QChar(0xfffd) + "b");
    EXPECT_EQ(mt::server_text(nlohmann::json(12)), "12");
    EXPECT_EQ(mt::server_text(nlohmann::json::object()), "");
    EXPECT_EQ(mt::server_text(nlohmann::json(nullptr)), "");
}

TEST(MarketText, ServerNumbersBecomeWholeWithoutUndefinedCasts) {
    struct Row {
        const char* name;
        nlohmann::json in;
        int64_t out;
    };
    // Casting NaN or a double outside the int64_t range is undefined in C++, so such values need
    // an answer before the cast. The fallback -5 is a result no clamped or truncated row expects,
    // so a row that ends in -5 shows the fallback was taken.
    const std::vector<Row> rows = {
        {"integer", 42, 42},
        {"negative", -7, -7},
        {"fraction truncates", 12.9, 12},
        {"negative fraction truncates", -12.9, -12},
        {"1e300 clamps", 1e300, MAX},
        {"-1e300 clamps", -1e300, MIN},
        {"infinity clamps", std::numeric_limits<double>::infinity(), MAX},
        {"NaN falls back", std::nan(""), -5},
        {"unsigned past the range", nlohmann::json(uint64_t(MAX) + 10u), MAX},
        {"text falls back", "12", -5},
        {"null falls back", nullptr, -5},
        {"bool falls back", true, -5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mt::to_whole(row.in, -5), row.out);
    }
    // Signed overflow is undefined too, so a sum past either end stays at that end.
    EXPECT_EQ(mt::saturating_add(MAX, 1), MAX);
    EXPECT_EQ(mt::saturating_add(MIN, -1), MIN);
    EXPECT_EQ(mt::saturating_add(40, 2), 42);
}

TEST(MarketText, TooltipsCaptionsAndFillsKeepTheTextLiteral) {
    const QString markup = "<img src=\"/x.png\"> & <b>bold</b>";
    QTextDocument doc;
    // The tooltip text is parsed as HTML and read back. Without escaping, the parser would take
    // the img and b tags as elements, and toPlainText would no longer return them.
    doc.setHtml(mt::tooltip_text(markup));
    EXPECT_EQ(doc.toPlainText(), markup) << "the tooltip reads as written";
    EXPECT_EQ(mt::tooltip_text(""), "");
    // Qt reads a single ampersand in a caption as the mark of a shortcut key; a doubled one shows
    // as one.
    EXPECT_EQ(mt::caption_text("Salt & Steel"), "Salt && Steel");
    // The filled text is not filled again, and "%d" takes 64 bits.
    EXPECT_EQ(mt::filled("Market request rejected: %s", {std::string("%s %1 <b>")}),
              "Market request rejected: %s %1 <b>");
    EXPECT_EQ(mt::filled("Gold\n%d", {MAX}), QString("Gold\n%1").arg(MAX));
}

}  // namespace
}  // namespace market_test
