/*
 * Lays the user's own changes over server lists. `update` stores a newer copy by id. `remove`
 * marks an id gone and drops its copy. `apply` and `current` read both sets. `loaded` folds fresh
 * server copies into the memes already tracked.
 */
#include "Presentation/Feed/MemeEdits.h"

namespace Presentation {

using Domain::FeedMeme;

MemeEdits::MemeEdits(QObject* parent) : QObject(parent) {}

QList<FeedMeme> MemeEdits::apply(const QList<FeedMeme>& memes) const
{
    // With no edits and nothing gone, the input comes back unchanged and no copy is built.
    if (m_latest.isEmpty() && m_gone.isEmpty())
        return memes;
    QList<FeedMeme> shown;
    shown.reserve(memes.size());
    for (const FeedMeme& meme : memes) {
        if (m_gone.contains(meme.id))
            continue;
        const auto changed = m_latest.constFind(meme.id);
        shown.append(changed != m_latest.cend() ? *changed : meme);
    }
    return shown;
}

std::optional<FeedMeme> MemeEdits::current(const FeedMeme& meme) const
{
    if (m_gone.contains(meme.id))
        return std::nullopt;
    return m_latest.value(meme.id, meme);
}

void MemeEdits::update(const FeedMeme& meme)
{
    m_latest.insert(meme.id, meme);
    Q_EMIT latestChanged();
    Q_EMIT changed();
}

void MemeEdits::remove(const QString& memeId)
{
    m_gone.insert(memeId);
    Q_EMIT goneChanged();
    // The copy is dropped after the id is marked gone, and `apply` and `current` check gone first.
    m_latest.remove(memeId);
    Q_EMIT latestChanged();
    Q_EMIT changed();
}

void MemeEdits::loaded(const QList<FeedMeme>& memes)
{
    bool reconciled = false;
    for (const FeedMeme& server : memes) {
        const auto local = m_latest.constFind(server.id);
        if (local == m_latest.cend())
            continue;
        FeedMeme merged = server;
        // Example: the server copy has no vote and the local copy has a like. The counts move from
        // no vote to a like, so the server's numbers count the like made here.
        if (local->yourVote != server.yourVote) {
            merged.counts = server.counts.movingVote(server.yourVote, local->yourVote);
            merged.yourVote = local->yourVote;
        }
        m_latest.insert(server.id, merged);
        Q_EMIT latestChanged();
        reconciled = true;
    }
    // `latestChanged` fires once per tracked meme, but `changed` fires once per batch, and only if
    // some meme in it was tracked.
    if (reconciled)
        Q_EMIT changed();
}

} // namespace Presentation
