#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace Platform {

// Seals and opens small secrets at rest with AES-256-GCM. A sealed text is a random 12-byte nonce, the cipher
// text and the 16-byte tag. `context` is authenticated but not stored: a sealed text opens only with the
// context it was sealed with (so one entry's file cannot stand in for another's).
class SecretBox {
public:
    static constexpr int keySize = 32;

    // `key` must be `keySize` random bytes.
    explicit SecretBox(QByteArray key);

    // Reads the key kept in `keyFile`, or makes a random one there (0600, in a 0700 folder) when there is none.
    // Several programs may race to create it: exactly one key wins and all of them use it.
    // None when the file cannot be read or written, or holds no valid key.
    static std::optional<SecretBox> fromKeyFile(const QString& keyFile);

    QByteArray seal(const QByteArray& plain, const QByteArray& context = {}) const;
    // None when the box was sealed with another key or context, or was altered.
    std::optional<QByteArray> open(const QByteArray& sealed, const QByteArray& context = {}) const;

private:
    QByteArray m_key;
};

// `count` bytes from the system's cryptographic random source.
QByteArray randomBytes(int count);

} // namespace Platform
