#pragma once

#include "Domain/Chat/InboxUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// The sheet that starts a chat, also the people picker for sending a meme: the user searches the people they
// may write to (and, when given, a wider people search), picks one or more, and starts a direct chat or a
// group. The inbox use case decides which it is. Only the newest search's answer is shown. Confined to the
// main thread.
class NewChatViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString peopleKind READ peopleKindName NOTIFY peopleChanged)
    Q_PROPERTY(QVariantList people READ peopleForView NOTIFY peopleChanged)
    Q_PROPERTY(QVariantList picked READ pickedForView NOTIFY pickedChanged)
    Q_PROPERTY(bool isStarting READ isStarting NOTIFY isStartingChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)
    Q_PROPERTY(QVariant startedThreadId READ startedThreadIdForView NOTIFY startedChanged)

public:
    using Accounts = QList<Domain::Account>;
    // A wider people search: a text to the accounts that match it. It answers, never fails.
    using SearchPeople = std::function<Support::Task<Accounts>(QString)>;

    // `searchPeople` may be empty: then only the viewer's contacts are searched.
    NewChatViewModel(std::shared_ptr<Domain::InboxUseCases> inbox, SearchPeople searchPeople,
                     QObject* parent = nullptr);
    ~NewChatViewModel() override;

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    const LoadState<Accounts>& people() const { return m_people; }
    const Accounts& picked() const { return m_picked; }
    bool isStarting() const { return m_isStarting; }
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);
    const std::optional<Domain::ChatThread>& started() const { return m_started; }

    // Searches for `query`: the matching contacts, then the wider search's new people.
    Support::Task<void> load();
    // Picks the account, or unpicks it when an account with its id is picked.
    void toggle(const Domain::Account& account);
    bool isPicked(const Domain::Account& account) const;
    // Starts a chat with the picked people; nothing while one is starting or nobody is picked.
    Support::Task<void> start();
    // Starts a chat with that person alone, in place of any picks.
    Support::Task<void> start(Domain::Account account);

    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startChat();
    // By row of `people`.
    Q_INVOKABLE void toggleAt(int row);
    Q_INVOKABLE void startChatWithAt(int row);
    Q_INVOKABLE void dismissFailure() { setFailure(std::nullopt); }

    QString peopleKindName() const { return loadKindName(m_people.kind()); }
    // Each account as a map of "accountId", "username" (null when none) and "isPicked".
    QVariantList peopleForView() const;
    QVariantList pickedForView() const;
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);
    QVariant startedThreadIdForView() const;

Q_SIGNALS:
    void queryChanged();
    void peopleChanged();
    void pickedChanged();
    void isStartingChanged();
    void failureChanged();
    void startedChanged();

private:
    Support::Task<std::optional<Accounts>> search(QString needle);
    void setPeople(LoadState<Accounts> people);
    void setPicked(const Accounts& picked);
    void setIsStarting(bool value);
    std::optional<Domain::Account> personAt(int row) const;

    std::shared_ptr<Domain::InboxUseCases> m_inbox;
    SearchPeople m_searchPeople;

    QString m_query;
    LoadState<Accounts> m_people = LoadState<Accounts>::loading();
    Accounts m_picked;
    bool m_isStarting = false;
    std::optional<QString> m_failure;
    std::optional<Domain::ChatThread> m_started;
    // Counts searches; only the newest one's answer is shown.
    quint64 m_loadGeneration = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
