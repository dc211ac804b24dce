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
// leaves them resident otherwise). It costs up to a good part of a second on a large
// heap, so the program asks for it when the clerk will not wait on it (below).
void ReturnFreedMemory();
// The same, a moment later: a window or a data set that let a large part of the heap
// go asks for it, and however many ask, the heap is trimmed once, when the event loop
// comes round that long after the last of them - not while the clerk waits for the
// window to go or for the next one to open. Without an application object nothing is
// asked.
constexpr int kFreedMemoryReturnDelayMs = 1000;
void ReturnFreedMemorySoon();
// How often the heap was given back, at once or soon.
int FreedMemoryReturns();
// Whether a return asked for soon, or a look whether one is worth it (below), has not
// been made yet.
bool FreedMemoryReturnPending();

// A figure of the process's status the kernel keeps ("VmRSS:", "RssAnon:"), in kB; 0
// where the kernel tells none.
qint64 StatusKb(const char *key);
// What the heap holds resident beyond what is in use, in kB (0 where it cannot tell).
qint64 ResidentFreeKb();
// A window that closes asks this: as long after the last such ask as above, when the
// heap holds at least this much resident beyond what is in use - what a large piece
// of work in the window let go, a conversion of a thousand lines, say - it is given
// back; otherwise nothing is done.
constexpr qint64 kResidentFreeWorthReturningKb = 16 * 1024;
void ReturnFreedMemoryIfMuchSoon();

} // namespace Runtime
