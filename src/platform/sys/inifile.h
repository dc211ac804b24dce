#pragma once
// Reads one value of an ini file. The file is read afresh at every call, so a value
// changed on disk is seen at once (the settings files are small and read rarely).

#include <QString>

QString IniValue(const QString &path, const QString &section, const QString &key, const QString &defaultValue = QString());
