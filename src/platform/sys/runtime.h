#pragma once
// What the program settles with the C library it runs on.

#include <QString>

namespace Runtime {

// Names the machine's own time zone in TZ when TZ is unset (from the /etc/localtime
// link, else /etc/timezone). Without it the C library looks at /etc/localtime again
// on every local-time conversion, and the PostgreSQL driver converts every date it
// reads that way; with it nothing changes but the cost. Returns the zone set, empty
// when TZ was set already or no zone name was found. Call it first thing in main().
QString SettleTimeZone();

// Gives the pages the heap has freed back to the system (a large report closed
// leaves them resident otherwise).
void ReturnFreedMemory();

} // namespace Runtime
