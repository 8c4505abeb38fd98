/*
 * Fixes the French message and the error family of each key or cipher failure: undecipherable data
 * is a FormatError, while a keyring that is unavailable or refuses access is a StateError.
 */
#include "platform/cipher.h"
#include "platform/secure_store.h"

namespace toravel {

CipherAuthenticationError::CipherAuthenticationError()
    : FormatError(QStringLiteral(
        "Données chiffrées illisibles : la clé ne correspond pas ou les données sont abîmées."))
{
}

SecureStoreUnavailable::SecureStoreUnavailable()
    : StateError(QStringLiteral("Le trousseau de clés de la session est indisponible ou verrouillé "
                                ": déverrouillez-le, puis réessayez."))
{
}

SecureStoreDenied::SecureStoreDenied()
    : StateError(QStringLiteral("Le trousseau de clés a refusé l’accès à la clé de Toravel."))
{
}

} // namespace toravel
