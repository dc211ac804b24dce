#pragma once
// Passwords are kept only as salted slow hashes.

#include <QString>

// A self-describing hash string (algorithm, parameters, salt, digest).
QString hashPassword(const QString &password);
bool verifyPassword(const QString &hash, const QString &password);
// Whether a stored hash was made at another cost than hashPassword's: a login that
// has just verified it writes the hash again at today's cost.
bool passwordNeedsRehash(const QString &hash);

// Compares two secrets held in clear text in a time that does not depend on where
// they first differ (both are reduced to digests of one length first).
bool sameSecret(const QString &a, const QString &b);
