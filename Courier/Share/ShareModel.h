#pragma once

#include "Courier/Extension/ExtensionItem.h"
#include "Courier/Share/SharedAttachment.h"
#include "DataLayer/Creation/SharedItemStore.h"
#include "Domain/App/SharedItem.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace Courier {

// The share sheet's state and logic: finds the shared content, and on the user's choice stores it in the
// shared container and asks the host to open the app with a link to it. Main thread only.
class ShareModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The share controller makes the model.")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool hasAttachment READ hasAttachment NOTIFY attachmentChanged)
    // "photo", "gif" or "video"; empty without an attachment.
    Q_PROPERTY(QString attachmentKind READ attachmentKind NOTIFY attachmentChanged)
    // The picture's or GIF's bytes; empty for a video.
    Q_PROPERTY(QByteArray attachmentData READ attachmentData NOTIFY attachmentChanged)
    Q_PROPERTY(bool attachmentHasData READ attachmentHasData NOTIFY attachmentChanged)
    // The picture's size in pixels, upright, read from its header (the preview keeps its shape while it
    // decodes); empty when the header does not tell.
    Q_PROPERTY(QSize attachmentPixelSize READ attachmentPixelSize NOTIFY attachmentChanged)
    Q_PROPERTY(bool canSendInChat READ canSendInChat NOTIFY attachmentChanged)

public:
    enum class State { loading, ready, unsupported, openTheApp };
    Q_ENUM(State)

    using OpenApp = std::function<bool(const QUrl&)>;
    using Finish = std::function<void()>;

    // Movies found in the share are copied into `temporaryFolder`; the copy goes when the sheet finishes.
    ShareModel(QList<std::shared_ptr<ExtensionItem>> items, std::optional<DataLayer::SharedItemStore> store,
               OpenApp openApp, Finish finish, QString temporaryFolder, QObject* parent = nullptr);
    ~ShareModel() override;

    State state() const { return m_state; }
    const std::optional<SharedAttachment>& attachment() const { return m_attachment; }
    bool canSendInChat() const;

    // Finds the content; never fails.
    Support::Task<void> load();
    // Stores the content for `to` and opens the app; failures become states.
    void go(Domain::SharedDestination to);

    // For the view: starts load() once; go(to:) by the destination's raw value ("meme" or "chat"); ends the
    // share request.
    Q_INVOKABLE void startLoading();
    Q_INVOKABLE void goTo(const QString& destination);
    Q_INVOKABLE void finish();

    bool hasAttachment() const { return m_attachment.has_value(); }
    QString attachmentKind() const;
    QByteArray attachmentData() const;
    bool attachmentHasData() const { return m_attachment && m_attachment->data.has_value(); }
    QSize attachmentPixelSize() const;

    // The link that opens the app on a stored item.
    static QUrl link(const QString& id, Domain::SharedDestination to);

Q_SIGNALS:
    void stateChanged();
    void attachmentChanged();

private:
    void setState(State state);
    void removeMovieCopy();

    State m_state = State::loading;
    std::optional<SharedAttachment> m_attachment;
    const QList<std::shared_ptr<ExtensionItem>> m_items;
    std::optional<DataLayer::SharedItemStore> m_store;
    const OpenApp m_openApp;
    const Finish m_finish;
    const QString m_temporaryFolder;
    bool m_loadStarted = false;
};

} // namespace Courier
