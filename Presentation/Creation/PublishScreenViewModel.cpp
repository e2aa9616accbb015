/*
 * Backs the screen shown after a meme is rendered, where the user writes a caption, picks tags,
 * and then posts or saves to Photos. Every caption write is capped, and refreshSuggestions reads
 * what is being typed in it to fetch mention or tag completions, which complete() writes back.
 * post, saveToPhotos, loadTags and shared are coroutines started from QML; each copies its
 * collaborators and inputs before awaiting and checks a shared alive flag afterwards, so results
 * arriving after the screen is gone write nothing to it. Posting and saving each keep a small
 * state that a cancellation restores to what it was before.
 */
#include "Presentation/Creation/PublishScreenViewModel.h"
#include "Presentation/Common/OptionalText.h"

#include "Domain/Memes/PostCaption.h"
#include "Domain/Memes/PostingRefusal.h"
#include "Support/Async/Fallback.h"
#include "Support/Async/Spawn.h"
#include "Support/Errors.h"
#include "Support/Observation.h"
#include "Support/Text/TextMeasures.h"

namespace Presentation {

using namespace Domain;
using Support::Observation::assign;
using Support::Observation::derive;
using Support::Observation::mutate;

PublishScreenViewModel::PublishScreenViewModel(RenderedMeme meme, MemeDocument document,
                                               std::shared_ptr<PublishUseCases> publish,
                                               std::shared_ptr<OnboardingUseCases> onboarding,
                                               std::shared_ptr<PeopleUseCases> people,
                                               std::shared_ptr<SearchUseCases> search,
                                               std::shared_ptr<SoundPlaying> sounds, std::shared_ptr<FreshPosts> posts,
                                               QObject* parent)
    : QObject(parent), m_meme(std::move(meme)), m_document(std::move(document)), m_publish(std::move(publish)),
      m_onboarding(std::move(onboarding)), m_people(std::move(people)), m_search(std::move(search)),
      m_sounds(std::move(sounds)), m_posts(std::move(posts))
{
    using Self = PublishScreenViewModel;
    // Computed properties re-notify when their inputs change: the counter follows the caption,
    // canPost follows posting, and the posted link follows both posting and privacy.
    derive(this, {&Self::captionChanged}, &Self::charactersLeftChanged);
    derive(this, {&Self::postingChanged}, &Self::canPostChanged);
    derive(this, {&Self::postingChanged, &Self::isPrivateChanged}, &Self::postedMemeLinkChanged);
}

// Only the flag is cleared; running jobs keep their own copies of the collaborators and finish,
// but skip every write to this object.
PublishScreenViewModel::~PublishScreenViewModel()
{
    *m_alive = false;
}

// MARK: - Properties

void PublishScreenViewModel::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    // Cut before it is stored, so that observers never see an over-long caption; a cut that lands on the text
    // already held still notifies, so that a view showing the longer text takes it back.
    m_caption = Support::Text::graphemeCount(caption) > PostCaption::maximumLength ? PostCaption::limited(caption)
                                                                                    : caption;
    Q_EMIT captionChanged();
}

void PublishScreenViewModel::setIsPrivate(bool isPrivate)
{
    assign(this, m_isPrivate, isPrivate, &PublishScreenViewModel::isPrivateChanged);
}

void PublishScreenViewModel::setAsksForReview(bool asks)
{
    assign(this, m_asksForReview, asks, &PublishScreenViewModel::asksForReviewChanged);
}

void PublishScreenViewModel::setAsksForNotifications(bool asks)
{
    assign(this, m_asksForNotifications, asks, &PublishScreenViewModel::asksForNotificationsChanged);
}

void PublishScreenViewModel::setMentionSuggestions(const QList<Account>& accounts)
{
    assign(this, m_mentionSuggestions, accounts, &PublishScreenViewModel::mentionSuggestionsChanged);
}

void PublishScreenViewModel::setTagSuggestions(const QList<MemeTag>& tags)
{
    assign(this, m_tagSuggestions, tags, &PublishScreenViewModel::tagSuggestionsChanged);
}

void PublishScreenViewModel::setPosting(Posting posting)
{
    assign(this, m_posting, std::move(posting), &PublishScreenViewModel::postingChanged);
}

