/*
 * Encrypts and decrypts with AES-256-GCM through OpenSSL's EVP calls, and draws random bytes. seal
 * and open follow the same path: check the sizes, set up a context, feed the associated data, feed
 * the text, then finish. The order is fixed by GCM: associated data goes in before any text, seal
 * can read the tag only after the final call, and open must supply the tag before it. Each call
 * builds its own context, so the only state shared between calls is the cached cipher.
 */
#include "platform/cipher_openssl.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>
#include <stdexcept>

namespace toravel {

namespace {

// Lets unique_ptr release the context on every way out, including the exceptions thrown by check.
struct ContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

// OpenSSL's own failure texts are English and technical; the user only ever sees ours.
[[noreturn]] void libraryFailure()
{
    throw StateError(QStringLiteral("Le chiffrement des données a échoué."));
}

// EVP calls return 1 on success and zero or a negative value on failure, so a test for non-zero
// would let some failures through.
void check(int result)
{
    if (result != 1)
        libraryFailure();
}

// The init call takes key and nonce as bare pointers without lengths; a short key would make it
// read past the end of the buffer.
void checkSizes(QByteArrayView key, QByteArrayView nonce)
{
    if (key.size() != Cipher::keySize)
        throw std::invalid_argument("AES-256-GCM needs a 32-byte key");
    if (nonce.size() != Cipher::nonceSize)
        throw std::invalid_argument("AES-256-GCM here uses 12-byte nonces");
}

const unsigned char *bytes(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

unsigned char *bytes(QByteArray &array, qsizetype offset = 0)
{
    return reinterpret_cast<unsigned char *>(array.data()) + offset;
}

// Fetched once: the library's own constant is looked up again by name at every use, which cost
// more than deciphering a record.
const EVP_CIPHER *aes256Gcm()
{
    // Initialising a function-local static is thread-safe and happens once. The fetched cipher is
    // kept for the life of the process, and the built-in one stands in if the fetch fails.
    static const EVP_CIPHER *const cipher = [] {
        const EVP_CIPHER *fetched = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
        return fetched ? fetched : EVP_aes_256_gcm();
    }();
    return cipher;
}

Context newContext(bool encrypt, QByteArrayView key, QByteArrayView nonce)
{
    Context context(EVP_CIPHER_CTX_new());
    if (!context)
        libraryFailure();
    const auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    // Initialisation takes two steps: the nonce length can be set only once the cipher is chosen,
    // and must be set before the nonce itself is read.
    check(init(context.get(), aes256Gcm(), nullptr, nullptr, nullptr));
    check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr));
    check(init(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)));
    return context;
}

// EVP counts lengths in int; a document may in principle exceed that, so feed it in pieces.
using Update = int (*)(EVP_CIPHER_CTX *, unsigned char *, int *, const unsigned char *, int);

// A null output pointer is what tells EVP that the input is associated data, authenticated but not
// encrypted. Empty data makes no call at all.
void feedAssociatedData(EVP_CIPHER_CTX *context, Update update, QByteArrayView data)
{
    for (qsizetype done = 0; done < data.size();) {
        const int piece = int(std::min<qsizetype>(data.size() - done, INT_MAX));
        int ignored = 0;
        check(update(context, nullptr, &ignored, bytes(data) + done, piece));
        done += piece;
    }
}

qsizetype feed(EVP_CIPHER_CTX *context, Update update, QByteArrayView input, QByteArray &output)
{
    qsizetype written = 0;
    for (qsizetype done = 0; done < input.size();) {
        // For 3,000,000,000 bytes of input the loop makes two calls, of 2,147,483,647 and
        // 852,516,353 bytes.
        const int piece = int(std::min<qsizetype>(input.size() - done, INT_MAX));
        int produced = 0;
        check(update(context, bytes(output, written), &produced, bytes(input) + done, piece));
        written += produced;
        done += piece;
    }
    return written;
}

} // namespace

QByteArray OpenSslCipher::seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plain,
    QByteArrayView associatedData) const
{
    checkSizes(key, nonce);
    const Context context = newContext(true, key, nonce);
    feedAssociatedData(context.get(), EVP_EncryptUpdate, associatedData);
    // One buffer holds ciphertext and tag: 100 bytes of plain text give 116, with the tag written
    // at offset 100.
    QByteArray result(plain.size() + tagSize, Qt::Uninitialized);
    qsizetype written = feed(context.get(), EVP_EncryptUpdate, plain, result);
    int last = 0;
    check(EVP_EncryptFinal_ex(context.get(), bytes(result, written), &last));
    written += last;
    // The tag goes in at written, so this equality also guarantees that it fits exactly in the
    // last 16 bytes.
    if (written != plain.size())
        libraryFailure();
    check(EVP_CIPHER_CTX_ctrl(
        context.get(), EVP_CTRL_GCM_GET_TAG, int(tagSize), bytes(result, written)));
    return result;
}

QByteArray OpenSslCipher::open(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed,
    QByteArrayView associatedData) const
{
    checkSizes(key, nonce);
    // Exactly 16 bytes is accepted: that is an empty text whose tag still has to match.
    if (sealed.size() < tagSize)
        throw CipherAuthenticationError();
    const QByteArrayView cipherText = sealed.first(sealed.size() - tagSize);
    // Copied because the control call below takes a non-const pointer.
    QByteArray tag = sealed.last(tagSize).toByteArray();

    const Context context = newContext(false, key, nonce);
    feedAssociatedData(context.get(), EVP_DecryptUpdate, associatedData);
    QByteArray result(cipherText.size(), Qt::Uninitialized);
    qsizetype written = feed(context.get(), EVP_DecryptUpdate, cipherText, result);
    check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(tagSize), tag.data()));
    int last = 0;
    // The tag is compared here, so a failure is reported as CipherAuthenticationError and not
    // through check, which would throw the general StateError.
    if (EVP_DecryptFinal_ex(context.get(), bytes(result, written), &last) != 1) {
        // Nothing of an unauthenticated clear text leaves this function.
        OPENSSL_cleanse(result.data(), size_t(result.size()));
        throw CipherAuthenticationError();
    }
    result.truncate(written + last);
    return result;
}

QByteArray OpenSslCipher::randomBytes(qsizetype count) const
{
    // RAND_bytes counts in int, hence the upper bound. A count of zero returns an empty array
    // without calling it.
    if (count < 0 || count > INT_MAX)
        throw std::invalid_argument("random byte count out of range");
    QByteArray result(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(bytes(result), int(count)) != 1)
        throw StateError(QStringLiteral("La source de hasard du système est indisponible."));
    return result;
}

} // namespace toravel
