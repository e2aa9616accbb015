#pragma once

#include "Presentation/Feed/MemeDetailScreenViewModel.h"

#include <QObject>
#include <memory>

namespace Presentation {

// Opens a meme known only by a link: loads it, then builds its detail screen's view model. Once open, it stays
// open. Confined to the main thread.
class LinkedMemeViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QObject* detail READ detailObject NOTIFY stateChanged)

public:
    using State = LoadState<std::shared_ptr<MemeDetailScreenViewModel>>;

    LinkedMemeViewModel(Domain::CommentLink link, std::shared_ptr<Domain::MemeUseCases> memes,
                        std::shared_ptr<Domain::CommentUseCases> comments, std::shared_ptr<MemeActions> actions,
                        SearchPeople searchPeople, std::shared_ptr<Support::Sleeper> sleeper,
                        QObject* parent = nullptr);
    ~LinkedMemeViewModel() override;

    const Domain::CommentLink& link() const { return m_link; }
    // `empty` when the meme does not exist.
    const State& state() const { return m_state; }

    // Does nothing once the meme is open; else (again) asks for it.
    Support::Task<void> load();

    Q_INVOKABLE void startLoad();
    QString stateKindName() const { return loadKindName(m_state.kind()); }
    QObject* detailObject() const;

Q_SIGNALS:
    // On every assignment of the state.
    void stateChanged();

private:
    void setState(State state);

    Domain::CommentLink m_link;
    std::shared_ptr<Domain::MemeUseCases> m_memes;
    std::shared_ptr<Domain::CommentUseCases> m_comments;
    std::shared_ptr<MemeActions> m_actions;
    SearchPeople m_searchPeople;
    std::shared_ptr<Support::Sleeper> m_sleeper;
    State m_state = State::loading();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
