#pragma once

#include "Domain/Feed/Comments/CommentLink.h"
#include "Domain/Feed/Comments/CommentUseCases.h"
#include "Domain/Feed/MemeFeedback.h"
#include "Domain/Feed/MemeUseCases.h"
#include "Presentation/Feed/Comments/CommentThreadViewModel.h"
#include "Presentation/Feed/MemeActions.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <memory>
#include <optional>

namespace Presentation {

// One posted meme on its own screen: the meme as it stands now (local edits applied), who reacted, the
// accounts attached to it, whether the server still gives it out, tag suggestions, the viewer's rights on it
// and its comment thread. Confined to the main thread.
class MemeDetailScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isUnavailable READ isUnavailable NOTIFY isUnavailableChanged)
    Q_PROPERTY(bool isGone READ isGone NOTIFY memeChanged)
    Q_PROPERTY(bool isMine READ isMine NOTIFY rightsChanged)
    Q_PROPERTY(bool canCurate READ canCurate NOTIFY rightsChanged)
    Q_PROPERTY(bool opensAtComments READ opensAtComments CONSTANT)
    Q_PROPERTY(QObject* thread READ threadObject CONSTANT)

public:
    MemeDetailScreenViewModel(Domain::FeedMeme meme, std::shared_ptr<Domain::MemeUseCases> memes,
                              std::shared_ptr<Domain::CommentUseCases> comments, std::shared_ptr<MemeActions> actions,
                              std::optional<Domain::CommentLink> link, SearchPeople searchPeople,
                              bool opensAtComments, std::shared_ptr<Support::Sleeper> sleeper,
                              QObject* parent = nullptr);
    ~MemeDetailScreenViewModel() override;

    const std::shared_ptr<MemeActions>& actions() const { return m_actions; }
    const std::optional<Domain::MemeFeedback>& feedback() const { return m_feedback; }
    const QList<Domain::Account>& attached() const { return m_attached; }
    bool isUnavailable() const { return m_isUnavailable; }
    const QList<Domain::MemeTag>& suggestedTags() const { return m_suggestedTags; }
    CommentThreadViewModel* thread() { return &m_thread; }
    bool opensAtComments() const { return m_opensAtComments; }

    // The overlay's copy, or the meme as opened when it was removed here.
    Domain::FeedMeme meme() const;
    bool isGone() const;
    bool isMine() const;
    // Staff on someone else's meme (or a meme without a creator).
    bool canCurate() const;

    // Loads the viewer when needed, then the fresh copy, who reacted, the attached accounts and the comments.
    Support::Task<void> onAppear();
    Support::Task<void> loadSuggestedTags();

    Q_INVOKABLE void startAppear();
    Q_INVOKABLE void startLoadSuggestedTags();
    QObject* threadObject() { return &m_thread; }

Q_SIGNALS:
    void feedbackChanged();
    void attachedChanged();
    void isUnavailableChanged();
    void suggestedTagsChanged();
    void memeChanged();
    void rightsChanged();

private:
    std::shared_ptr<Domain::MemeUseCases> m_memes;
    std::shared_ptr<MemeActions> m_actions;
    Domain::FeedMeme m_original;
    bool m_opensAtComments = false;
    std::optional<Domain::MemeFeedback> m_feedback;
    QList<Domain::Account> m_attached;
    bool m_isUnavailable = false;
    QList<Domain::MemeTag> m_suggestedTags;
    CommentThreadViewModel m_thread;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
