/*
 * Stores drafts on disk, one folder per document id under the root, each folder holding
 * document.json beside the draft's assets. save() writes the document atomically; documents()
 * reads every folder on the thread pool and returns them newest first. Deleting a draft removes
 * its whole folder. Legacy drafts come from LegacyDraftReader and are filtered by a file of
 * dismissed ids, which deleteLegacyDraft() extends without touching the legacy files. m_posted
 * stops a late save from bringing back a draft that was already posted.
 */
#include "DataLayer/Creation/DraftRepositoryImpl.h"

#include "Platform/Files.h"
#include "Platform/Paths.h"
#include "Support/Ids.h"
#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace DataLayer {

using Domain::MemeDocument;

namespace {

QList<MemeDocument> readDocuments(const QString& root)
{
    QList<MemeDocument> documents;
    // Hidden and system entries are listed too. An entry with no readable document.json, such as a
    // plain file, is skipped.
    const QStringList entries = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::NoSort);
    for (const QString& entry : entries) {
        const auto bytes = Platform::Files::read(root + u'/' + entry + u'/' + DraftRepositoryImpl::documentFileName);
        if (!bytes)
            continue;
        try {
            documents.append(MemeDocument::fromJson(Support::Json::parseObject(*bytes)));
        } catch (const Support::Error&) {
            // A damaged draft hides only itself.
        }
    }
    // Newest createdAt first. The stable sort keeps drafts with equal dates in the order the
    // directory listed them.
    std::stable_sort(documents.begin(), documents.end(),
                     [](const MemeDocument& a, const MemeDocument& b) { return a.createdAt > b.createdAt; });
    return documents;
}

} // namespace

DraftRepositoryImpl::DraftRepositoryImpl(QString root, QString legacyDocuments)
    : m_root(std::move(root)), m_legacy(std::move(legacyDocuments))
{
}

std::shared_ptr<DraftRepositoryImpl> DraftRepositoryImpl::makeDefault(const Platform::Paths& paths)
{
    // Only the two parent folders are made here; a draft's folder, and "Drafts" with it, is made
    // when assetsDirectory() is called.
    Platform::Files::makePrivateFolder(paths.applicationSupport());
    Platform::Files::makePrivateFolder(paths.legacyDocuments());
    return std::make_shared<DraftRepositoryImpl>(QDir(paths.applicationSupport()).filePath(QStringLiteral("Drafts")),
                                                 paths.legacyDocuments());
}

QString DraftRepositoryImpl::draftFolder(const QUuid& documentId) const
{
    return m_root + u'/' + Support::Ids::text(documentId);
}

QUrl DraftRepositoryImpl::assetsDirectory(const QUuid& documentId)
{
    const QString folder = draftFolder(documentId);
    // The folder is made on every call, so save() can write into it and callers can place asset
    // files there.
    Platform::Files::makePrivateFolder(folder);
    return QUrl::fromLocalFile(folder + u'/');
}

Support::Task<void> DraftRepositoryImpl::save(MemeDocument document)
{
    // A posted draft is never written again while this object lives.
    if (m_posted.contains(document.id))
        co_return;
    const QByteArray bytes = Support::Json::encode(document.toJson());
    // Called for its side effect of making the draft folder, which writeAtomically needs to exist.
    assetsDirectory(document.id);
    Platform::Files::writeAtomically(draftFolder(document.id) + u'/' + documentFileName, bytes);
}

Support::Task<QList<MemeDocument>> DraftRepositoryImpl::documents()
{
    // root is copied so the worker never touches this object, which stays on its own thread.
    const QString root = m_root;
    auto work = QtConcurrent::run([root] { return readDocuments(root); });
    co_return co_await work;
}

void DraftRepositoryImpl::removeDraft(const QUuid& documentId) const
{
    // Removes the folder with everything in it; the result is ignored, so a folder that is already
    // gone is no error.
    QDir(draftFolder(documentId)).removeRecursively();
}

Support::Task<void> DraftRepositoryImpl::deleteDraft(QUuid documentId)
{
    removeDraft(documentId);
    co_return;
}

Support::Task<void> DraftRepositoryImpl::discardPosted(QUuid documentId)
{
    // The id is marked before the folder goes, so a save arriving later returns early.
    m_posted.insert(documentId);
    removeDraft(documentId);
    co_return;
}

QSet<QString> DraftRepositoryImpl::dismissed() const
{
    // A missing file, a non-array, or any element that is not a string gives an empty set.
    const auto bytes = Platform::Files::read(m_root + u'/' + dismissedFileName);
    if (!bytes)
        return {};
    const QJsonDocument json = QJsonDocument::fromJson(*bytes);
    if (!json.isArray())
        return {};
    QSet<QString> ids;
    for (const QJsonValue& value : json.array()) {
        if (!value.isString())
            return {};
        ids.insert(value.toString());
    }
    return ids;
}

Support::Task<QList<Domain::LegacyDraft>> DraftRepositoryImpl::legacyDrafts()
{
    // The dismissed ids are read on this thread; only the reader's copy runs on the pool.
    const QSet<QString> hidden = dismissed();
    const LegacyDraftReader reader = m_legacy;
    auto work = QtConcurrent::run([reader] { return reader.drafts(); });
    QList<Domain::LegacyDraft> all = co_await work;
    all.removeIf([&](const Domain::LegacyDraft& draft) { return hidden.contains(draft.id); });
    co_return all;
}

Support::Task<void> DraftRepositoryImpl::deleteLegacyDraft(QString id)
{
    QSet<QString> ids = dismissed();
    ids.insert(id);
    // Sorted so the file's contents do not depend on QSet's order.
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    try {
        Platform::Files::writeAtomically(m_root + u'/' + dismissedFileName,
                                         Support::Json::encode(QJsonArray::fromStringList(sorted)));
    } catch (const Support::Error&) {
        // The draft may show again next time.
    }
    co_return;
}

} // namespace DataLayer
