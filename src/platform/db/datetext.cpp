/*
 * Turns date text into a QDate/QTime or QDateTime. parseStoredDate checks the fixed-width stored
 * forms by position and digit, and dateTimeFromText trims the text, tries that path first, then
 * tries each format in turn, returning an invalid QDateTime when none matches.
 */
#include "datetext.h"

namespace {

// `count` digits from `at`, or -1.
int digits(QStringView s, qsizetype at, int count)
{
    int v = 0;
    for (int k = 0; k < count; ++k) {
        const char16_t c = s[at + k].unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

} // namespace

bool parseStoredDate(QStringView s, QDate *date, QTime *time)
{
    const qsizetype n = s.size();
    // Length picks the form (10 date only, 19 with seconds, 23 with milliseconds) and keeps every
    // indexed read below in range.
    if (n != 10 && n != 19 && n != 23) return false;
    if (s[4] != u'-' || s[7] != u'-') return false;
    const int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0 || !QDate::isValid(y, mo, d)) return false;
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (n >= 19) {
        const char16_t sep = s[10].unicode();
        // 'T' is accepted only at length 19, so "2024-03-05T10:00:00.123" is rejected.
        if (!(sep == u' ' || (sep == u'T' && n == 19)) || s[13] != u':' || s[16] != u':') return false;
        h = digits(s, 11, 2);
        mi = digits(s, 14, 2);
        sec = digits(s, 17, 2);
        if (h < 0 || mi < 0 || sec < 0) return false;
        if (n == 23) {
            if (s[19] != u'.') return false;
            ms = digits(s, 20, 3);
            if (ms < 0) return false;
        }
        if (!QTime::isValid(h, mi, sec, ms)) return false;
    }
    *date = QDate(y, mo, d);
    *time = QTime(h, mi, sec, ms);
    return true;
}

QDateTime dateTimeFromText(QStringView text)
{
    const QStringView s = text.trimmed();
    QDate d;
    QTime t;
    if (parseStoredDate(s, &d, &t)) return QDateTime(d, t);
    const QString str = s.toString();
    // The first format giving a valid QDateTime wins.
    for (const char *fmt : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
                            "yyyy/MM/dd", "yyyy/M/d", "yyyy-M-d", "yyyy.M.d"}) {
        QDateTime dt = QDateTime::fromString(str, QLatin1String(fmt));
        if (dt.isValid()) return dt;
    }
    return QDateTime();
}
