/*
 * Holds the comment draft the viewer is typing and turns it into a post. setText clips the text
 * and restarts the mention search. mentionSuggestions merges the thread's people, given by the
 * owner through setPeople, with a cache of people-search answers that the detached searchLater
 * coroutine fills. post snapshots the draft, awaits the comment use cases, and then either clears
 * the draft and calls the onPosted callback or reports the failure through MemeActions.
 * charactersLeft, canPost and the suggestions have no storage of their own and are recomputed from
 * the stored fields.
 */
#include "Presentation/Feed/Comments/CommentComposerViewModel.h"

#include "Domain/Feed/Comments/CommentActionError.h"
#include "Domain/Feed/Comments/CommentText.h"
#include "Support/Async/Spawn.h"
#include "Support/Localization.h"
#include "Support/Observation.h"
#include "Support/Text/TextMeasures.h"

#include <QLocale>
#include <QPointer>

namespace Presentation {

using Domain::Account;
using Domain::MemeComment;
using Support::Observation::assign;

CommentComposerViewModel::CommentComposerViewModel(std::shared_ptr<Domain::CommentUseCases> comments,
                                                   std::shared_ptr<MemeActions> actions, SearchPeople searchPeople,
                                                   MemeNow meme, std::shared_ptr<Support::Sleeper> sleeper,
                                                   QObject* parent)
    : QObject(parent), m_comments(std::move(comments)), m_actions(std::move(actions)),
      m_searchPeople(std::move(searchPeople)), m_meme(std::move(meme)), m_sleeper(std::move(sleeper))
{
    using Self = CommentComposerViewModel;
    // The computed properties have no signals of their own, so each is tied to the stored fields
    // it reads.
    Support::Observation::derive(this, {&Self::textChanged}, &Self::charactersLeftChanged);
    Support::Observation::derive(this, {&Self::textChanged, &Self::attachmentChanged, &Self::isPostingChanged},
                                 &Self::canPostChanged);
    Support::Observation::derive(this, {&Self::textChanged, &Self::peopleChanged, &Self::foundChanged},
                                 &Self::mentionSuggestionsChanged);
}

CommentComposerViewModel::~CommentComposerViewModel()
{
    // A running search holds the composer weakly and drops its answer.
    *m_alive = false;
}

void CommentComposerViewModel::setText(const QString& text)
{
    // Counted in graphemes, so an emoji made of several code units counts once. A paste of
    // maxCharacters + 20 graphemes keeps its first maxCharacters.
    const QString kept = Support::Text::graphemeCount(text) > maxCharacters
                             ? Support::Text::clippedToGraphemes(text, maxCharacters)
                             : text;
    assign(this, m_text, kept, &CommentComposerViewModel::textChanged);
    // Runs on every change, including clipped and programmatic ones, so the mention search always
    // follows the final text.
    updateSearch();
}

void CommentComposerViewModel::setAttachment(const std::optional<Domain::CommentDraft::Attachment>& attachment)
{
    assign(this, m_attachment, attachment, &CommentComposerViewModel::attachmentChanged);
}

void CommentComposerViewModel::setPeople(const QList<Account>& people)
{
    assign(this, m_people, people, &CommentComposerViewModel::peopleChanged);
}

void CommentComposerViewModel::setReplyingTo(const std::optional<MemeComment>& comment)
{
    assign(this, m_replyingTo, comment, &CommentComposerViewModel::replyingToChanged);
}

void CommentComposerViewModel::setIsPosting(bool value)
{
    assign(this, m_isPosting, value, &CommentComposerViewModel::isPostingChanged);
}

std::optional<qsizetype> CommentComposerViewModel::charactersLeft() const
{
    const qsizetype left = maxCharacters - Support::Text::graphemeCount(m_text);
    // The counter is hidden until few characters remain: 40 left (40 ≤ 50) gives 40, while 100
    // left gives nothing.
    return left <= counterFrom ? std::optional<qsizetype>(left) : std::nullopt;
}

bool CommentComposerViewModel::canPost() const
{
    const Domain::CommentDraft draft{m_text, m_attachment, m_replyingTo};
    // Blocks a second post while one is in flight, even when the draft itself is postable.
    return draft.canPost() && !m_isPosting;
}

QList<Account> CommentComposerViewModel::localMatches(const QString& query) const
{
    // Case-insensitive prefix match on usernames. Accounts without a username never match, and the
    // order of m_people is kept.
    const QString lowered = query.toLower();
    QList<Account> matches;
    for (const Account& person : m_people) {
        if (person.username && person.username->toLower().startsWith(lowered))
            matches.append(person);
    }
    return matches;
}

QList<Account> CommentComposerViewModel::mentionSuggestions() const
{
    const std::optional<QString> query = Domain::CommentText::mentionBeingTyped(m_text);
    if (!query)
        return {};
    const QList<Account> local = localMatches(*query);
    // Local people win outright. Search results are consulted only when no one in the thread
    // matches.
    if (!local.isEmpty())
        return local.first(std::min(maxSuggestions, local.size()));
    // A bare "@" matches every local username by prefix but never triggers or reads a search.
    if (query->isEmpty())
        return {};
    // The cache is keyed by the lowercased query, matching searchLater's insert; a query not yet
    // answered gives an empty list.
    const QList<Account> found = m_found.value(query->toLower());
    return found.first(std::min(maxSuggestions, found.size()));
}

void CommentComposerViewModel::updateSearch()
{
    // Every text change cancels the running search first, even when no new search starts, so a
    // stale answer is never cached.
    if (m_search)
        m_search->cancel();
    if (!m_searchPeople)
        return;
    const std::optional<QString> query = Domain::CommentText::mentionBeingTyped(m_text);
    // Skips the network when there is nothing to look up, the answer is already cached, or a local
    // person already matches.
    if (!query || query->isEmpty() || m_found.contains(query->toLower()) || !localMatches(*query).isEmpty())
        return;
    m_search = Support::CancelSource();
    // The coroutine gets its own copies of the search function and the sleeper, plus a guarded
    // pointer, so it can outlive the composer.
    Support::spawn(searchLater(QPointer<CommentComposerViewModel>(this), m_searchPeople, m_sleeper, *query,
                               m_search->token()));
}

Support::Task<void> CommentComposerViewModel::searchLater(QPointer<CommentComposerViewModel> composer,
                                                          SearchPeople search,
                                                          std::shared_ptr<Support::Sleeper> sleeper, QString query,
                                                          Support::CancelToken cancel)
{
    try {
        // The delay debounces typing: each keystroke cancels the pending sleep, and only a text
        // left alone for searchDelay reaches the search.
        co_await sleeper->sleep(searchDelay, cancel);
    } catch (const Support::CancellationError&) {
        // A newer keystroke took over.
    }
    // A cancelled sleep ends in the catch above; this check also covers a sleeper that returns
    // normally after cancellation.
    if (cancel.isCancelled())
        co_return;
    const QList<Account> found = co_await search(query);
    // Both checks are needed after the search: the text may have moved on, or the composer may
    // have been destroyed.
    if (cancel.isCancelled() || !composer)
        co_return;
    Support::Observation::mutate(composer.data(), composer->m_found,
                                 [&](auto& cache) { cache.insert(query.toLower(), found); },
                                 &CommentComposerViewModel::foundChanged);
}

void CommentComposerViewModel::mention(const Account& account)
{
    // Accounts without a username cannot be mentioned. The completed text goes through setText, so
    // it is clipped and re-searched.
    if (account.username)
        setText(Domain::CommentText::completingMention(*account.username, m_text));
}

void CommentComposerViewModel::reply(const MemeComment& comment)
{
    setReplyingTo(comment);
    // Only a reply to a reply gets the author's tag; answering a top-level comment leaves the text
    // as it is.
    if (comment.parentId && comment.author && comment.author->username) {
        const QString tag = u'@' + *comment.author->username;
        // Compared with locale-aware lowercasing, so with a comment by "sam", text "nice" becomes
        // "@sam nice", while "hey @SAM" is left alone.
        if (!QLocale().toLower(m_text).contains(QLocale().toLower(tag)))
            setText(tag + u' ' + m_text);
    }
    // A counter rather than a flag, so each reply request changes it and the view refocuses even
    // when it is already replying.
    ++m_focusRequests;
    Q_EMIT focusRequestsChanged();
}

void CommentComposerViewModel::cancelReply()
{
    setReplyingTo(std::nullopt);
}

Support::Task<void> CommentComposerViewModel::post()
{
    // The draft, meme and people are captured before the await, so typing during the post does not
    // change what is sent.
    const Domain::CommentDraft draft{m_text, m_attachment, m_replyingTo};
    if (!draft.canPost() || m_isPosting)
        co_return;
    setIsPosting(true);
    const auto alive = m_alive;
    const Domain::FeedMeme meme = m_meme();
    const QList<Account> people = m_people;
    std::optional<MemeComment> posted;
    std::exception_ptr failure;
    try {
        posted = co_await m_comments->post(draft, meme, people);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    if (posted) {
        // Cleared only on success; a failed post keeps the draft for another try.
        setText(QString());
        setAttachment(std::nullopt);
        setReplyingTo(std::nullopt);
        // The callback can run arbitrary code, including code that destroys this composer, so the
        // flag is checked again after it.
        m_onPosted(*posted);
        if (*alive)
            setIsPosting(false);
        co_return;
    }
    // A cancelled post ends silently with no failure text.
    if (!Support::isCancellation(failure)) {
        // The generic text stays unless a more specific error is recognised below.
        QString shown = Support::Localization::text("Couldn't post that. Try again.");
        try {
            std::rethrow_exception(failure);
        } catch (const Domain::CommentActionError& error) {
            if (error.kind() == Domain::CommentActionError::Kind::commentsOff)
                shown = Support::Localization::text("Comments are off for this meme.");
        } catch (const Support::Error& error) {
            // The server's own reason is used when it gave one.
            shown = error.serverReason().value_or(shown);
        } catch (...) {
        }
        // The message goes to the shared action centre rather than into the composer.
        m_actions->setFailure(shown);
    }
    setIsPosting(false);
}

// MARK: - QML

void CommentComposerViewModel::startPost()
{
    Support::spawn(post());
}

void CommentComposerViewModel::mentionAt(int index)
{
    const QList<Account> suggestions = mentionSuggestions();
    // The index refers to the same freshly computed list that mentionSuggestionNames gives the
    // view; an index out of range is ignored.
    if (index >= 0 && index < suggestions.size())
        mention(suggestions[index]);
}

void CommentComposerViewModel::attachGif(const QUrl& url)
{
    setAttachment(Domain::CommentDraft::Gif{url});
}

QVariant CommentComposerViewModel::charactersLeftForView() const
{
    const std::optional<qsizetype> left = charactersLeft();
    // A null QVariant tells the view to hide the counter.
    return left ? QVariant(qint64(*left)) : QVariant();
}

QStringList CommentComposerViewModel::mentionSuggestionNames() const
{
    QStringList names;
    for (const Account& account : mentionSuggestions())
        names.append(account.username.value_or(QString()));
    return names;
}

} // namespace Presentation
