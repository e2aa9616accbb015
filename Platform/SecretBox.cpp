/*
 * Encrypts and authenticates blobs with AES-256-GCM under a 32-byte key, through OpenSSL. A sealed
 * blob is a fresh 12-byte nonce, the ciphertext (as long as the plain text) and a 16-byte tag, and
 * open() splits it the same way. The context is authenticated but not stored, so open() needs the
 * same context seal() used. fromKeyFile() reads a key file or creates one so that concurrent
 * creators end up sharing one key.
 */
#include "Platform/SecretBox.h"

#include "Platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <memory>
#include <stdexcept>

namespace Platform {

namespace {
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Owns the OpenSSL context, so it is freed on every path out, a throw included.
CipherContext newContext()
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw std::bad_alloc();
    return context;
}

const unsigned char* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

unsigned char* bytesOf(QByteArray& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}
} // namespace

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(bytesOf(bytes), count) != 1)
        throw std::runtime_error("the system's random source failed");
    return bytes;
}

SecretBox::SecretBox(QByteArray key) : m_key(std::move(key))
{
    if (m_key.size() != keySize)
        throw std::invalid_argument("SecretBox needs a 32-byte key");
}

std::optional<SecretBox> SecretBox::fromKeyFile(const QString& keyFile)
{
    if (auto existing = Files::read(keyFile))
        return existing->size() == keySize ? std::optional<SecretBox>(SecretBox(*existing)) : std::nullopt;
    try {
        // Write a candidate beside the key file and move it into place only if no key is there yet.
        const QString candidate = keyFile + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128);
        Files::writeAtomically(candidate, randomBytes(keySize));
        // QFile::rename refuses to overwrite an existing file, so when another process put a key
        // there first this rename fails and that key is the one read below.
        const bool won = QFile::rename(candidate, keyFile);
        if (!won)
            QFile::remove(candidate);
    } catch (const FileError&) {
        return std::nullopt;
    }
    const auto key = Files::read(keyFile);
    if (!key || key->size() != keySize)
        return std::nullopt;
    return SecretBox(*key);
}

QByteArray SecretBox::seal(const QByteArray& plain, const QByteArray& context) const
{
    const QByteArray nonce = randomBytes(nonceSize);
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    QByteArray tag(tagSize, Qt::Uninitialized);
    auto ctx = newContext();
    int length = 0;
    bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(m_key), bytesOf(nonce)) == 1;
    // The context goes in as additional authenticated data: with a null output nothing is
    // encrypted.
    if (ok && !context.isEmpty())
        ok = EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytesOf(context), int(context.size())) == 1;
    if (ok && !plain.isEmpty())
        ok = EVP_EncryptUpdate(ctx.get(), bytesOf(cipher), &length, bytesOf(plain), int(plain.size())) == 1;
    // GCM adds no padding, so the final step writes no bytes; only the tag is fetched after it.
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), nullptr, &length) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, bytesOf(tag)) == 1;
    if (!ok)
        throw std::runtime_error("AES-256-GCM sealing failed");
    // For a 5-byte plain text the result is 12 + 5 + 16 = 33 bytes.
    return nonce + cipher + tag;
}

std::optional<QByteArray> SecretBox::open(const QByteArray& sealed, const QByteArray& context) const
{
    // Fewer than 28 bytes cannot hold a nonce and a tag.
    if (sealed.size() < nonceSize + tagSize)
        return std::nullopt;
    const QByteArray nonce = sealed.left(nonceSize);
    const QByteArray cipher = sealed.mid(nonceSize, sealed.size() - nonceSize - tagSize);
    QByteArray tag = sealed.right(tagSize);
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    auto ctx = newContext();
    int length = 0;
    bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(m_key), bytesOf(nonce)) == 1;
    if (ok && !context.isEmpty())
        ok = EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytesOf(context), int(context.size())) == 1;
    if (ok && !cipher.isEmpty())
        ok = EVP_DecryptUpdate(ctx.get(), bytesOf(plain), &length, bytesOf(cipher), int(cipher.size())) == 1;
    // The expected tag must be set before the final step, which fails when the key, nonce, context
    // or bytes differ from sealing; the decrypted bytes are then thrown away.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, bytesOf(tag)) == 1
        && EVP_DecryptFinal_ex(ctx.get(), nullptr, &length) == 1;
    if (!ok)
        return std::nullopt;
    return plain;
}

} // namespace Platform
