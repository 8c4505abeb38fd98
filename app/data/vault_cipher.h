#pragma once

#include "core/errors.h"
#include "core/json.h"
#include "platform/cipher.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <memory>

namespace toravel {

// The associated data that binds a payload to its row: UTF-8 of bucket, one zero byte, id.
QByteArray placeOf(const QString &bucket, const QString &id);

// What tells two stored payloads apart without deciphering them: the nonce, drawn afresh for
// every payload written, and the tag that authenticates the rest. A payload too short to hold
// them is its own stamp. Held in place: a reader keeps one for every row it has read.
class PayloadStamp {
public:
    static constexpr qsizetype size = Cipher::nonceSize + Cipher::tagSize;

    PayloadStamp() = default;
    explicit PayloadStamp(QByteArrayView payload);

    QByteArrayView view() const { return { _bytes.data(), qsizetype(_length) }; }
    bool operator==(const PayloadStamp &other) const { return view() == other.view(); }

private:
    std::array<char, size> _bytes {};
    quint8 _length = 0;
};

// Enciphers the vault's payloads under the account's device key: a fresh 12-byte nonce, the
// ciphertext, then the 16-byte tag. Holds its own copy of the key and wipes it when destroyed.
class VaultCipher {
public:
    static constexpr qsizetype overhead = PayloadStamp::size;

    // std::invalid_argument unless the key is 32 bytes.
    VaultCipher(std::shared_ptr<const Cipher> cipher, QByteArrayView key);
    VaultCipher(const VaultCipher &) = delete;
    VaultCipher &operator=(const VaultCipher &) = delete;
    ~VaultCipher();

    QByteArray encode(const Json &map, QByteArrayView place) const;
    QByteArray encodeBytes(QByteArrayView bytes, QByteArrayView place) const;
    // The map; CipherAuthenticationError for a wrong key or a damaged, misplaced or short
    // payload, FormatError when the clear text is not a JSON object.
    Json decode(QByteArrayView payload, QByteArrayView place = {}) const;
    QByteArray decodeBytes(QByteArrayView payload, QByteArrayView place) const;
    // The map a deciphered payload holds; FormatError when it is not a JSON object.
    static Json mapOf(QByteArrayView clear);
    // The failure of a payload that deciphers to something else than a JSON object.
    static FormatError unreadable();

private:
    std::shared_ptr<const Cipher> _cipher;
    QByteArray _key;
};

} // namespace toravel
