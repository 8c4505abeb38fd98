/*
 * Checks AES-256-GCM sealing and opening against known vectors, then the refusal of altered data
 * and of wrong sizes. Sealed text is the ciphertext followed directly by its 16-byte tag, while
 * the nonce and associated data are passed separately. Two failures are kept apart: a key or nonce
 * of the wrong size throws std::invalid_argument, and data that does not authenticate throws
 * CipherAuthenticationError. The vectors are kept as hexadecimal text and decoded by hex at the
 * point of use.
 */
#include "platform/cipher_openssl.h"

#include <gtest/gtest.h>

namespace toravel {
namespace {

// Two digits make one byte, and empty text gives an empty array. QByteArray::fromHex skips
// characters that are not hexadecimal, so a typing mistake shows up only as a wrong length or
// result.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// AES-256 cases of McGrew and Viega's GCM test vectors (13 to 16), all with 96-bit nonces.
struct Vector {
    const char *name;
    const char *key;
    const char *nonce;
    const char *plain;
    const char *associatedData;
    const char *cipherText;
    // Kept apart from cipherText as in the source tables; the tests append it to form the sealed
    // text.
    const char *tag;
};

// 64 digits, hence the 32 bytes that AES-256 needs.
const char *const viegaKey = "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308";
// 64 bytes, exactly four blocks of 16.
const char *const viegaPlain = "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                               "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255";
const char *const viegaCipher = "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                                "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad";

// The order matters, as the tampering test picks the last entry by index. That entry has the key
// and nonce of case 15 but only the first 60 of its 64 plaintext bytes, so its ciphertext is the
// same one cut short, while the tag differs.
const Vector vectors[] = {
    { "case13EmptyEverything", "0000000000000000000000000000000000000000000000000000000000000000",
        "000000000000000000000000", "", "", "", "530f8afbc74536b9a963b4f1c4cb738b" },
    { "case14OneZeroBlock", "0000000000000000000000000000000000000000000000000000000000000000",
        "000000000000000000000000", "00000000000000000000000000000000", "",
        "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919" },
    { "case15FourBlocks", viegaKey, "cafebabefacedbaddecaf888", viegaPlain, "", viegaCipher,
        "b094dac5d93471bdec1a502270e3cc6c" },
    { "case16PartialBlockWithAssociatedData", viegaKey, "cafebabefacedbaddecaf888",
        "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
        "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
        "feedfacedeadbeeffeedfacedeadbeefabaddad2",
        "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
        "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
        "76fc6ece0f4e1768cddf8853bb2d551b" },
};

class CipherVectorTest : public ::testing::TestWithParam<Vector> { };

TEST_P(CipherVectorTest, sealsAndOpensLikeThePublishedVector)
{
    const Vector &v = GetParam();
    const OpenSslCipher cipher;
    const QByteArray sealed = hex(v.cipherText) + hex(v.tag);
    // Both sides are compared as hexadecimal so that a failure prints readable text.
    EXPECT_EQ(cipher.seal(hex(v.key), hex(v.nonce), hex(v.plain), hex(v.associatedData)).toHex(),
        sealed.toHex());
    // Opens the published bytes rather than the output of seal, so matching mistakes in the two
    // methods cannot cancel out.
    EXPECT_EQ(cipher.open(hex(v.key), hex(v.nonce), sealed, hex(v.associatedData)).toHex(),
        hex(v.plain).toHex());
}

INSTANTIATE_TEST_SUITE_P(McGrewViega, CipherVectorTest, ::testing::ValuesIn(vectors),
    [](const auto &info) { return std::string(info.param.name); });

// Every alteration of the sealed text or of what it is bound to must be refused.
TEST(OpenSslCipher, refusesAnyTampering)
{
    // The only vector with associated data, which the cases that alter or drop that data need.
    const Vector &v = vectors[3];
    const OpenSslCipher cipher;
    const QByteArray key = hex(v.key), nonce = hex(v.nonce), data = hex(v.associatedData);
    const QByteArray sealed = hex(v.cipherText) + hex(v.tag);

    struct Case {
        const char *name;
        QByteArray key, nonce, sealed, data;
    };
    // Takes the array by value, so the original stays intact for the other cases. The XOR changes
    // the lowest bit: the tag's last byte, 0x1b, becomes 0x1a.
    auto flipped = [](QByteArray bytes, qsizetype at) {
        bytes[at] = char(bytes[at] ^ 0x01);
        return bytes;
    };
    // The sealed text is 60 bytes of ciphertext and 16 of tag, so index 0 falls in the first and
    // index 75 in the second. Five bytes or none cannot even hold a tag, yet must raise the same
    // authentication error as a changed bit.
    const Case cases[] = {
        { "tag bit", key, nonce, flipped(sealed, sealed.size() - 1), data },
        { "ciphertext bit", key, nonce, flipped(sealed, 0), data },
        { "associated data bit", key, nonce, sealed, flipped(data, 3) },
        { "associated data missing", key, nonce, sealed, {} },
        { "other nonce", key, flipped(nonce, 11), sealed, data },
        { "other key", flipped(key, 0), nonce, sealed, data },
        { "truncated", key, nonce, sealed.first(sealed.size() - 1), data },
        { "shorter than a tag", key, nonce, sealed.first(5), data },
        { "empty", key, nonce, {}, data },
    };
    for (const Case &c : cases) {
        // Names the case in any failure message, since all of them share one expectation line.
        SCOPED_TRACE(c.name);
        EXPECT_THROW(cipher.open(c.key, c.nonce, c.sealed, c.data), CipherAuthenticationError);
    }
}

TEST(OpenSslCipher, refusesKeysAndNoncesOfTheWrongSize)
{
    const OpenSslCipher cipher;
    const QByteArray key(32, 'k'), nonce(12, 'n');
    // 16 bytes would be a valid AES-128 key, but this cipher takes 32 only.
    EXPECT_THROW(cipher.seal(key.first(16), nonce, "x", {}), std::invalid_argument);
    // GCM itself allows other nonce lengths; the cipher accepts 12 bytes and refuses these 8.
    EXPECT_THROW(cipher.seal(key, nonce.first(8), "x", {}), std::invalid_argument);
    // The key has 33 bytes. The 20 bytes of sealed text are long enough for a tag, so the key's
    // size is the only thing wrong with the sizes.
    EXPECT_THROW(cipher.open(key + "k", nonce, QByteArray(20, 0), {}), std::invalid_argument);
}

TEST(OpenSslCipher, randomBytesHaveTheLengthAskedAndDiffer)
{
    const OpenSslCipher cipher;
    const QByteArray first = cipher.randomBytes(32);
    EXPECT_EQ(first.size(), 32);
    // Two honest draws of 32 bytes agree with a chance of 1 in 2^256, so equality means the
    // generator repeats itself.
    EXPECT_NE(first, cipher.randomBytes(32));
    EXPECT_TRUE(cipher.randomBytes(0).isEmpty());
}

} // namespace
} // namespace toravel
