/*
 * Keeps the user's own posts of this run and pins them above feed lists. `posted` resolves a
 * reported id through the meme use cases, prepends the meme and records the clock time. `onTop`
 * then merges those posts into each tab's server list. The alive flag stops a lookup that ends
 * after destruction from touching the object.
 */
#include "Presentation/Feed/PostedMemes.h"

#include <QSet>

#include <algorithm>

namespace Presentation {

using Domain::FeedMeme;

PostedMemes::PostedMemes(std::shared_ptr<Domain::MemeUseCases> memes, std::shared_ptr<const Support::Clock> clock,
                         QObject* parent)
    : QObject(parent), m_lookup(std::move(memes)), m_clock(std::move(clock))
{
}

void PostedMemes::advanceVersion()
{
    ++m_version;
    Q_EMIT versionChanged();
}

bool PostedMemes::keeps(const QString& id) const
{
    return std::any_of(m_memes.cbegin(), m_memes.cend(), [&](const FeedMeme& meme) { return meme.id == id; });
}

Support::Task<void> PostedMemes::posted(std::optional<QString> id)
{
    // A report without an id still advances the version, so watchers read again.
    if (!id) {
        advanceVersion();
        co_return;
    }
    const QString memeId = *id;
    // A repeat report for a post already kept returns at once and leaves the version alone.
    if (keeps(memeId))
        co_return;
    const auto alive = m_alive;
    std::optional<FeedMeme> found;
    try {
        found = co_await m_lookup->meme(memeId);
    } catch (const Support::CancellationError&) {
        throw;
    } catch (...) {
        // Not pinned; the post itself went through.
    }
    if (!*alive)
        co_return;
    // Two reports of one post may overlap; it is kept once.
    if (found && !keeps(memeId)) {
        // The time is taken when the lookup returns, and the popular tab's hour counts from it.
        m_postedAt.insert(memeId, m_clock->now());
        m_memes.prepend(*found);
        Q_EMIT memesChanged();
    }
    advanceVersion();
}

QList<FeedMeme> PostedMemes::onTop(const QList<FeedMeme>& list, FeedTab tab) const
{
    // Following and featured tabs never show pins.
    if (tab == FeedTab::following || tab == FeedTab::featured)
        return list;
    const double now = m_clock->now().secondsSinceReferenceDate;
    QList<FeedMeme> pinned;
    for (const FeedMeme& meme : m_memes) {
        // Private posts are never pinned.
        if (meme.isPrivate)
            continue;
        if (tab == FeedTab::popular) {
            const auto postedAt = m_postedAt.constFind(meme.id);
            // Example: a post made 3599 seconds ago stays pinned on popular; at 3600 seconds it
            // drops out.
            if (postedAt == m_postedAt.cend() || now - postedAt->secondsSinceReferenceDate >= hotWindow)
                continue;
        }
        pinned.append(meme);
    }
    if (pinned.isEmpty())
        return list;
    // Filled from the end, so that the first occurrence of an id wins.
    QHash<QString, qsizetype> firstAt;
    for (qsizetype index = list.size() - 1; index >= 0; --index)
        firstAt.insert(list[index].id, index);
    QSet<QString> pinnedIds;
    QList<FeedMeme> result;
    result.reserve(pinned.size() + list.size());
    for (const FeedMeme& meme : pinned) {
        pinnedIds.insert(meme.id);
        // Example: pinned [B] over the list [A, B, C] gives [B as the server copy, A, C]. The
        // second loop skips B at its server place.
        const auto server = firstAt.constFind(meme.id);
        result.append(server != firstAt.cend() ? list[*server] : meme);
    }
    for (const FeedMeme& meme : list) {
        if (!pinnedIds.contains(meme.id))
            result.append(meme);
    }
    return result;
}

} // namespace Presentation
