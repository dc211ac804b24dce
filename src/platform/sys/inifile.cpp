/*
 * Reads the file from the start on each call, tracking whether the last "[...]" header matches
 * `section` case-insensitively, and returns the trimmed text after the first '=' of the first
 * matching key; when the file cannot be opened or nothing matches, defaultValue is returned.
 */
#include "inifile.h"

#include <QFile>
#include <QTextStream>

QString IniValue(const QString &path, const QString &section, const QString &key, const QString &defaultValue)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return defaultValue;
    QTextStream in(&f);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A later header with the same name switches matching back on, so its keys are
            // searched too.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1).trimmed();
    }
    return defaultValue;
}
