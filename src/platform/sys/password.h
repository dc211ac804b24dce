#pragma once
// Passwords are kept only as salted slow hashes.

#include <QString>

// A self-describing hash string (algorithm, parameters, salt, digest).
QString hashPassword(const QString &password);
bool verifyPassword(const QString &hash, const QString &password);

// Compares two secrets held in clear text in a time that does not depend on where
// they first differ (both are reduced to digests of one length first).
bool sameSecret(const QString &a, const QString &b);
