/*
 * Keeps the pending votes in one file as a compact JSON object from meme id to bool, read and
 * written through the platform file helpers. Reading gives an empty map on any problem. Writing an
 * empty map deletes the file instead.
 */
#include "DataLayer/Feed/VoteCache.h"

#include "Platform/Files.h"
#include "Support/Logging.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace DataLayer {

QMap<QString, bool> VoteCache::read() const
{
    const std::optional<QByteArray> bytes = Platform::Files::read(m_file);
    if (!bytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return {};
    QMap<QString, bool> votes;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // The check runs per entry, so one non-bool value anywhere empties the result even after
        // earlier entries were inserted.
        if (!it.value().isBool())
            return {}; // one value of another kind: the content does not decode as a whole
        votes.insert(it.key(), it.value().toBool());
    }
    return votes;
}

void VoteCache::write(const QMap<QString, bool>& pending) const
{
    // With no file, a later read gives an empty map, the same as for any unreadable content.
    if (pending.isEmpty()) {
        Platform::Files::remove(m_file);
        return;
    }
    QJsonObject object;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        object.insert(it.key(), it.value());
    // Only a FileError is caught and logged; the caller's map is untouched, so it can be written
    // again on the next change.
    try {
        Platform::Files::writeAtomically(m_file, QJsonDocument(object).toJson(QJsonDocument::Compact));
    } catch (const Platform::FileError& error) {
        qCWarning(lcDaduzed) << "The pending votes were not saved:" << error.what();
    }
}

} // namespace DataLayer
