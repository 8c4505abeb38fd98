/*
 * Draws random bytes through OpenSSL and overwrites secrets held in Qt's implicitly shared
 * containers before letting them go.
 */
#include "data/secure_random.h"

#include "core/errors.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <limits>
#include <stdexcept>

namespace toravel {

QByteArray secureRandomBytes(qsizetype count)
{
    // RAND_bytes takes its length as an int, so a larger count would be truncated by the cast
    // below.
    if (count < 0 || count > std::numeric_limits<int>::max())
        throw std::invalid_argument("secureRandomBytes: count out of range");
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), static_cast<int>(count)) != 1)
        throw StateError(QStringLiteral(
            "La source de hasard sécurisée de cet appareil ne répond pas : réessayez."));
    return bytes;
}

void wipe(QByteArray &bytes)
{
    // The test comes before data(), which would detach a shared array and cleanse only the fresh
    // copy.
    if (bytes.isDetached() && !bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

void wipe(QString &text)
{
    if (text.isDetached() && !text.isEmpty())
        OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace toravel
