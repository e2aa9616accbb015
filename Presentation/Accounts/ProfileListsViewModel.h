#pragma once

#include "Domain/Accounts/ProfileUseCases.h"
#include "Presentation/Accounts/ProfileMemesModel.h"
#include "Presentation/Feed/FeedList.h"
#include "Presentation/Feed/MemeActions.h"
#include "Support/Async/Task.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace Presentation {

// The meme lists of one profile: the selected tab, the sort order and every list loaded so far, page by page,
// with the app-wide overlay of local meme edits laid over each list as it is read. Answers that belong to a
// replaced load (another account, another sort order, a newer reload of the list) are dropped. Confined to the
// main thread.
class ProfileListsViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selected READ selectedName NOTIFY selectedChanged)
    Q_PROPERTY(QString sort READ sortName NOTIFY sortChanged)
    Q_PROPERTY(QString currentStateKind READ currentStateKindName NOTIFY currentChanged)
    Q_PROPERTY(bool currentHasMore READ currentHasMore NOTIFY currentChanged)
    Q_PROPERTY(bool currentIsLoadingMore READ currentIsLoadingMore NOTIFY currentChanged)
    Q_PROPERTY(QAbstractItemModel* memes READ memesModel CONSTANT)

public:
    // The memes of a list's last page that bring in the next one when they come on screen.
    static constexpr qsizetype prefetchDistance = 6;

    ProfileListsViewModel(std::shared_ptr<Domain::ProfileUseCases> profiles, std::shared_ptr<MemeActions> actions,
                          QObject* parent = nullptr);
    ~ProfileListsViewModel() override;

    Domain::ProfileList selected() const { return m_selected; }
    Domain::ProfileMemeSort sort() const { return m_sort; }
    // The tabs to offer, in list order: every list on one's own profile, else those anyone may see.
    static QList<Domain::ProfileList> lists(bool isMine);
    // The list as the screen shows it: the overlay laid over the stored memes.
    FeedList list(Domain::ProfileList list) const;
    FeedList current() const { return list(m_selected); }

    // Sets the account whose lists these are (another account forgets every list) and reloads the selected list.
    Support::Task<void> show(Domain::Account account);
    // Reloads the selected list from its first page.
    Support::Task<void> refresh();
    // Shows the list, from memory when it was loaded before.
    Support::Task<void> select(Domain::ProfileList list);
    // Changes the order; the `memes` list loads afresh with it.
    Support::Task<void> sort(Domain::ProfileMemeSort sort);
    // Loads the next page when `meme` is among the last memes of the selected list.
    Support::Task<void> reached(Domain::FeedMeme meme);

    // What QML calls; each starts the matching job above. Unknown names are ignored.
    Q_INVOKABLE QStringList tabs(bool isMine) const;
    Q_INVOKABLE void startSelect(const QString& list);
    Q_INVOKABLE void startSort(const QString& sort);
    Q_INVOKABLE void startRefresh();
    Q_INVOKABLE void reachedAt(int row);

    QString selectedName() const { return Domain::rawValue(m_selected); }
    QString sortName() const { return Domain::rawValue(m_sort); }
    QString currentStateKindName() const { return loadKindName(current().state.kind()); }
    bool currentHasMore() const { return current().hasMore; }
    bool currentIsLoadingMore() const { return current().isLoadingMore; }
    ProfileMemesModel* memesModel() { return &m_memes; }

Q_SIGNALS:
    void selectedChanged();
    void sortChanged();
    // The selected list's state changed: another list, a load, or the overlay.
    void currentChanged();

private:
    void setEntry(Domain::ProfileList list, FeedList entry);
    void forget(Domain::ProfileList list);
    void showCurrent();

    std::shared_ptr<Domain::ProfileUseCases> m_profiles;
    std::shared_ptr<MemeActions> m_actions;
    std::shared_ptr<MemeEdits> m_edits;

    Domain::ProfileList m_selected = Domain::ProfileList::memes;
    Domain::ProfileMemeSort m_sort = Domain::ProfileMemeSort::new_;
    QMap<Domain::ProfileList, FeedList> m_loaded;
    // Kept without its access token.
    std::optional<Domain::Account> m_account;

    // The load each list's answers must belong to: replaced by every reload, dropped when the list is forgotten.
    quint64 m_serial = 0;
    QMap<Domain::ProfileList, quint64> m_generation;
    // The page request that set a list's `isLoadingMore`.
    QMap<Domain::ProfileList, quint64> m_pageRequest;

    ProfileMemesModel m_memes;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
