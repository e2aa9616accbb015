/*
 * Reads the old app's saved session from its keyed archive and turns it into the app's
 * Domain::Session. session() reads the file and passes the bytes to session(archive). That
 * overload opens the archive, registers the user and account decoders, decodes the root and
 * requires it to be a user record. account() then converts the nested account, if there is one. A
 * KeyedArchiveError anywhere in this path becomes none, so callers get either a session or
 * nothing.
 */
#include "DataLayer/Archive/LegacySessionReader.h"

#include "Platform/Files.h"

namespace DataLayer {

std::shared_ptr<const ArchivedRecord> LegacyUserArchive::decode(const KeyedDecoder& decoder)
{
    auto user = std::make_shared<LegacyUserArchive>();
    user->userId = decoder.decodeInteger(QStringLiteral("_userId"));
    user->acceptedEula = decoder.decodeBool(QStringLiteral("_acceptedEulaAgreement"));
    user->isBanned = decoder.decodeBool(QStringLiteral("_isBanned"));
    user->deviceToken = decodeText(decoder, QStringLiteral("_deviceToken"));
    // The account is looked for first under "_account", then under "_username". The first key
    // whose object decodes as an account record wins, and a value of another kind falls through to
    // the next key.
    for (const char* key : {"_account", "_username"}) {
        if (const auto value = decoder.decodeObject(QLatin1String(key))) {
            if (auto account = value->record<LegacyAccountArchive>()) {
                user->account = std::move(account);
                break;
            }
        }
    }
    // Languages are kept only when the value is a set whose every element is text. One non-text
    // element drops the whole set, and a value of another kind is ignored, both leaving
    // preferredLanguages empty.
    if (const auto languages = decoder.decodeObject(QStringLiteral("_preferredLanguages"));
        languages && languages->kind() == ArchivedValue::Kind::set) {
        QSet<QString> texts;
        bool allTexts = true;
        // Held here: a range over the temporary optional's contents would dangle.
        const QList<ArchivedValue> elements = languages->toElements().value_or(QList<ArchivedValue>{});
        for (const ArchivedValue& element : elements) {
            const std::optional<QString> text = element.toString();
            if (!text) {
                allTexts = false;
                break;
            }
            texts.insert(*text);
        }
        if (allTexts)
            user->preferredLanguages = texts;
    }
    return user;
}

LegacySessionReader::LegacySessionReader(QString documentsDirectory)
    : m_documentsDirectory(std::move(documentsDirectory))
{
}

std::optional<Domain::Session> LegacySessionReader::session() const
{
    // A missing or unreadable file gives none without any attempt to decode.
    const std::optional<QByteArray> bytes = Platform::Files::read(m_documentsDirectory + u'/' + fileName);
    if (!bytes)
        return std::nullopt;
    return session(*bytes);
}

std::optional<Domain::Session> LegacySessionReader::session(const QByteArray& archive)
{
    try {
        KeyedArchive keyed = KeyedArchive::open(archive);
        // Both record classes are registered before the root is decoded, so the nested account
        // objects come out as account records too.
        keyed.setClass(LegacyUserArchive::archivedClassName, LegacyUserArchive::decode);
        keyed.setClass(LegacyAccountArchive::archivedClassName, LegacyAccountArchive::decode);
        const std::optional<ArchivedValue> root = keyed.decodeRoot();
        // A root of any other record type, or no root at all, gives none.
        const auto user = root ? root->record<LegacyUserArchive>() : nullptr;
        if (!user)
            return std::nullopt;
        return Domain::Session{
            .userId = user->userId,
            .account = user->account ? account(*user->account) : std::nullopt,
            .acceptedEula = user->acceptedEula,
            .isBanned = user->isBanned,
            .deviceToken = user->deviceToken,
            .preferredLanguages = user->preferredLanguages,
        };
    } catch (const KeyedArchiveError&) {
        return std::nullopt;
    }
}

std::optional<Domain::Account> LegacySessionReader::account(const LegacyAccountArchive& archived)
{
    // An absent or empty id rejects the whole account: "_accountId" = "" gives none even when a
    // username is present, and the session then carries no account.
    if (!archived.accountId || archived.accountId->isEmpty())
        return std::nullopt;
    std::optional<QUrl> avatar;
    // The avatar text is parsed in strict mode; empty or invalid text leaves avatarURL none but
    // keeps the account.
    if (archived.avatarUrl && !archived.avatarUrl->isEmpty()) {
        const QUrl url(*archived.avatarUrl, QUrl::StrictMode);
        if (url.isValid())
            avatar = url;
    }
    // LegacyAccountArchive has no ban flag, so the account's is set false; the archived user's ban
    // goes into Session.isBanned instead.
    return Domain::Account{
        .id = *archived.accountId,
        .username = archived.username,
        .email = archived.email,
        .avatarURL = avatar,
        .bio = archived.bio,
        .website = archived.website,
        .preferredEmoji = archived.preferredEmoji,
        .coverPhotoPath = archived.coverPhotoPath,
        .accessToken = archived.accessToken,
        .createdAt = archived.createdAt,
        .isTemporary = archived.isTemporary,
        .isBot = archived.isBot,
        .isModerator = archived.isModerator,
        .isCurator = archived.isCurator,
        .isBanned = false,
        .disableFollow = archived.disableFollow,
        .score = archived.score,
    };
}

} // namespace DataLayer
