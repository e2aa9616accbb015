/*
 * Builds a LegacyAccountArchive from the old app's archived account record by reading each known
 * key from the keyed decoder. Text keys go through decodeText, so a key that is absent or holds
 * another kind of value leaves its field empty and does not fail the record. Boolean and integer
 * keys take whatever the decoder returns. The record comes back as a shared ArchivedRecord for the
 * decoder registered under the record's class name.
 */
#include "DataLayer/Archive/LegacyAccountArchive.h"

namespace DataLayer {

std::optional<QString> decodeText(const KeyedDecoder& decoder, const QString& key)
{
    const auto value = decoder.decodeObject(key);
    // toString itself yields an optional, so a present value that is not text also ends as none.
    return value ? value->toString() : std::nullopt;
}

std::shared_ptr<const ArchivedRecord> LegacyAccountArchive::decode(const KeyedDecoder& decoder)
{
    auto account = std::make_shared<LegacyAccountArchive>();
    account->accountId = decodeText(decoder, QStringLiteral("_accountId"));
    // Only a present "_createdAt" object is converted; otherwise createdAt stays unset.
    if (const auto created = decoder.decodeObject(QStringLiteral("_createdAt")))
        account->createdAt = created->toDate();
    account->username = decodeText(decoder, QStringLiteral("_username"));
    account->isTemporary = decoder.decodeBool(QStringLiteral("_isTemporary"));
    account->isBot = decoder.decodeBool(QStringLiteral("_isBot"));
    account->isModerator = decoder.decodeBool(QStringLiteral("_isModerator"));
    account->isCurator = decoder.decodeBool(QStringLiteral("_isCurator"));
    account->score = decoder.decodeInteger(QStringLiteral("_score"));
    account->avatarUrl = decodeText(decoder, QStringLiteral("_avatarUrl"));
    account->bio = decodeText(decoder, QStringLiteral("_bio"));
    account->website = decodeText(decoder, QStringLiteral("_website"));
    account->preferredEmoji = decodeText(decoder, QStringLiteral("_preferredEmoji"));
    account->coverPhotoPath = decodeText(decoder, QStringLiteral("_coverPhotoPath"));
    account->email = decodeText(decoder, QStringLiteral("_email"));
    account->accessToken = decodeText(decoder, QStringLiteral("_accessToken"));
    account->disableFollow = decoder.decodeBool(QStringLiteral("_disableFollow"));
    return account;
}

} // namespace DataLayer