void PublishScreenViewModel::setSaving(Saving saving)
{
    assign(this, m_saving, saving, &PublishScreenViewModel::savingChanged);
}

std::optional<qsizetype> PublishScreenViewModel::charactersLeft() const
{
    // Counted in grapheme clusters, matching the cut in setCaption. The counter stays hidden (null
    // in QML) while more than counterFrom characters are left, and shows the number once it falls
    // to counterFrom or below.
    const qsizetype left = PostCaption::maximumLength - Support::Text::graphemeCount(m_caption);
    return left > counterFrom ? std::nullopt : std::optional<qsizetype>(left);
}

bool PublishScreenViewModel::canPost() const
{
    // A post may start only from idle or after a failure; while posting or once posted it may not.
    return m_posting.kind == Posting::Kind::idle || m_posting.kind == Posting::Kind::failed;
}

std::optional<CommentLink> PublishScreenViewModel::postedMemeLink() const
{
    // A private post, or one not yet made, has no link.
    if (m_posting.kind != Posting::Kind::posted || m_isPrivate)
        return std::nullopt;
    // A post answered without an id, or with an empty one, gives no link either.
    const std::optional<QString>& id = m_posting.posted->id;
    if (!id || id->isEmpty())
        return std::nullopt;
    return CommentLink{*id, std::nullopt, false};
}

// MARK: - Suggestions

Support::Task<void> PublishScreenViewModel::refreshSuggestions()
{
    const std::optional<PostCaption::Typing> typed = PostCaption::typing(m_caption);
    // When nothing is being typed, or a mention has no text yet, both lists are cleared without
    // any request.
    if (!typed || (typed->kind == PostCaption::Typing::Kind::mention && typed->text.isEmpty())) {
        setMentionSuggestions({});
        setTagSuggestions({});
        co_return;
    }
    // typed is kept to compare with what is typed when the answer arrives.
    const auto alive = m_alive;
    const QString text = typed->text;
    QList<MemeTag> tags;
    QList<Account> accounts;
    if (typed->kind == PostCaption::Typing::Kind::tag) {
        if (text.isEmpty()) {
            // A tag with no text yet offers the popular tags already loaded by loadTags, with no
            // request; before they load this list is empty.
            tags = m_popularTags;
        } else if (const auto search = m_search) {
            try {
                tags = co_await search->tagsMatching(text);
            } catch (...) {
                // No suggestions.
            }
        }
    } else if (const auto people = m_people) {
        QList<Person> found;
        try {
            found = co_await people->search(text);
        } catch (...) {
            // No suggestions.
        }
        for (const Person& person : found) {
            // People without a username cannot be completed and are left out; each kept account is
            // stored as withoutAccessToken() gives it.
            if (person.account.username)
                accounts.append(person.account.withoutAccessToken());
        }
    }
    // An answer for what is no longer being typed is dropped.
    if (!*alive || PostCaption::typing(m_caption) != typed)
        co_return;
    // Only one list shows at a time, each cut to suggestionLimit entries; mid returns the whole
    // list when it is shorter.
    if (typed->kind == PostCaption::Typing::Kind::tag) {
        setTagSuggestions(tags.mid(0, suggestionLimit));
        setMentionSuggestions({});
    } else {
        setMentionSuggestions(accounts.mid(0, suggestionLimit));
        setTagSuggestions({});
    }
}

void PublishScreenViewModel::complete(const Account& account)
{
    // An account without a username has nothing to insert. Otherwise the caption rebuilt by
    // PostCaption::completing goes through setCaption, so the length cap still applies.
    if (!account.username)
        return;
    setCaption(PostCaption::completing(*account.username, m_caption));
    setMentionSuggestions({});
}

void PublishScreenViewModel::complete(const MemeTag& tag)
{
    // The caption supplies the "#": a tag stored with its own must not come out doubled.
    const QString text = tag.text.startsWith(u'#') ? tag.text.sliced(1) : tag.text;
    // Worked: a stored "#cats" and a stored "cats" both hand "cats" to completing.
    setCaption(PostCaption::completing(text, m_caption));
    setTagSuggestions({});
}

// MARK: - Tags

