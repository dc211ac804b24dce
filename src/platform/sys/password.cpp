#include "password.h"

#include <sodium.h>
#include <stdexcept>

namespace {
void ensureInit()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("密码元件无法启动");
}
} // namespace

QString hashPassword(const QString &password)
{
    ensureInit();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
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

bool sameSecret(const QString &a, const QString &b)
{
    ensureInit();
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    unsigned char dx[crypto_generichash_BYTES], dy[crypto_generichash_BYTES];
    crypto_generichash(dx, sizeof dx, reinterpret_cast<const unsigned char *>(x.constData()), size_t(x.size()), nullptr, 0);
    crypto_generichash(dy, sizeof dy, reinterpret_cast<const unsigned char *>(y.constData()), size_t(y.size()), nullptr, 0);
    return sodium_memcmp(dx, dy, sizeof dx) == 0;
}
