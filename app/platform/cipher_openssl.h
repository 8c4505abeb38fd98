#pragma once

#include "platform/cipher.h"

namespace toravel {

// AES-256-GCM through OpenSSL's EVP interface, random bytes from its CSPRNG.
class OpenSslCipher final : public Cipher {
public:
    QByteArray seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plain,
        QByteArrayView associatedData) const override;
    QByteArray open(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed,
        QByteArrayView associatedData) const override;
    QByteArray randomBytes(qsizetype count) const override;
};

} // namespace toravel
