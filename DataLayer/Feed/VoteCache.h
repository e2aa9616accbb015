#pragma once

#include <QMap>
#include <QString>

namespace DataLayer {

// The file that keeps the votes not yet sent across restarts: a JSON object from meme id to true (up) or false
// (down). Written atomically; an empty map removes the file. No failure reaches the caller: the votes in memory
// stay authoritative.
class VoteCache {
public:
    explicit VoteCache(QString file) : m_file(std::move(file)) {}

    QString file() const { return m_file; }

    // The votes in the file; empty when it is missing, unreadable or holds anything but such an object.
    QMap<QString, bool> read() const;
    void write(const QMap<QString, bool>& pending) const;

private:
    QString m_file;
};

} // namespace DataLayer
