/*
 * Turns JSON maps and raw bytes into enciphered payloads and back. Writing goes from encode to
 * encodeBytes; reading goes through decodeBytes first, so decode parses only text that has
 * authenticated. The place given on reading must equal the one given on writing. PayloadStamp
 * needs no key, as it looks at stored bytes alone.
 */
#include "data/vault_cipher.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <stdexcept>

namespace toravel {

QByteArray placeOf(const QString &bucket, const QString &id)
{
    QByteArray place = bucket.toUtf8();
    // Without the separator, bucket "ab" with id "c" and bucket "a" with id "bc" would both give
    // "abc".
    place.append('\0');
    place.append(id.toUtf8());
    return place;
}

VaultCipher::VaultCipher(std::shared_ptr<const Cipher> cipher, QByteArrayView key)
    : _cipher(std::move(cipher))
    , _key(key.toByteArray())
{
    if (_key.size() != Cipher::keySize) {
        // A constructor that throws gets no destructor call, so the copied key is wiped here.
        OPENSSL_cleanse(_key.data(), size_t(_key.size()));
        throw std::invalid_argument("the device key must be 32 bytes");
    }
}

VaultCipher::~VaultCipher()
{
    OPENSSL_cleanse(_key.data(), size_t(_key.size()));
}

QByteArray VaultCipher::encode(const Json &map, QByteArrayView place) const
{
    const std::string text = map.dump();
    return encodeBytes(QByteArrayView(text.data(), qsizetype(text.size())), place);
}

QByteArray VaultCipher::encodeBytes(QByteArrayView bytes, QByteArrayView place) const
{
    const QByteArray nonce = _cipher->randomBytes(Cipher::nonceSize);
    // decodeBytes cuts the payload at this fixed size, so a nonce of another length could not be
    // read back.
    if (nonce.size() != Cipher::nonceSize)
        throw std::logic_error("the cipher gave a nonce of the wrong size");
    return nonce + _cipher->seal(_key, nonce, bytes, place);
}

QByteArray VaultCipher::decodeBytes(QByteArrayView payload, QByteArrayView place) const
{
    // Keeps the cuts below in range. Exactly 28 bytes pass: nonce and tag around an empty text.
    if (payload.size() < overhead)
        throw CipherAuthenticationError();
    return _cipher->open(
        _key, payload.first(Cipher::nonceSize), payload.sliced(Cipher::nonceSize), place);
}

Json VaultCipher::decode(QByteArrayView payload, QByteArrayView place) const
{
    return mapOf(decodeBytes(payload, place));
}

Json VaultCipher::mapOf(QByteArrayView clear)
{
    // Every row was written by this application from values read within these bounds; the
    // largest is the list of the snapshot's file ids.
    constexpr qsizetype rowLimit = 64 * 1024 * 1024;
    std::optional<Json> map = readJson(clear, rowLimit);
    if (!map || !map->is_object())
        throw unreadable();
    return std::move(*map);
}

FormatError VaultCipher::unreadable()
{
    return FormatError(QStringLiteral("Un enregistrement de l’espace local est illisible."));
}

PayloadStamp::PayloadStamp(QByteArrayView payload)
{
    if (payload.size() < size) {
        std::copy(payload.begin(), payload.end(), _bytes.begin());
        // The length keeps the unused zero bytes out of comparisons.
        _length = quint8(payload.size());
        return;
    }
    const QByteArrayView nonce = payload.first(Cipher::nonceSize);
    std::copy(nonce.begin(), nonce.end(), _bytes.begin());
    // In a 100-byte payload, the stamp takes bytes 0 to 11 and 84 to 99.
    const QByteArrayView tag = payload.last(Cipher::tagSize);
    std::copy(tag.begin(), tag.end(), _bytes.begin() + Cipher::nonceSize);
    _length = quint8(size);
}

} // namespace toravel
