/*
 * Holds the one process-wide context; a scope saves it before putting its own in place and
 * restores it at its end, so nested scopes unwind in reverse.
 */
#include "ui/frame/window_context.h"

#include <utility>

namespace qv::ui {

namespace {

WindowContext& current() {
    static WindowContext context;
    return context;
}

}  // namespace

const WindowContext& WindowContext::get() { return current(); }

void WindowContext::set(WindowContext context) { current() = std::move(context); }

WindowContextScope::WindowContextScope(WindowContext context) : before_(current()) { current() = std::move(context); }

WindowContextScope::~WindowContextScope() { current() = std::move(before_); }

}  // namespace qv::ui
