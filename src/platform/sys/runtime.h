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
// The same, once the event loop has finished what it is doing: a window or a data set
// that let a large part of the heap go asks for it, and however many ask before the
// loop comes round, the heap is trimmed once, after all of them have gone. Without an
// application object nothing is asked.
void ReturnFreedMemorySoon();
// How often the heap was given back, at once or soon.
int FreedMemoryReturns();

} // namespace Runtime
