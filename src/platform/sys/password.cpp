#include "password.h"

#include <sodium.h>
#include <stdexcept>

namespace {
void ensureInit()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("密码元件无法启动");
}
// The cost of a new hash: argon2id at OWASP's least (19 MiB, two passes, one lane).
// Each guess still costs an attacker that memory and time; the login's own check
// stays a small part of a second. A stored hash carries its own cost and is checked
// with it, whatever these say.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = size_t(19) * 1024 * 1024;
} // namespace

QString hashPassword(const QString &password)
{
    ensureInit();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), kOpsLimit, kMemLimit) != 0)
        throw std::runtime_error("计算密码杂凑时内存不足");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password)
{
    ensureInit();
    const QByteArray h = hash.toLatin1();
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), pw.size()) == 0;
}

bool passwordNeedsRehash(const QString &hash)
{
    ensureInit();
    const QByteArray h = hash.toLatin1();
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES) return false;
    // 1: an argon2id hash of another cost; -1: no argon2id hash at all (left as it is)
    return crypto_pwhash_str_needs_rehash(h.constData(), kOpsLimit, kMemLimit) == 1;
}

bool sameSecret(const QString &a, const QString &b)
{
    ensureInit();
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    unsigned char dx[crypto_generichash_BYTES], dy[crypto_generichash_BYTES];
    crypto_generichash(dx, sizeof dx, reinterpret_cast<const unsigned char *>(x.constData()), size_t(x.size()), nullptr, 0);
    crypto_generichash(dy, sizeof dy, reinterpret_cast<const unsigned char *>(y.constData()), size_t(y.size()), nullptr, 0);
    return sodium_memcmp(dx, dy, sizeof dx) == 0;
}
