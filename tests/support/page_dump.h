#pragma once
// Prepared pages written out item by item, one line each, with every property a
// reader or a printer sees: for pinning what a report's pages hold (or any table of
// texts), so a change made to lay them out faster cannot change them unnoticed.

#include <QString>
#include <QStringList>

class PreparedPages;

namespace testing_support {

// "page N WxH margins l,t,r,b items K", then one line per item.
QStringList dumpPages(const PreparedPages &pages);
// Compares lines (a dump of pages, a table of texts) with the pinned lines in `path`,
// line by line (gtest failures name the first line that differs).
// QX_WRITE_PINNED_PAGES=1 writes the file anew from the lines first: only after a
// change of content that was meant.
void expectPinned(const QStringList &lines, const QString &path);

} // namespace testing_support
