#pragma once

#include "Platform/SecretBox.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>
#include <utility>

namespace Platform {

// A small store of secrets: items keyed by (service, account), each holding one text. Reads and writes never
// fail towards the caller: an item that cannot be read is missing, a write that cannot be done is dropped.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    virtual std::optional<QString> text(const QString& service, const QString& account) const = 0;
    // Stores `text` for the pair, replacing what was there; none removes the item.
    virtual void set(const std::optional<QString>& text, const QString& service, const QString& account) = 0;
};

// Items as AES-256-GCM sealed files in a private folder (0700): the file of an item is named by a hash of its
// service and account, so neither appears on disk, and is replaced atomically (0600). The key is a random
// 32-byte file "key" (0600) in the same folder, made on first use. Items survive restarts of the program.
class FileSecureStore final : public SecureStore {
public:
    explicit FileSecureStore(QString folder);

    std::optional<QString> text(const QString& service, const QString& account) const override;
    void set(const std::optional<QString>& text, const QString& service, const QString& account) override;

    QString folder() const { return m_folder; }
    // A box with this store's key, for other secrets at rest (the response cache). None when the key cannot be
    // read or made.
    std::optional<SecretBox> secretBox() const;

private:
    QString itemFile(const QString& service, const QString& account) const;

    QString m_folder;
    mutable QMutex m_mutex;
};

// Items in memory, for tests and for programs that must not keep secrets.
class MemorySecureStore final : public SecureStore {
public:
    std::optional<QString> text(const QString& service, const QString& account) const override;
    void set(const std::optional<QString>& text, const QString& service, const QString& account) override;

private:
    mutable QMutex m_mutex;
    QHash<std::pair<QString, QString>, QString> m_items;
};

} // namespace Platform
