#pragma once
// Dates read from text. SQLite keeps every date as "yyyy-MM-dd HH:mm:ss" (the form
// every write uses); reading a set of books parses thousands of them, so that form
// (and its date-only, 'T' and milliseconds variants) is read by hand, field by
// field, with no time-zone lookup. Any other text goes through the forms users type.

#include <QDateTime>
#include <QStringView>

// The canonical forms only: "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss",
// "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz". False (and nothing set) for
// any other text and for a date or time that does not exist.
bool parseStoredDate(QStringView text, QDate *date, QTime *time);

// A date in any form the system accepts (the canonical ones above, then
// "yyyy/MM/dd", "yyyy/M/d", "yyyy-M-d", "yyyy.M.d"); an invalid QDateTime when the
// text is none of them. Leading and trailing blanks do not count.
QDateTime dateTimeFromText(QStringView text);
