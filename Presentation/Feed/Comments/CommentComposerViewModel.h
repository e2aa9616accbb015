#pragma once

#include "Domain/Feed/Comments/CommentDraft.h"
#include "Domain/Feed/Comments/CommentUseCases.h"
#include "Presentation/Feed/MemeActions.h"
#include "Presentation/Feed/PeoplePickerFactory.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// The comment input under a meme: the text (at most 300 characters), an optional GIF or photo, the comment
// being answered, @mention suggestions while a name is typed (the thread's people first, else a people search
// once the text rests for 250 ms), and posting. Failures go to the shared action centre; a failed post keeps
// the draft. Confined to the main thread.
class CommentComposerViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool isPosting READ isPosting NOTIFY isPostingChanged)
    Q_PROPERTY(qint64 focusRequests READ focusRequests NOTIFY focusRequestsChanged)
    Q_PROPERTY(QVariant charactersLeft READ charactersLeftForView NOTIFY charactersLeftChanged)
    Q_PROPERTY(bool canPost READ canPost NOTIFY canPostChanged)
    Q_PROPERTY(bool isReplying READ isReplying NOTIFY replyingToChanged)
    Q_PROPERTY(QStringList mentionSuggestionNames READ mentionSuggestionNames NOTIFY mentionSuggestionsChanged)

public:
    static constexpr qsizetype maxCharacters = Domain::CommentDraft::maxLength;
    // The counter shows from this many characters left.
    static constexpr qsizetype counterFrom = 50;
    static constexpr qsizetype maxSuggestions = 5;
    static constexpr std::chrono::milliseconds searchDelay{250};

    using MemeNow = std::function<Domain::FeedMeme()>;
    using Posted = std::function<void(const Domain::MemeComment&)>;

    // `searchPeople` may be empty (no search); `sleeper` times the search delay (a monotonic clock).
    CommentComposerViewModel(std::shared_ptr<Domain::CommentUseCases> comments, std::shared_ptr<MemeActions> actions,
                             SearchPeople searchPeople, MemeNow meme, std::shared_ptr<Support::Sleeper> sleeper,
                             QObject* parent = nullptr);
    ~CommentComposerViewModel() override;

    const QString& text() const { return m_text; }
    // Keeps the first 300 characters and updates the mention search.
    void setText(const QString& text);
    const std::optional<Domain::CommentDraft::Attachment>& attachment() const { return m_attachment; }
    void setAttachment(const std::optional<Domain::CommentDraft::Attachment>& attachment);
    const std::optional<Domain::MemeComment>& replyingTo() const { return m_replyingTo; }
    bool isPosting() const { return m_isPosting; }
    qint64 focusRequests() const { return m_focusRequests; }
    const QList<Domain::Account>& people() const { return m_people; }
    void setPeople(const QList<Domain::Account>& people);
    void setOnPosted(Posted onPosted) { m_onPosted = std::move(onPosted); }

    // Shown from 50 characters left.
    std::optional<qsizetype> charactersLeft() const;
    bool canPost() const;
    // At most five.
    QList<Domain::Account> mentionSuggestions() const;

    // Completes the name being typed.
    void mention(const Domain::Account& account);
    // Answers the comment; a reply to a reply starts with its author's tag.
    void reply(const Domain::MemeComment& comment);
    Q_INVOKABLE void cancelReply();
    Support::Task<void> post();

    Q_INVOKABLE void startPost();
    Q_INVOKABLE void mentionAt(int index);
    Q_INVOKABLE void attachGif(const QUrl& url);
    Q_INVOKABLE void removeAttachment() { setAttachment(std::nullopt); }
    bool isReplying() const { return m_replyingTo.has_value(); }
    QVariant charactersLeftForView() const;
    QStringList mentionSuggestionNames() const;

Q_SIGNALS:
    void textChanged();
    void attachmentChanged();
    void replyingToChanged();
    void isPostingChanged();
    void focusRequestsChanged();
    void peopleChanged();
    void foundChanged();
    void charactersLeftChanged();
    void canPostChanged();
    void mentionSuggestionsChanged();

private:
    QList<Domain::Account> localMatches(const QString& query) const;
    void updateSearch();
    void setReplyingTo(const std::optional<Domain::MemeComment>& comment);
    void setIsPosting(bool value);
    static Support::Task<void> searchLater(QPointer<CommentComposerViewModel> composer, SearchPeople search,
                                           std::shared_ptr<Support::Sleeper> sleeper, QString query,
                                           Support::CancelToken cancel);

    std::shared_ptr<Domain::CommentUseCases> m_comments;
    std::shared_ptr<MemeActions> m_actions;
    SearchPeople m_searchPeople;
    MemeNow m_meme;
    std::shared_ptr<Support::Sleeper> m_sleeper;

    QString m_text;
    std::optional<Domain::CommentDraft::Attachment> m_attachment;
    std::optional<Domain::MemeComment> m_replyingTo;
    bool m_isPosting = false;
    qint64 m_focusRequests = 0;
    QList<Domain::Account> m_people;
    Posted m_onPosted = [](const Domain::MemeComment&) {};
    // People-search results by lowercased query; only grows.
    QMap<QString, QList<Domain::Account>> m_found;
    std::optional<Support::CancelSource> m_search;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
