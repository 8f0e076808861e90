// The canvas's kept text pictures: a number is put together from kept
// pictures of its characters, found through their own index; after those
// entries have been pushed out by newer texts it is drawn the same again.
// The last numbers put together are kept whole, so an unchanged number is
// not put together again.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>

#include "view/qt_canvas.h"

namespace qv::view {
namespace {

QImage drawn(const std::string& text, double size, double outline) {
    QImage out(160, 48, QImage::Format_ARGB32_Premultiplied);
    out.fill(0xff203040);
    QPainter p(&out);
    QtCanvas c(p);
    TextStyle st;
    st.size = size;
    st.outline = outline;
    st.color = Color{1.0, 0.8, 0.2, 1.0};
    c.text_cached({8, 32}, text, st);
    return out;
}

TEST(TextPictures, NumbersAreTheSameFromKeptCharactersAndAfterTheirEviction) {
    // A text of one character is kept whole, beside the numbers' characters.
    const QImage five = drawn("5", 18, 1.5);
    const struct {
        std::string text;
        double size, outline;
    } cases[] = {{"12,345", 18, 1.5}, {"-55", 13, 0.0}, {"3/9", 22.25, 2.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        const QImage first = drawn(k.text, k.size, k.outline);
        QtCanvas::forget_composed_texts();
        EXPECT_EQ(drawn(k.text, k.size, k.outline), first);  // from the kept characters
        // More texts than the cache holds push every older entry out.
        QImage scratch(64, 32, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&scratch);
        QtCanvas c(p);
        for (int i = 0; i < int(QtCanvas::TEXT_PICTURES_KEPT) + 100; ++i) c.text_cached({0, 20}, "t" + std::to_string(i), TextStyle{});
        p.end();
        EXPECT_LE(QtCanvas::cached_text_count(), QtCanvas::TEXT_PICTURES_KEPT);
        QtCanvas::forget_composed_texts();
        EXPECT_EQ(drawn(k.text, k.size, k.outline), first);
    }
    EXPECT_EQ(drawn("5", 18, 1.5), five);
}

TEST(TextPictures, AnUnchangedNumberIsCopiedAndAChangedOneMadeWithinTheBound) {
    QtCanvas::forget_composed_texts();
    const std::size_t made = QtCanvas::composed_texts_made();
    const QImage first = drawn("4,775", 18, 1.5);
    EXPECT_EQ(QtCanvas::composed_texts_made(), made + 1);
    EXPECT_EQ(drawn("4,775", 18, 1.5), first);
    EXPECT_EQ(QtCanvas::composed_texts_made(), made + 1);  // copied, not put together again
    // Another number, another size or another outline is a text of its own.
    const QImage other = drawn("4,776", 18, 1.5);
    EXPECT_NE(other, first);
    drawn("4,775", 18.5, 1.5);
    drawn("4,775", 18, 2.0);
    EXPECT_EQ(QtCanvas::composed_texts_made(), made + 4);
    // A counter running through many values keeps only the last ones.
    for (int i = 0; i < 300; ++i) drawn(std::to_string(10000 + i), 18, 1.5);
    EXPECT_LE(QtCanvas::composed_text_count(), QtCanvas::COMPOSED_TEXTS_KEPT);
    EXPECT_EQ(drawn("4,776", 18, 1.5), other);  // put together again: the same pixels
}

// A text drawn with room that holds it is drawn without a clip of its own:
// the same pixels as without room, and the painter's transform and opacity
// as they were; a narrower room still cuts it at its edges.
TEST(TextPictures, RoomThatHoldsATextLeavesItWholeANarrowOneCutsIt) {
    const auto draw = [](const std::string& text, double width, double alpha) {
        QImage out(240, 60, QImage::Format_ARGB32_Premultiplied);
        out.fill(0xff203040);
        QPainter p(&out);
        p.setOpacity(0.75);
        QtCanvas c(p);
        c.set_transform({{3, 2}, {1.5, 1.5}});
        TextStyle st;
        st.size = 14;
        st.outline = 2;
        st.width = width;
        st.color = Color{1.0, 0.8, 0.2, alpha};
        c.text_cached({8, 30}, text, st);
        EXPECT_EQ(p.opacity(), 0.75);
        EXPECT_EQ(p.worldTransform(), QTransform(1.5, 0, 0, 1.5, 3, 2));
        // What comes after the text is drawn under the canvas's transform.
        c.rect({100, 4, 10, 10}, Color{0.2, 0.9, 0.4, 1.0});
        return out;
    };
    const QImage bare = draw("", -1, 1.0);
    for (const std::string text : {"Wave 3/8", "12,345"}) {
        for (const double alpha : {1.0, 0.4}) {
            SCOPED_TRACE(text + " " + std::to_string(alpha));
            const QImage free = draw(text, -1, alpha);
            EXPECT_EQ(draw(text, 130, alpha), free);
            // Room for 20 units, widened by the outline: nothing of the text
            // beyond it, all of it within.
            const QImage cut = draw(text, 20, alpha);
            EXPECT_NE(cut, free);
            const double left = 3 + (8 - 2) * 1.5, right = 3 + (8 + 20 + 2) * 1.5;
            int differ = 0;
            for (int y = 0; y < 60; ++y) {
                for (int x = 0; x < 240; ++x) {
                    if (x < left - 1 || x > right + 1) differ += cut.pixel(x, y) != bare.pixel(x, y);
                    else if (x > left + 1 && x < right - 1) differ += cut.pixel(x, y) != free.pixel(x, y);
                }
            }
            EXPECT_EQ(differ, 0);
        }
    }
}

// Drawn without its clip only where the clip would cut nothing: against the
// painter's state saved and the clip set for every text (a painter with a
// view transform takes that way), over rooms around the texts' widths, at
// places and scales that round the clip's edges both ways.
TEST(TextPictures, ATextDrawnWithoutItsClipLeavesThePixelsOfTheClippedDraw) {
    const auto draw = [](const std::string& text, double x, double scale, double width, bool clipped) {
        QImage out(300, 60, QImage::Format_ARGB32_Premultiplied);
        out.fill(0xff203040);
        QPainter p(&out);
        if (clipped) {
            p.setViewport(p.viewport());
            p.setWindow(p.window());
        }
        QtCanvas c(p);
        c.set_transform({{0.25, 1}, {scale, scale}});
        TextStyle st;
        st.size = 10;
        st.outline = 2;
        st.width = width;
        st.color = Color{0.9, 0.85, 0.7, 1.0};
        c.text_cached({x, 20}, text, st);
        return out;
    };
    QImage scratch(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter sp(&scratch);
    QtCanvas measure(sp);
    int drawn = 0;
    for (const std::string text : {"K: 4,779", "D: 134", "Wave 3/8", "12,345", "Playtime 01:02:03"}) {
        const double w = measure.text_width(text, 10);
        for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
            for (int i = 0; i < 8; ++i) {
                const double x = 6 + i * 0.13;
                for (const double extra : {-2.0, -0.5, 0.0, 0.5, 1.0, 1.5, 3.0, 40.0}) {
                    SCOPED_TRACE(text + " at " + std::to_string(x) + " x" + std::to_string(scale) + " room +" +
                                 std::to_string(extra));
                    ASSERT_EQ(draw(text, x, scale, w + extra, false), draw(text, x, scale, w + extra, true));
                    ++drawn;
                }
            }
        }
    }
    EXPECT_EQ(drawn, 5 * 4 * 8 * 8);
}

}  // namespace
}  // namespace qv::view
