#pragma once

#include "Domain/Chat/ChatUseCases.h"
#include "Domain/Chat/InboxUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Task.h"

#include <QByteArray>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// The settings screen of one chat: its members, name and picture, whether the viewer owns or muted it, and the
// changes such a screen offers (rename, picture, add, hand over, take out, mute, leave). The chat use cases
// decide who may change what; a successful change is reported through `onChange`. Confined to the main thread.
class ChatInfoViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString threadId READ threadId NOTIFY threadChanged)
    Q_PROPERTY(QString membersKind READ membersKindName NOTIFY participantsChanged)
    Q_PROPERTY(QVariantList members READ membersForView NOTIFY participantsChanged)
    Q_PROPERTY(QVariant viewerId READ viewerIdForView NOTIFY viewerIdChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)
    Q_PROPERTY(bool hasLeft READ hasLeft NOTIFY hasLeftChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY ownershipChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY ownershipChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY ownershipChanged)

public:
    using Members = QList<Domain::ChatParticipant>;
    using OnChange = std::function<void(const Domain::ChatThread&)>;

    ChatInfoViewModel(Domain::ChatThread thread, std::shared_ptr<Domain::ChatUseCases> chats,
                      std::shared_ptr<Domain::InboxUseCases> inbox, QObject* parent = nullptr);
    ~ChatInfoViewModel() override;

    const Domain::ChatThread& thread() const { return m_thread; }
    const LoadState<Members>& participants() const { return m_participants; }
    const std::optional<QString>& viewerId() const { return m_viewerId; }
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);
    bool hasLeft() const { return m_hasLeft; }
    // Told of every successful change of the chat.
    void setOnChange(OnChange onChange) { m_onChange = std::move(onChange); }

    bool isOwner() const;
    // The owner of a group.
    bool canEdit() const;
    bool isMuted() const;

    // Loads the viewer and the members; a shown list stays while they load.
    Support::Task<void> onAppear();
    // Renames to `name`; nothing happens when it says what the chat is already called.
    Support::Task<void> rename();
    // None clears the picture.
    Support::Task<void> setPhoto(std::optional<QByteArray> jpeg);
    Support::Task<void> add(QList<Domain::Account> accounts);
    Support::Task<void> makeOwner(Domain::Account account);
    Support::Task<void> remove(Domain::Account account);
    // Changes only once the server took it.
    Support::Task<void> setMuted(bool muted);
    Support::Task<void> leave();

    Q_INVOKABLE void startAppear();
    Q_INVOKABLE void startRename();
    Q_INVOKABLE void startClearPhoto();
    Q_INVOKABLE void startSetMuted(bool muted);
    Q_INVOKABLE void startLeave();
    // Members by row of the shown list.
    Q_INVOKABLE void startMakeOwner(int row);
    Q_INVOKABLE void startRemove(int row);
    Q_INVOKABLE void dismissFailure() { setFailure(std::nullopt); }

    QString threadId() const { return m_thread.id; }
    QString membersKindName() const { return loadKindName(m_participants.kind()); }
    // Each member as a map of "accountId", "username" (null when none) and "isMuted".
    QVariantList membersForView() const;
    QVariant viewerIdForView() const;
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);

Q_SIGNALS:
    void threadChanged();
    void participantsChanged();
    void viewerIdChanged();
    void nameChanged();
    void isWorkingChanged();
    void failureChanged();
    void hasLeftChanged();
    // `isOwner`, `canEdit` or `isMuted` may have changed.
    void ownershipChanged();

private:
    // Runs one change: `isWorking` on while it runs; the answered chat replaces `thread` and resets `name`;
    // a refusal shows the server's reason or `failureText`.
    Support::Task<void> change(const char* failureText, Support::Task<Domain::ChatThread> step);
    Support::Task<Domain::ChatThread> addStep(QList<Domain::Account> accounts, Domain::ChatThread thread);
    Support::Task<Domain::ChatThread> muteStep(bool muted, Domain::ChatThread thread, std::optional<QString> viewerId);
    void setThread(const Domain::ChatThread& thread);
    void setParticipants(LoadState<Members> participants);
    void setViewerId(const std::optional<QString>& id);
    void setIsWorking(bool value);
    std::optional<Domain::Account> memberAt(int row) const;

    std::shared_ptr<Domain::ChatUseCases> m_chats;
    std::shared_ptr<Domain::InboxUseCases> m_inbox;

    Domain::ChatThread m_thread;
    LoadState<Members> m_participants = LoadState<Members>::loading();
    std::optional<QString> m_viewerId;
    QString m_name;
    bool m_isWorking = false;
    std::optional<QString> m_failure;
    bool m_hasLeft = false;
    OnChange m_onChange = [](const Domain::ChatThread&) {};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
