/*
 * Builds the wire form with OpenSSL's EVP interface. A fixed 16-byte key is derived from the app
 * key. The password's UTF-8 bytes go through one update step and one final step. The ciphertext is
 * returned as Base64 text.
 */
#include "DataLayer/Accounts/PasswordCipher.h"

#include <QByteArray>
#include <algorithm>
#include <limits>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace DataLayer {

QString encryptedPassword(const QString& password, const QString& appKey)
{
    if (appKey.isEmpty())
        throw PasswordCipherError(QStringLiteral("The app key is missing"));
    // The buffer starts zeroed and takes at most 16 bytes of the key. A 10-byte app key leaves 6
    // trailing zero bytes; a 20-byte key keeps only its first 16 bytes.
    unsigned char key[16] = {};
    const QByteArray keyBytes = appKey.toUtf8();
    std::copy_n(keyBytes.constData(), std::min<qsizetype>(keyBytes.size(), sizeof key), key);

    const QByteArray plain = password.toUtf8();
    // EVP takes an int length, and the output needs up to one extra 16-byte block for padding.
    // Lengths that would overflow int are refused before allocating.
    if (plain.size() > std::numeric_limits<int>::max() - 16)
        throw PasswordCipherError(QStringLiteral("The password is too long to encrypt"));
    // With padding, a 5-byte password encrypts to 16 bytes and a 16-byte password to 32, because
    // padding always adds at least one byte.
    QByteArray cipher(plain.size() + 16, Qt::Uninitialized);

    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                 EVP_CIPHER_CTX_free);
    int written = 0;
    int finalWritten = 0;
    auto* out = reinterpret_cast<unsigned char*>(cipher.data());
    // The && chain stops at the first failing step, and a null context fails it at once. The key
    // is cleansed in every case before the error is thrown.
    const bool ok = context && EVP_EncryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, key, nullptr) == 1
        && EVP_CIPHER_CTX_set_padding(context.get(), 1) == 1
        && EVP_EncryptUpdate(context.get(), out, &written,
                             reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) == 1
        && EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten) == 1;
    // The key must not linger on the stack.
    OPENSSL_cleanse(key, sizeof key);
    if (!ok)
        throw PasswordCipherError(QStringLiteral("The password could not be encrypted"));
    // Shrinks the buffer to the bytes actually produced, so no uninitialised tail reaches the
    // Base64 text.
    cipher.truncate(written + finalWritten);
    return QString::fromLatin1(cipher.toBase64());
}

} // namespace DataLayer
