/*
 * Implements single-meme actions and the saving of meme media. Each guarded action first runs
 * check, which restores the session and asks MemeViewer whether the viewer may act; only then is
 * the repository called. A successful action returns the caller's meme copy with the changed field
 * set. Tag suggestions start from caption words split on Unicode categories. Saving downloads the
 * media and then hands the local file to the photo library, marking videos as such.
 */
#include "Domain/Feed/MemeUseCases.h"

#include "Domain/Feed/MemeActionError.h"
#include "Domain/Feed/SearchUseCases.h"
#include "Support/Async/Fallback.h"
#include "Support/Text/ScalarIterator.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"

#include <QSet>
#include <algorithm>
#include <unicode/uchar.h>

namespace Domain {

namespace {

Support::Task<MemeViewer> restoredViewer(std::shared_ptr<SessionUseCases> session)
{
    const Session restored = co_await session->restore();
    co_return MemeViewer(restored.account);
}

bool isCaptionWordScalar(char32_t scalar)
{
    // Letters, marks and numbers belong to words. Spaces, punctuation and "#" split them.
    return (U_GET_GC_MASK(UChar32(scalar)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// An http(s) address with a host that has a dot in it.
std::optional<QUrl> repostLink(const QString& text)
{
    // StrictMode makes malformed text fail the validity check instead of being patched up.
    const QUrl url(Support::Text::trimmedWhitespaceAndNewlines(text), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = Support::Text::lowercased(url.scheme());
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    // A host without a dot, such as "localhost", is not taken as a web address.
    if (!url.host(QUrl::FullyEncoded).contains(u'.'))
        return std::nullopt;
    return url;
}

} // namespace

MemeUseCasesImpl::MemeUseCasesImpl(std::shared_ptr<MemeRepository> repository, std::shared_ptr<SessionUseCases> session)
    : m_repository(std::move(repository)), m_session(std::move(session))
{
}

QList<QString> MemeUseCasesImpl::captionWords(QStringView caption)
{
    QList<QString> words;
    qsizetype start = 0;
    auto close = [&](qsizetype end) {
        // A piece between two adjacent separators is empty and is dropped by the grapheme check.
        const QStringView piece = caption.sliced(start, end - start);
        if (Support::Text::graphemeCount(piece) >= 2)
            words.append(piece.toString());
    };
    Support::Text::ScalarIterator it(caption);
    while (it.hasNext()) {
        const qsizetype at = it.index();
        if (!isCaptionWordScalar(it.next())) {
            close(at);
            // The next piece starts after the separator as the iterator counts it, so a separator
            // made of two UTF-16 units is skipped whole.
            start = it.index();
        }
    }
    // Closes the last piece, which has no separator after it.
    close(caption.size());
    return words;
}

Support::Task<void> MemeUseCasesImpl::check(std::shared_ptr<SessionUseCases> session, MemeAction action, FeedMeme meme)
{
    const MemeViewer viewer = co_await restoredViewer(std::move(session));
    // The error kind depends on what the action requires: an action for the creator gives
    // notYours, and any other gives notAllowed.
    if (!viewer.may(action, meme)) {
        throw MemeActionError(MemeViewer::requirement(action) == MemeViewer::Requirement::creator
                                  ? MemeActionError::Kind::notYours
                                  : MemeActionError::Kind::notAllowed);
    }
}

Support::Task<MemeViewer> MemeUseCasesImpl::viewer()
{
    co_return co_await restoredViewer(m_session);
}

Support::Task<std::optional<FeedMeme>> MemeUseCasesImpl::refreshed(FeedMeme meme)
{
    auto repository = m_repository;
    auto session = m_session;
    // A repository failure propagates; only an absent answer moves on to the fallback.
    std::optional<FeedMeme> current = co_await repository->meme(meme.id);
    if (current)
        co_return current;
    // The server hides private memes; one's own private meme stays visible all the same.
    if (meme.isPrivate && (co_await restoredViewer(session)).owns(meme))
        co_return meme;
    co_return std::nullopt;
}

Support::Task<std::optional<FeedMeme>> MemeUseCasesImpl::meme(QString id)
{
    auto repository = m_repository;
    co_return co_await repository->meme(id);
}

Support::Task<MemeFeedback> MemeUseCasesImpl::feedback(FeedMeme meme)
{
    auto repository = m_repository;
    co_return co_await repository->feedback(meme.id);
}

Support::Task<QList<Account>> MemeUseCasesImpl::attachedAccounts(FeedMeme meme)
{
    // When the flag is unset, an empty list comes back without a request.
    if (!meme.hasAttachedAccounts)
        co_return QList<Account>();
    auto repository = m_repository;
    co_return co_await repository->attachedAccounts(meme.id);
}

Support::Task<FeedMeme> MemeUseCasesImpl::setPrivate(bool isPrivate, FeedMeme meme)
{
    auto repository = m_repository;
    // The check comes first, so a refused action sends nothing. The flag is set on the copy only
    // after the request succeeds.
    co_await check(m_session, MemeAction::setPrivate, meme);
    co_await repository->setPrivate(isPrivate, meme.id);
    meme.isPrivate = isPrivate;
    co_return meme;
}

Support::Task<FeedMeme> MemeUseCasesImpl::setCommentsDisabled(bool disabled, FeedMeme meme)
{
    auto repository = m_repository;
    co_await check(m_session, MemeAction::setCommentsDisabled, meme);
    co_await repository->setCommentsDisabled(disabled, meme.id);
    meme.commentsDisabled = disabled;
    co_return meme;
}

Support::Task<void> MemeUseCasesImpl::deleteMeme(FeedMeme meme)
{
    auto repository = m_repository;
    co_await check(m_session, MemeAction::deleteMeme, meme);
    co_await repository->deleteMeme(meme.id);
}

Support::Task<FeedMeme> MemeUseCasesImpl::addTags(QList<QString> typed, FeedMeme meme)
{
    auto repository = m_repository;
    co_await check(m_session, MemeAction::addTags, meme);
    // Existing tags are tracked by text to filter what was typed and by id to filter what the
    // server returns.
    QSet<QString> present;
    QSet<qint64> presentIds;
    for (const MemeTag& tag : meme.tags) {
        present.insert(tag.text);
        presentIds.insert(tag.id);
    }
    QList<QString> kept;
    for (const QString& text : typed) {
        // Each typed text is normalized by tagText. It is dropped when the result is empty,
        // already on the meme, or already kept from earlier input.
        const QString tag = SearchUseCasesImpl::tagText(text);
        if (tag.isEmpty() || present.contains(tag) || kept.contains(tag))
            continue;
        kept.append(tag);
    }
    // When nothing new is left, the meme comes back unchanged and no request is made.
    if (kept.isEmpty())
        co_return meme;
    const QList<MemeTag> added = co_await repository->addTags(kept, meme.id);
    // Server tags whose id the meme already has are not appended again.
    for (const MemeTag& tag : added) {
        if (!presentIds.contains(tag.id))
            meme.tags.append(tag);
    }
    co_return meme;
}

Support::Task<QList<MemeTag>> MemeUseCasesImpl::suggestedTags(FeedMeme meme)
{
    // A meme with no caption has no words, so it gets an empty list without a request.
    const QList<QString> words = captionWords(meme.caption.value_or(QString()));
    if (words.isEmpty())
        co_return QList<MemeTag>();
    auto repository = m_repository;
    // A failed request counts as no suggestions instead of an error.
    const QList<MemeTag> suggested = co_await Support::valueOr(repository->suggestedTags(words), QList<MemeTag>());
    QList<MemeTag> fresh;
    for (const MemeTag& tag : suggested) {
        // A suggestion is dropped when it matches an own tag by id or by exact text.
        const bool known = std::any_of(meme.tags.cbegin(), meme.tags.cend(), [&tag](const MemeTag& own) {
            return own.id == tag.id || own.text == tag.text;
        });
        if (!known)
            fresh.append(tag);
    }
    co_return fresh;
}

Support::Task<void> MemeUseCasesImpl::feature(FeedMeme meme)
{
    auto repository = m_repository;
    co_await check(m_session, MemeAction::feature, meme);
    co_await repository->feature(meme.id);
}

Support::Task<FeedMeme> MemeUseCasesImpl::markRepost(FeedMeme meme, QString originalLink)
{
    auto repository = m_repository;
    co_await check(m_session, MemeAction::markRepost, meme);
    // The link is checked after permission, so a viewer who may not act gets notYours or
    // notAllowed even when the link is also invalid.
    const std::optional<QUrl> link = repostLink(originalLink);
    if (!link)
        throw MemeActionError(MemeActionError::Kind::invalidLink);
    co_await repository->markRepost(meme.id, *link);
    meme.isRepost = true;
    co_return meme;
}

Support::Task<FeedMeme> MemeUseCasesImpl::unmarkRepost(FeedMeme meme)
{
    auto repository = m_repository;
    co_await check(m_session, MemeAction::unmarkRepost, meme);
    co_await repository->unmarkRepost(meme.id);
    meme.isRepost = false;
    co_return meme;
}

MemeSavingUseCasesImpl::MemeSavingUseCasesImpl(std::shared_ptr<MediaDownloading> downloader,
                                               std::shared_ptr<PhotoLibrarySaving> photos)
    : m_downloader(std::move(downloader)), m_photos(std::move(photos))
{
}

Support::Task<void> MemeSavingUseCasesImpl::saveToPhotos(FeedMeme meme)
{
    auto downloader = m_downloader;
    auto photos = m_photos;
    // Only a Video alternative marks the saved file as a video.
    const auto* video = std::get_if<FeedMeme::Video>(&meme.media);
    // Each media alternative gives its own url; for a video that is the video itself, not its
    // poster.
    const QUrl remote = std::visit([](const auto& media) { return media.url; }, meme.media);
    const QUrl local = co_await downloader->download(remote);
    co_await photos->save(local, video != nullptr);
}

} // namespace Domain
