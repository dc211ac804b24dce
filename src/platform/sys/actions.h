#pragma once
// The clerk's actions, counted: each key or mouse button pressed in one of the
// program's windows (a message box only answers what his last action brought up), and
// each menu item or key shortcut he chooses, begins the next one. What follows from an
// action (its boxes, and the focus and the activation coming back to the windows as
// each box closes) belongs to it until the clerk acts again.

#include <QtGlobal>

namespace ClerkAction {

// The action under way (0 before the first).
quint64 current();
// A new action begins.
void begin();

// The clerk has been told, during the action under way, that the server cannot be
// reached: what fails so afterwards in the same action says nothing more.
void toldUnreachable();
bool unreachableTold();

} // namespace ClerkAction
