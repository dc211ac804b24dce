#pragma once
// Passwords are kept only as salted slow hashes.

#include <QString>

// A self-describing hash string (algorithm, parameters, salt, digest).
QString hashPassword(const QString &password);
bool verifyPassword(const QString &hash, const QString &password);
