/*
 * Turns six hex digits into a colour, falling back to white with the requested alpha once the
 * length or a digit is wrong.
 */
#include "view/geom.h"

namespace qv::view {

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Color Color::hex(std::string_view text, double a) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return white(a);
    double ch[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = hex_digit(text[2 * i]);
        const int lo = hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return white(a);
        // Two digits make one byte: "80" gives 8 * 16 + 0 = 128, stored as about 0.502.
        ch[i] = (hi * 16 + lo) / 255.0;
    }
    return {ch[0], ch[1], ch[2], a};
}

}  // namespace qv::view
