#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QByteArrayView>

namespace toravel {

// Deciphering failed: wrong key, damaged or tampered payload, or a payload too short to hold
// a nonce and a tag. Callers tell this apart from every other failure (a lost key).
class CipherAuthenticationError : public FormatError {
public:
    CipherAuthenticationError();
};

// Authenticated encryption: AES-256-GCM with 12-byte nonces and 16-byte tags.
class Cipher {
public:
    static constexpr qsizetype keySize = 32;
    static constexpr qsizetype nonceSize = 12;
    static constexpr qsizetype tagSize = 16;

    virtual ~Cipher() = default;

    // Ciphertext followed by the tag. Throws std::invalid_argument on a key or nonce of the
    // wrong size.
    virtual QByteArray seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plain,
        QByteArrayView associatedData) const = 0;

    // The clear text of ciphertext followed by tag; CipherAuthenticationError when the tag
    // does not match.
    virtual QByteArray open(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed,
        QByteArrayView associatedData) const = 0;

    // Bytes from the secure random source.
    virtual QByteArray randomBytes(qsizetype count) const = 0;
};

} // namespace toravel
