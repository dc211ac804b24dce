#include "actions.h"

namespace {
quint64 serial = 0;
// the action in which the clerk was last told of a server he cannot reach (0: none;
// the first action is 1)
quint64 toldIn = 0;
} // namespace

namespace ClerkAction {

quint64 current() { return serial; }
void begin() { ++serial; }

void toldUnreachable() { toldIn = serial + 1; }
bool unreachableTold() { return toldIn == serial + 1; }

} // namespace ClerkAction