Support::Task<void> PublishScreenViewModel::loadTags()
{
    // Once loaded, popular tags are kept for the screen's life; an empty answer or a failure
    // leaves the list empty, so the next call asks again.
    if (!m_popularTags.isEmpty())
        co_return;
    const auto alive = m_alive;
    const auto publish = m_publish;
    QList<MemeTag> tags;
    try {
        tags = co_await publish->popularTags();
    } catch (...) {
        // Left empty, to be tried again.
    }
    if (*alive)
        assign(this, m_popularTags, tags, &PublishScreenViewModel::popularTagsChanged);
}

void PublishScreenViewModel::toggle(const MemeTag& tag)
{
    // Selection keeps tapping order; tapping a selected tag removes the first equal entry.
    mutate(this, m_selectedTags, [&](QList<MemeTag>& selected) {
        const qsizetype at = selected.indexOf(tag);
        if (at >= 0)
            selected.removeAt(at);
        else
            selected.append(tag);
    }, &PublishScreenViewModel::selectedTagsChanged);
}

// MARK: - Posting and saving

Support::Task<void> PublishScreenViewModel::post()
{
    // Ignored while a post runs or after one succeeded.
    if (!canPost())
        co_return;
    // Restored on cancellation, so a retry after a failure that is then cancelled shows the
    // earlier failure again.
    const Posting before = m_posting;
    setPosting(Posting::running());
    const auto alive = m_alive;
    const auto publish = m_publish;
    const auto posts = m_posts;
    // Inputs are copied before awaiting, so edits to caption, tags or privacy during the request
    // do not change what is posted.
    const RenderedMeme meme = m_meme;
    const MemeDocument document = m_document;
    const QString caption = m_caption;
    const QList<MemeTag> tags = m_selectedTags;
    const bool isPrivate = m_isPrivate;

    std::optional<PostOutcome> outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await publish->post(meme, document, caption, tags, isPrivate);
    } catch (...) {
        failure = std::current_exception();
    }
    if (outcome) {
        // The id is copied out first, so the notice below needs nothing from the model.
        const std::optional<QString> postedId = outcome->posted.id;
        if (*alive) {
            setPosting(Posting::done(outcome->posted));
            m_sounds->play(SoundCue::posted);
            setAsksForReview(outcome->askForReview);
            // Called after askForReview is set, so a post that asks for a review does not also ask
            // for notifications.
            checkNotifications();
        }
        // Also when the screen has gone meanwhile: the post was made, and the feeds should show it on top.
        if (posts)
            co_await posts->posted(postedId);
        co_return;
    }
    if (!*alive)
        co_return;
    // A cancelled post is no failure: the screen shows what it showed before.
    if (Support::isCancellation(failure)) {
        setPosting(before);
        co_return;
    }
    std::optional<QString> refusal;
    try {
        // Rethrown only to sort the failure by type: a PostingRefusal carries a reason to show,
        // anything else fails without one.
        std::rethrow_exception(failure);
    } catch (const PostingRefusal& refused) {
        refusal = refused.reason();
    } catch (...) {
        // Any other failure: the screen words it.
    }
    setPosting(Posting::failed(refusal));
}

Support::Task<void> PublishScreenViewModel::saveToPhotos(bool asGIF)
{
    // A second save while one runs is ignored; after saved or failed, a new save may start.
    if (m_saving == Saving::saving)
        co_return;
    const Saving before = m_saving;
    setSaving(Saving::saving);
    const auto alive = m_alive;
    const auto publish = m_publish;
    const RenderedMeme meme = m_meme;
    const MemeDocument document = m_document;

    // outcomeOf turns the awaited task into a success or a stored failure instead of throwing.
    const Support::Outcome outcome = co_await Support::outcomeOf(publish->saveToPhotos(meme, asGIF));
    if (!*alive)
        co_return;
    if (!outcome.succeeded()) {
        // A cancelled save returns to the state before it, so saved stays saved; any other failure
        // shows failed.
        setSaving(Support::isCancellation(outcome.failure) ? before : Saving::failed);
        co_return;
    }
    setSaving(Saving::saved);
    m_sounds->play(SoundCue::saved);
    checkNotifications();
    // The use is recorded only after a successful save, and its own failure is ignored; it reads
    // only the copies taken above.
    co_await Support::outcomeOf(publish->recordUse(TemplateUseKind::save, document));
}

