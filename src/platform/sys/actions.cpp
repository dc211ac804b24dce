#include "actions.h"

namespace {
quint64 serial = 0;
} // namespace

namespace ClerkAction {

quint64 current() { return serial; }
void begin() { ++serial; }

} // namespace ClerkAction
