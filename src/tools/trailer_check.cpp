/*
 * Checks ratio and evenness separately, so each can fail alone; heights below 1 divide as 1, which
 * keeps the ratio finite.
 */
#include "tools/trailer_check.h"

#include <algorithm>

#include "tools/check_harness.h"
#include "tools/tool_text.h"

namespace qv::tools {

void _check_trailer_format(ToolContext& c, int w, int h) {
    const double ratio = static_cast<double>(w) / std::max(1, h);
    _check(c, strf("Trailer: breiter Streifen wie das Spiel (%.2f:1)", ratio), ratio >= 3.0);
    _check(c, strf("Trailer: gerade Kantenlängen (%d×%d)", w, h), w % 2 == 0 && h % 2 == 0);
}

}  // namespace qv::tools
