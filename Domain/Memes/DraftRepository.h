#pragma once

#include "Domain/Memes/LegacyDraft.h"
#include "Domain/Memes/MemeDocument.h"
#include "Support/Async/Task.h"

namespace Domain {

// The drafts store: one folder per document id holding "document.json" and the document's asset files.
// Implemented by the data layer.
class DraftRepository {
public:
    virtual ~DraftRepository() = default;

    // The same folder for the same id every time, created with its parents when missing; callable from any
    // thread. Throws only when the folder cannot be created.
    virtual QUrl assetsDirectory(const QUuid& documentId) = 0;
    // Replaces "document.json" as a whole; does nothing for an id given to `discardPosted` earlier.
    virtual Support::Task<void> save(MemeDocument document) = 0;
    // Newest first by creation time; unreadable drafts are left out. Never fails.
    virtual Support::Task<QList<MemeDocument>> documents() = 0;
    // Removes the draft's folder; a failure is ignored.
    virtual Support::Task<void> deleteDraft(QUuid documentId) = 0;
    // Remembers the id as posted while the repository lives, then deletes the draft.
    virtual Support::Task<void> discardPosted(QUuid documentId) = 0;
    // The drafts of the older format not yet dismissed. Never fails.
    virtual Support::Task<QList<LegacyDraft>> legacyDrafts() = 0;
    // Dismisses a legacy draft for good, also after a restart. Never fails.
    virtual Support::Task<void> deleteLegacyDraft(QString id) = 0;
};

} // namespace Domain
