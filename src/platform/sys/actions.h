#pragma once
// The clerk's actions, counted: each key or mouse button pressed in one of the
// program's windows begins the next one. What follows from an action (its boxes, and
// the focus and the activation coming back to the windows as each box closes) belongs
// to it until the clerk acts again.

#include <QtGlobal>

namespace ClerkAction {

// The action under way (0 before the first).
quint64 current();
// A new action begins.
void begin();

} // namespace ClerkAction
