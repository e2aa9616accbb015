/*
 * Holds unsent votes as meme id to up or down, seeded from the cache and written back after each
 * change. Each add re-arms the timer, so a burst of votes goes out one delay after the last. A
 * failed send puts the batch back and retries; the timer job holds the batcher weakly.
 */
#include "DataLayer/Feed/VoteBatcher.h"

namespace DataLayer {

std::shared_ptr<VoteBatcher> VoteBatcher::make(Support::Duration delay, Support::Duration retryInterval,
                                               std::optional<VoteCache> cache, Send send,
                                               std::shared_ptr<Support::Sleeper> sleeper)
{
    return std::shared_ptr<VoteBatcher>(
        new VoteBatcher(delay, retryInterval, std::move(cache), std::move(send), std::move(sleeper)));
}

VoteBatcher::VoteBatcher(Support::Duration delay, Support::Duration retryInterval, std::optional<VoteCache> cache,
                         Send send, std::shared_ptr<Support::Sleeper> sleeper)
    : m_delay(delay),
      m_retryInterval(retryInterval),
      m_cache(std::move(cache)),
      m_send(std::move(send)),
      m_pending(m_cache ? m_cache->read() : Votes{}),
      m_timer(std::move(sleeper))
{
}

void VoteBatcher::add(bool isUp, const QString& memeId)
{
    // A second vote on the same meme replaces the first.
    m_pending.insert(memeId, isUp);
    save();
    schedule(m_delay);
}

void VoteBatcher::remove(const QString& memeId)
{
    // Saves only when something was removed; an armed timer stays and flushes whatever remains.
    if (m_pending.remove(memeId) > 0)
        save();
}

void VoteBatcher::resumePending()
{
    // Sends votes loaded from the cache at once, unless a send is already armed.
    if (!m_pending.isEmpty() && !m_timer.isArmed())
        schedule(Support::Duration::zero());
}

Support::Task<void> VoteBatcher::flushNow()
{
    m_timer.cancel();
    co_await flush();
}

Support::Task<void> VoteBatcher::flush()
{
    if (m_pending.isEmpty())
        co_return;
    // Kept alive while the batch is out; the owner may let go meanwhile.
    const std::shared_ptr<VoteBatcher> self = shared_from_this();
    // The file still holds the batch while it is out, so a crash during the send loses nothing.
    const Votes batch = m_pending;
    m_pending.clear();
    bool sent = false;
    try {
        auto sending = m_send(batch);
        co_await std::move(sending);
        sent = true;
    } catch (...) {
        // Kept and tried again below.
    }
    if (!sent) {
        // Batch first, then newer votes on top: batch {a: up}, with a down and b up given during
        // the send, merges to {a: down, b: up}.
        Votes merged = batch;
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
            merged.insert(it.key(), it.value()); // a vote given during the send is newer
        m_pending = merged;
        // A vote given during the send has already armed the normal delay, which then carries the
        // retry.
        if (!m_timer.isArmed())
            schedule(m_retryInterval);
    }
    // After a success this writes only the votes that arrived during the send, often none.
    save();
}

void VoteBatcher::schedule(Support::Duration after)
{
    std::weak_ptr<VoteBatcher> weak = weak_from_this();
    m_timer.arm(after, [weak] { return flushIfAlive(weak); });
}

void VoteBatcher::save() const
{
    if (m_cache)
        m_cache->write(m_pending);
}

Support::Task<void> VoteBatcher::flushIfAlive(std::weak_ptr<VoteBatcher> batcher)
{
    if (const std::shared_ptr<VoteBatcher> self = batcher.lock())
        co_await self->flush();
}

} // namespace DataLayer
