#pragma once

#include "DataLayer/Archive/KeyedArchive.h"

namespace DataLayer {

// The old app's account record, archived as "JQAccount". Read only: it is made by decoding alone.
struct LegacyAccountArchive final : ArchivedRecord {
    static inline const QString archivedClassName = QStringLiteral("JQAccount");

    std::optional<QString> accountId;
    std::optional<Support::Date> createdAt;
    std::optional<QString> username;
    bool isTemporary = false;
    bool isBot = false;
    bool isModerator = false;
    bool isCurator = false;
    qint64 score = 0;
    std::optional<QString> avatarUrl;
    std::optional<QString> bio;
    std::optional<QString> website;
    std::optional<QString> preferredEmoji;
    std::optional<QString> coverPhotoPath;
    std::optional<QString> email;
    std::optional<QString> accessToken;
    bool disableFollow = false;

    // The record class to register with KeyedArchive::setClass under `archivedClassName`.
    static std::shared_ptr<const ArchivedRecord> decode(const KeyedDecoder& decoder);
};

// The object under `key` when it is a text; none when absent or of another kind.
std::optional<QString> decodeText(const KeyedDecoder& decoder, const QString& key);

} // namespace DataLayer
