#pragma once

#include "DataLayer/Creation/LegacyDraftReader.h"
#include "Domain/Memes/DraftRepository.h"

#include <QSet>
#include <QString>
#include <QUuid>

namespace Platform {
class Paths;
}

namespace DataLayer {

// The user's drafts on disk: <root>/<ID>/document.json beside the draft's asset files, and the ids of
// dismissed legacy drafts in <root>/legacy-dismissed.json. Confined to the thread that made it; reads of many
// files run on the thread pool.
class DraftRepositoryImpl final : public Domain::DraftRepository {
public:
    static inline const QString documentFileName = QStringLiteral("document.json");
    static inline const QString dismissedFileName = QStringLiteral("legacy-dismissed.json");

    DraftRepositoryImpl(QString root, QString legacyDocuments);

    // Drafts in Application Support's "Drafts", legacy drafts in the old app's documents folder. Creates those
    // two standard folders (not "Drafts"); throws Platform::FileError when it cannot.
    static std::shared_ptr<DraftRepositoryImpl> makeDefault(const Platform::Paths& paths);

    QString root() const { return m_root; }

    QUrl assetsDirectory(const QUuid& documentId) override;
    Support::Task<void> save(Domain::MemeDocument document) override;
    Support::Task<QList<Domain::MemeDocument>> documents() override;
    Support::Task<void> deleteDraft(QUuid documentId) override;
    Support::Task<void> discardPosted(QUuid documentId) override;
    Support::Task<QList<Domain::LegacyDraft>> legacyDrafts() override;
    Support::Task<void> deleteLegacyDraft(QString id) override;

private:
    QString draftFolder(const QUuid& documentId) const;
    QSet<QString> dismissed() const;
    void removeDraft(const QUuid& documentId) const;

    QString m_root;
    LegacyDraftReader m_legacy;
    // Posted drafts, for the life of this object: a save arriving after the post must not bring one back.
    QSet<QUuid> m_posted;
};

} // namespace DataLayer
