#pragma once

#include "DataLayer/Archive/KeyedArchive.h"
#include "Domain/Memes/LegacyDraft.h"

#include <QList>
#include <QString>

namespace DataLayer {

// The old app's record of an unposted meme, archived as "JQUploadMemeRequestContext". Read only.
struct LegacyUploadContextArchive final : ArchivedRecord {
    static inline const QString archivedClassName = QStringLiteral("JQUploadMemeRequestContext");

    std::optional<QString> identifier;
    QList<qint64> tagIds;
    bool isPrivate = false;
    qint64 creatableMemeId = 0;
    std::optional<QString> mediaType;
    std::optional<QString> caption;
    std::optional<QString> memeText;
    std::optional<QString> mediaFileName;
    std::optional<QString> previewImageFileName;

    static std::shared_ptr<const ArchivedRecord> decode(const KeyedDecoder& decoder);
};

// Reads the old app's drafts: the archive "cached-memes-12-13-18" in its documents folder, whose media and
// preview files lie beside it. Never changes anything there.
class LegacyDraftReader {
public:
    static inline const QString archiveName = QStringLiteral("cached-memes-12-13-18");

    explicit LegacyDraftReader(QString documentsDirectory) : m_documents(std::move(documentsDirectory)) {}

    QString documentsDirectory() const { return m_documents; }

    // In archive order; records without an id, or whose media file is not there, are left out. Never fails:
    // a missing or damaged archive gives an empty list.
    QList<Domain::LegacyDraft> drafts() const;

    // The draft a record describes, or none when the record is skipped.
    std::optional<Domain::LegacyDraft> draft(const LegacyUploadContextArchive& record) const;

private:
    QString m_documents;
};

} // namespace DataLayer
