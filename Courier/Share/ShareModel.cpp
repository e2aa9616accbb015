/*
 * Drives the share sheet from loading to storing. startLoading spawns load once. load waits for
 * SharedAttachment to find the content, then sets the attachment and moves the state from loading
 * to ready or unsupported. go stores the attachment and asks openApp to open the link: success
 * finishes the request, and otherwise the state shows the failure. A movie copy in the temporary
 * folder is removed by finish and by the destructor.
 */
#include "Courier/Share/ShareModel.h"

#include "Support/Async/Spawn.h"
#include "Support/Observation.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPointer>

namespace Courier {

using Domain::SharedDestination;
using Domain::SharedItem;
namespace Observation = Support::Observation;

ShareModel::ShareModel(QList<std::shared_ptr<ExtensionItem>> items, std::optional<DataLayer::SharedItemStore> store,
                       OpenApp openApp, Finish finish, QString temporaryFolder, QObject* parent)
    : QObject(parent)
    , m_items(std::move(items))
    , m_store(std::move(store))
    , m_openApp(std::move(openApp))
    , m_finish(std::move(finish))
    , m_temporaryFolder(std::move(temporaryFolder))
{
}

ShareModel::~ShareModel()
{
    removeMovieCopy();
}

bool ShareModel::canSendInChat() const
{
    return m_attachment && m_attachment->kind != SharedItem::Kind::video;
}

QString ShareModel::attachmentKind() const
{
    return m_attachment ? Domain::rawValue(m_attachment->kind) : QString();
}

QSize ShareModel::attachmentPixelSize() const
{
    if (!attachmentHasData())
        return {};
    // QBuffer needs a non-const array, hence the local copy of the bytes.
    QByteArray bytes = *m_attachment->data;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    // A 90° turn swaps the sides: a 4000×3000 header with that transform gives 3000×4000.
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        size.transpose();
    return size;
}

QByteArray ShareModel::attachmentData() const
{
    return m_attachment ? m_attachment->data.value_or(QByteArray()) : QByteArray();
}

Support::Task<void> ShareModel::load()
{
    // The QPointer turns null if the model is destroyed while the coroutine is suspended.
    QPointer<ShareModel> self(this);
    auto loading = SharedAttachment::load(m_items, m_temporaryFolder);
    std::optional<SharedAttachment> found = co_await std::move(loading);
    if (!self) {
        // The sheet went away while the providers delivered: nothing will store the movie's copy.
        if (found && found->videoURL)
            QFile::remove(found->videoURL->toLocalFile());
        co_return;
    }
    Observation::assign(self.data(), self->m_attachment, std::move(found), &ShareModel::attachmentChanged);
    // Without a store nothing can be saved, so even content that was found counts as unsupported.
    self->setState(!self->m_attachment || !self->m_store ? State::unsupported : State::ready);
}

void ShareModel::go(SharedDestination to)
{
    // Before a successful load, or without a store, nothing happens and the state stays as it is.
    if (!m_attachment || !m_store)
        return;
    QString id;
    try {
        if (m_attachment->videoURL)
            id = m_store->save(m_attachment->videoURL->toLocalFile(), to);
        else
            id = m_store->save(m_attachment->data.value_or(QByteArray()), m_attachment->kind,
                            m_attachment->fileExtension, to);
    } catch (const std::exception&) {
        // Any failure of the store shows as unsupported.
        setState(State::unsupported);
        return;
    }
    // finish runs only when the opener took the link; otherwise openTheApp tells the view that the
    // item is stored but the app was not opened.
    if (m_openApp && m_openApp(link(id, to)))
        finish();
    else
        setState(State::openTheApp);
}

void ShareModel::startLoading()
{
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    Support::spawn(load());
}

void ShareModel::goTo(const QString& destination)
{
    if (const auto to = Domain::sharedDestination(destination))
        go(*to);
}

void ShareModel::finish()
{
    removeMovieCopy();
    if (m_finish)
        m_finish();
}

QUrl ShareModel::link(const QString& id, SharedDestination to)
{
    return QUrl(QStringLiteral("daduzed://share/") + id + QStringLiteral("?to=") + Domain::rawValue(to));
}

void ShareModel::setState(State state)
{
    Observation::assign(this, m_state, state, &ShareModel::stateChanged);
}

void ShareModel::removeMovieCopy()
{
    if (m_attachment && m_attachment->videoURL)
        QFile::remove(m_attachment->videoURL->toLocalFile());
}

} // namespace Courier
