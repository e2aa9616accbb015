/*
 * Keeps each secret either as a sealed file under one folder or in a mutex-guarded hash. For
 * files, a (service, account) pair becomes a length-prefixed context. The SHA-256 hex of that
 * context names the item file, and the same context is authenticated when sealing, so a file
 * copied onto another pair's name does not open. The key is fetched through secretBox() on every
 * read and write, which first makes the folder private. Each store runs its calls one at a time
 * under its own mutex.
 */
#include "Platform/SecureStore.h"

#include "Platform/Files.h"
#include "Support/Logging.h"

#include <QCryptographicHash>
#include <QDir>

namespace Platform {

namespace {
// Example: service "ab" with account "c" gives "2:abc", while service "a" with account "bc" gives
// "1:abc". The prefix counts UTF-8 bytes, not characters.
QByteArray itemContext(const QString& service, const QString& account)
{
    // Length-prefixed so that ("ab", "c") and ("a", "bc") differ.
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    return QByteArray::number(s.size()) + ':' + s + a;
}
} // namespace

// The path is made absolute and normalized once, so the key and item paths built by appending to
// it do not depend on the working directory at a later call.
FileSecureStore::FileSecureStore(QString folder) : m_folder(QDir::cleanPath(QDir(folder).absolutePath())) {}

std::optional<SecretBox> FileSecureStore::secretBox() const
{
    // If the folder cannot be made private, no key is handed out at all.
    try {
        Files::makePrivateFolder(m_folder);
    } catch (const FileError&) {
        return std::nullopt;
    }
    return SecretBox::fromKeyFile(m_folder + QStringLiteral("/key"));
}

QString FileSecureStore::itemFile(const QString& service, const QString& account) const
{
    // The hex digest is always 64 characters of 0-9 and a-f, so any service or account text yields
    // a plain file name.
    const QByteArray digest =
        QCryptographicHash::hash(itemContext(service, account), QCryptographicHash::Sha256).toHex();
    return m_folder + QStringLiteral("/items/") + QString::fromLatin1(digest);
}

std::optional<QString> FileSecureStore::text(const QString& service, const QString& account) const
{
    QMutexLocker lock(&m_mutex);
    // The item is read before the key is fetched, so a lookup of a missing item returns without
    // creating a key file.
    const auto sealed = Files::read(itemFile(service, account));
    if (!sealed)
        return std::nullopt;
    const auto box = secretBox();
    if (!box)
        return std::nullopt;
    const auto plain = box->open(*sealed, itemContext(service, account));
    if (!plain)
        return std::nullopt;
    QString text = QString::fromUtf8(*plain);
    if (text.toUtf8() != *plain) // not valid UTF-8
        return std::nullopt;
    return text;
}

void FileSecureStore::set(const std::optional<QString>& text, const QString& service, const QString& account)
{
    QMutexLocker lock(&m_mutex);
    const QString file = itemFile(service, account);
    // Removing an item needs no key, so removal still works when the key file is unreadable.
    if (!text) {
        Files::remove(file);
        return;
    }
    const auto box = secretBox();
    if (!box) {
        qCWarning(lcDaduzed) << "secure store: no key; item not stored";
        return;
    }
    try {
        Files::writeAtomically(file, box->seal(text->toUtf8(), itemContext(service, account)));
    } catch (const FileError& error) {
        qCWarning(lcDaduzed) << "secure store: item not stored:" << error.message();
    }
}

std::optional<QString> MemorySecureStore::text(const QString& service, const QString& account) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_items.constFind({service, account});
    if (it == m_items.constEnd())
        return std::nullopt;
    return it.value();
}

void MemorySecureStore::set(const std::optional<QString>& text, const QString& service, const QString& account)
{
    QMutexLocker lock(&m_mutex);
    if (text)
        m_items.insert({service, account}, *text);
    else
        m_items.remove({service, account});
}

} // namespace Platform
