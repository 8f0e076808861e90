/*
 * Prints one line per check result and builds the lists that go into the labels. Failures add to
 * the context's counter, while skipped topics leave it alone.
 */
#include "tools/check_harness.h"

namespace qv::tools {

void _check(ToolContext& c, std::string_view label, bool passed) {
    c.out << "  [" << (passed ? "ok" : "FEHLER") << "] " << label << "\n";
    if (!passed) ++c.fails;
}

void skip_not_built(ToolContext& c, std::string_view topic, std::string_view missing) {
    c.out << "  [SKIP] " << topic << ": not built yet (" << missing << ")\n";
}

void skip_line(ToolContext& c, std::string_view text) { c.out << "  [SKIP] " << text << "\n"; }

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

// An empty list gives an empty text, so the result can be appended to a label unconditionally; the
// word "missing" with a and b gives " — missing: " and the joined names.
std::string offenders(std::string_view word, const std::vector<std::string>& items) {
    if (items.empty()) return {};
    return std::string(" — ") + std::string(word) + ": " + join(items);
}

}  // namespace qv::tools
