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

}  // namespace
}  // namespace qv::view
