/*
 * Formats in two passes, one to measure and one to write, and pads by counted code points.
 */
#include "tools/tool_text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace qv::tools {

std::string strf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (size > 0) {
        // One byte more for the terminator, which the result leaves out.
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        out.assign(buffer.data(), static_cast<std::size_t>(size));
    }
    va_end(again);
    return out;
}

std::string pad_right(std::string_view text, std::size_t width) {
    std::size_t chars = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++chars;  // not a continuation byte
    }
    // "ü" is two bytes but counts once.
    std::string out(text);
    if (chars < width) out.append(width - chars, ' ');
    return out;
}

}  // namespace qv::tools
