/*
 * Wraps libsodium's crypto_pwhash string API. hash produces an Argon2 string at the cost chosen by
 * cost(). verify checks a secret against such a string, or compares it exactly when the stored
 * value lacks the "$argon2" prefix. ensureSodium runs sodium_init once per process before either
 * of them touches libsodium.
 */
#include "services/session/PasswordHash.h"

#include "core/Error.h"

#include <sodium.h>

namespace qv {

namespace {
void ensureSodium()
{
    // Initialised once per process; a failed sodium_init is remembered, so every later call throws
    // as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Error(QStringLiteral("密码模块初始化失败"));
}
} // namespace

PasswordHash::Cost PasswordHash::cost()
{
#ifdef QV_TEST_SEAMS
    return qEnvironmentVariableIntValue(kMinimalCostVariable) == 1 ? Cost::Minimal : Cost::Interactive;
#else
    return Cost::Interactive; // a build for users never weakens new hashes
#endif
}

bool PasswordHash::hasTestSwitch()
{
#ifdef QV_TEST_SEAMS
    return true;
#else
    return false;
#endif
}

QString PasswordHash::hash(const QString& secret)
{
    ensureSodium();
    const QByteArray pw = secret.toUtf8();
    const bool minimal = cost() == Cost::Minimal;
    const unsigned long long ops = minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // crypto_pwhash_STRBYTES includes room for the terminating zero, and the string is ASCII,
    // hence fromLatin1.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), ops, mem) != 0)
        throw Error(QStringLiteral("密码加密失败：内存不足"));
    return QString::fromLatin1(out);
}

bool PasswordHash::isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool PasswordHash::verify(const QString& stored, const QString& secret)
{
    // Legacy clear text is compared exactly, case included, without libsodium.
    if (!isHash(stored))
        return stored == secret;
    ensureSodium();
    const QByteArray h = stored.toLatin1();
    const QByteArray pw = secret.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

} // namespace qv
