// Printed lines of the tool modes: printf-style formatting into a string and
// padding by characters (not bytes), so tables line up with UTF-8 names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::tools {

// printf into a string; a format error gives an empty string.
std::string strf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text followed by spaces up to `width` characters (UTF-8 code points);
// longer texts stay whole.
std::string pad_right(std::string_view text, std::size_t width);

}  // namespace qv::tools
