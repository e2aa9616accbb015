#pragma once

#include "Domain/Feed/MemeUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <memory>

namespace Presentation {

// The people of one meme: who laughed at it (and, for the owner account or a god, who voted it down), or the
// accounts attached to it. A reload keeps the shown list until its answer; a failed reload keeps it too.
// Confined to the main thread.
class MemePeopleViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)

public:
    enum class List { laughs, inThisMeme };

    struct People {
        QList<Domain::Account> accounts;
        // Who voted the meme down; only for the laughs, and only for a privileged viewer.
        QList<Domain::Account> nopes;
        // Further people who laughed without being listed.
        qint64 others = 0;

        // Only unlisted people laughed.
        bool onlyAnonymous() const { return accounts.isEmpty() && nopes.isEmpty() && others > 0; }
        bool operator==(const People&) const = default;
    };

    MemePeopleViewModel(Domain::FeedMeme meme, List list, std::shared_ptr<Domain::MemeUseCases> memes,
                        QObject* parent = nullptr);
    ~MemePeopleViewModel() override;

    List list() const { return m_list; }
    const LoadState<People>& state() const { return m_state; }

    Support::Task<void> load();

    Q_INVOKABLE void startLoad();
    QString stateKindName() const { return loadKindName(m_state.kind()); }

Q_SIGNALS:
    void stateChanged();

private:
    Support::Task<std::optional<People>> fetch();
    void setState(LoadState<People> state);

    List m_list;
    LoadState<People> m_state = LoadState<People>::loading();
    Domain::FeedMeme m_meme;
    std::shared_ptr<Domain::MemeUseCases> m_memes;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
