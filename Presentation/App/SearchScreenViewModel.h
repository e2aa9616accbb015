#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Feed/SearchUseCases.h"
#include "Presentation/App/MemeListSource.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// The search screen: popular tags while the field is empty; after a pause in typing, the tags and the people
// matching the text ("#" narrows to tags, "@" to people); on submit, the meme list to open. An answer for a text
// that is no longer in the field is dropped. Confined to the main thread.
class SearchScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryTextChanged)
    Q_PROPERTY(QString matchedQuery READ matchedQuery NOTIFY matchedQueryChanged)
    Q_PROPERTY(bool offersMemeSearch READ offersMemeSearch NOTIFY queryTextChanged)

public:
    // Finds accounts for a text; never fails.
    using FindPeople = std::function<Support::Task<QList<Domain::Account>>(QString text)>;

    // The most accounts `people` holds.
    static constexpr int peopleShown = 8;

    // `people` may be empty: then no people are ever shown. The pause runs on `sleeper`.
    SearchScreenViewModel(std::shared_ptr<Domain::SearchUseCases> search, FindPeople people,
                          Support::Duration debounce, std::shared_ptr<Support::Sleeper> sleeper,
                          QObject* parent = nullptr);
    ~SearchScreenViewModel() override;

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    const QList<Domain::MemeTag>& popular() const { return m_popular; }
    const QList<Domain::MemeTag>& matches() const { return m_matches; }
    const QList<Domain::Account>& people() const { return m_people; }
    const QString& matchedQuery() const { return m_matchedQuery; }

    // `query` without white space and line breaks at either end.
    QString trimmed() const { return m_query.trimmed(); }
    bool offersMemeSearch() const;
    static bool isPeopleOnly(QStringView text) { return text.startsWith(u'@'); }

    Support::Task<void> onAppear();
    // Call after every change of `query`; a run cancelled through `cancel` during the pause changes nothing.
    Support::Task<void> queryChanged(Support::CancelToken cancel = {});
    // The list to open for the text, or none (an empty text, people only, or no tag found).
    Support::Task<std::optional<MemeListSource>> submit();

    Q_INVOKABLE void startAppear();
    // Cancels the pause of the run before, which a newer text makes pointless.
    Q_INVOKABLE void startQueryChanged();

Q_SIGNALS:
    void queryTextChanged();
    void popularChanged();
    void matchesChanged();
    void peopleChanged();
    void matchedQueryChanged();

private:
    void setPopular(const QList<Domain::MemeTag>& popular);
    void setMatches(const QList<Domain::MemeTag>& matches);
    void setPeople(const QList<Domain::Account>& people);
    void setMatchedQuery(const QString& matchedQuery);

    std::shared_ptr<Domain::SearchUseCases> m_search;
    FindPeople m_findPeople;
    Support::Duration m_debounce;
    std::shared_ptr<Support::Sleeper> m_sleeper;
    QString m_query;
    QList<Domain::MemeTag> m_popular;
    QList<Domain::MemeTag> m_matches;
    QList<Domain::Account> m_people;
    QString m_matchedQuery;
    std::optional<Support::CancelSource> m_pendingRun;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
