#pragma once

#include "Domain/App/AppNotification.h"
#include "Domain/App/DeepLink.h"
#include "Domain/App/NotificationUseCases.h"
#include "Presentation/App/NotificationRowsModel.h"
#include "Presentation/Common/LoadState.h"
#include "Presentation/Common/PollingJob.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// The in-app notifications list of the signed-in account: the newest page, older pages as the last row
// comes into view, the unread count polled at the caller's interval and mirrored on the app icon's badge,
// read marks, deletes and mark-all-read (the last two put back on refusal). Answers asked for before an
// account switch are dropped. Confined to the main thread.
class NotificationsScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(bool hasOlder READ hasOlder NOTIFY hasOlderChanged)
    Q_PROPERTY(bool isLoadingOlder READ isLoadingOlder NOTIFY isLoadingOlderChanged)
    Q_PROPERTY(qint64 unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)
    Q_PROPERTY(QAbstractItemModel* rows READ rowsModel CONSTANT)

public:
    using Rows = QList<Domain::AppNotification>;
    using SetIconBadge = std::function<void(qint64)>;

    // A page holding more rows than this may have an older page after it.
    static constexpr qsizetype fullPageAbove = 49;

    // `sleeper` waits between two polls of the unread count (a monotonic clock).
    NotificationsScreenViewModel(std::shared_ptr<Domain::NotificationUseCases> notifications,
                                 SetIconBadge setIconBadge, std::shared_ptr<Support::Sleeper> sleeper,
                                 QObject* parent = nullptr);
    ~NotificationsScreenViewModel() override;

    const LoadState<Rows>& state() const { return m_state; }
    // The rows of a ready state, else none.
    Rows list() const { return m_state.value().value_or(Rows{}); }
    bool hasOlder() const { return m_hasOlder; }
    bool isLoadingOlder() const { return m_isLoadingOlder; }
    qint64 unreadCount() const { return m_unreadCount; }
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);

    // The signed-in account's id, none when signed out. The first account heard of is only recorded; a
    // switch to another one (or a sign-out) forgets the rows and the count and loads again.
    Support::Task<void> accountChanged(std::optional<QString> accountId);
    // The newest page, then the unread count.
    Support::Task<void> refresh();
    Support::Task<void> refreshCount();
    // Polls the unread count every `interval` until `token` is cancelled. A zero or negative interval is
    // refused: nothing is polled.
    Support::Task<void> watch(Support::Duration interval, Support::CancelToken token);
    // Loads the older page when `row` is the last row shown.
    Support::Task<void> reached(Domain::AppNotification row);
    // Marks the row and its unread companions read and gives where the row leads.
    Support::Task<std::optional<Domain::DeepLink>> open(Domain::AppNotification row);
    // The user read the meme elsewhere: its unread rows are shown read (the server is not told).
    void readRows(const QString& memeId);
    Support::Task<void> deleteRows(QSet<QString> ids);
    Support::Task<void> markAllRead();

    // Polls while the screen shows; false (and nothing started) for a zero or negative interval.
    bool startWatching(Support::Duration interval);
    void stopWatching() { m_polling.stop(); }
    Q_INVOKABLE void startRefresh();
    Q_INVOKABLE void startMarkAllRead();
    Q_INVOKABLE void dismissFailure() { setFailure(std::nullopt); }

    QString stateKindName() const { return loadKindName(m_state.kind()); }
    // The rows of `list`, changed row by row for views.
    NotificationRowsModel* rowsModel() { return &m_rows; }
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);

Q_SIGNALS:
    void stateChanged();
    void hasOlderChanged();
    void isLoadingOlderChanged();
    void unreadCountChanged();
    void failureChanged();

private:
    void setState(LoadState<Rows> state);
    void setHasOlder(bool value);
    void setIsLoadingOlder(bool value);
    void setUnreadCount(qint64 count);
    // Shows the rows with these ids read and lowers the count by their number.
    void markReadLocally(const QSet<QString>& ids);
    void setRowsRead(const QSet<QString>& ids, bool read);

    std::shared_ptr<Domain::NotificationUseCases> m_notifications;
    SetIconBadge m_setIconBadge;
    std::shared_ptr<Support::Sleeper> m_sleeper;

    LoadState<Rows> m_state = LoadState<Rows>::loading();
    bool m_hasOlder = false;
    bool m_isLoadingOlder = false;
    qint64 m_unreadCount = 0;
    std::optional<QString> m_failure;
    bool m_readingAll = false;
    std::optional<QString> m_shownFor;
    // Raised at every account switch; answers asked for under an older generation are dropped.
    qint64 m_generation = 0;

    NotificationRowsModel m_rows;
    PollingJob m_polling;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
