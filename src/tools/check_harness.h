// The check harness of the self-check modes: every check prints one line
// "  [ok] <label>" or "  [FEHLER] <label>" to the run's output stream, and
// every failure raises the run's failure count. A step whose family of
// checks is not part of this build prints a skip line instead: no check, no
// count, and never a pass.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_dispatch.h"

namespace qv::tools {

// Prints the check line; a false flag raises context.fails. Never stops the run.
void _check(ToolContext& context, std::string_view label, bool passed);

// "  [SKIP] <topic>: not built yet (<missing>)": counts nothing.
void skip_not_built(ToolContext& context, std::string_view topic, std::string_view missing);

// A source scan's skip line in a packaged build ("  [SKIP] <text>").
void skip_line(ToolContext& context, std::string_view text);

// The items joined with the separator.
std::string join(const std::vector<std::string>& items, std::string_view separator = ", ");

// The offender part of a label: empty for no offenders, else
// " — <word>: " followed by the offenders joined with ", ".
std::string offenders(std::string_view word, const std::vector<std::string>& items);

}  // namespace qv::tools