Support::Task<void> PublishScreenViewModel::shared()
{
    const auto publish = m_publish;
    const MemeDocument document = m_document;
    // The result is ignored, and the job writes no model state, so it needs no alive check.
    co_await Support::outcomeOf(publish->recordUse(TemplateUseKind::share, document));
}

void PublishScreenViewModel::checkNotifications()
{
    // The review prompt goes first; the two never come together.
    if (m_asksForReview)
        return;
    // Without onboarding use cases the notifications primer never shows.
    if (m_onboarding && m_onboarding->shouldAskForNotifications())
        setAsksForNotifications(true);
}

void PublishScreenViewModel::notificationsPrimerAnswered()
{
    // The primer is hidden and then recorded as asked, whatever the answer was.
    setAsksForNotifications(false);
    if (m_onboarding)
        m_onboarding->markAskedForNotifications();
}

// MARK: - QML

void PublishScreenViewModel::startRefreshSuggestions()
{
    Support::spawn(refreshSuggestions());
}

void PublishScreenViewModel::completeMentionAt(int index)
{
    // A stale index from QML is ignored.
    if (index >= 0 && index < m_mentionSuggestions.size())
        complete(m_mentionSuggestions.at(index));
}

void PublishScreenViewModel::completeTagAt(int index)
{
    if (index >= 0 && index < m_tagSuggestions.size())
        complete(m_tagSuggestions.at(index));
}

void PublishScreenViewModel::startLoadTags()
{
    Support::spawn(loadTags());
}

void PublishScreenViewModel::startPost()
{
    Support::spawn(post());
}

void PublishScreenViewModel::startSaveToPhotos(bool asGIF)
{
    Support::spawn(saveToPhotos(asGIF));
}

void PublishScreenViewModel::startShared()
{
    Support::spawn(shared());
}

QVariantMap PublishScreenViewModel::memeForView() const
{
    // gifURL is null in QML when the render made no GIF copy.
    return {
        {"fileURL", m_meme.fileURL},
        {"format", rawValue(m_meme.format)},
        {"isVideo", m_meme.isVideo()},
        {"previewURL", m_meme.previewURL},
        {"gifURL", m_meme.gifURL ? QVariant(*m_meme.gifURL) : QVariant()},
        {"width", m_meme.pixelSize.width},
        {"height", m_meme.pixelSize.height},
    };
}

QVariantList PublishScreenViewModel::mentionSuggestionsForView() const
{
    QVariantList result;
    for (const Account& account : m_mentionSuggestions) {
        // A missing username or avatar reaches QML as null.
        result.append(QVariantMap{
            {"accountId", account.id},
            {"username", optionalTextForView(account.username)},
            {"avatarURL", account.avatarURL ? QVariant(*account.avatarURL) : QVariant()},
        });
    }
    return result;
}

QVariantList PublishScreenViewModel::tagsForView(const QList<MemeTag>& tags)
{
    QVariantList result;
    for (const MemeTag& tag : tags)
        result.append(QVariantMap{{"id", tag.id}, {"text", tag.text}});
    return result;
}

QString PublishScreenViewModel::postingName() const
{
    // The names QML switches on; the final return only covers values outside the enum.
    switch (m_posting.kind) {
    case Posting::Kind::idle:
        return QStringLiteral("idle");
    case Posting::Kind::posting:
        return QStringLiteral("posting");
    case Posting::Kind::posted:
        return QStringLiteral("posted");
    case Posting::Kind::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

QVariant PublishScreenViewModel::postingRefusalForView() const
{
    return optionalTextForView(m_posting.refusal);
}

QString PublishScreenViewModel::savingName() const
{
    switch (m_saving) {
    case Saving::idle:
        return QStringLiteral("idle");
    case Saving::saving:
        return QStringLiteral("saving");
    case Saving::saved:
        return QStringLiteral("saved");
    case Saving::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

QVariant PublishScreenViewModel::charactersLeftForView() const
{
    const auto left = charactersLeft();
    // Cast to int for QML; null while the counter is hidden.
    return left ? QVariant(static_cast<int>(*left)) : QVariant();
}

QVariant PublishScreenViewModel::postedMemeLinkForView() const
{
    const auto link = postedMemeLink();
    if (!link)
        return {};
    // url() is built from the link, which here carries only the meme id.
    return QVariantMap{{"memeId", link->memeId}, {"url", link->url()}};
}

} // namespace Presentation
