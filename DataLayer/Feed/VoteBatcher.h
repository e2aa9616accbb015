#pragma once

#include "DataLayer/Feed/FlushTimer.h"
#include "DataLayer/Feed/VoteCache.h"

#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace DataLayer {

// Holds the viewer's latest vote per meme and sends all of them in one request once the viewer pauses for
// `delay`. A failed batch goes back into the pending votes (a newer vote for a meme wins) and is tried again
// `retryInterval` later. With a cache, the pending votes are kept in its file and the next construction starts
// from them. Nothing fails to the caller. Main thread only; make it with `make`, as its timer holds it weakly.
class VoteBatcher : public std::enable_shared_from_this<VoteBatcher> {
public:
    // Meme id to true for up, false for down.
    using Votes = QMap<QString, bool>;
    using Send = std::function<Support::Task<void>(Votes)>;

    static std::shared_ptr<VoteBatcher> make(Support::Duration delay, Support::Duration retryInterval,
                                             std::optional<VoteCache> cache, Send send,
                                             std::shared_ptr<Support::Sleeper> sleeper);

    // Sets the meme's vote, replacing an earlier one, and restarts the wait.
    void add(bool isUp, const QString& memeId);
    // Drops the meme's pending vote; the armed wait is left as it is.
    void remove(const QString& memeId);
    // With pending votes and no armed wait: a flush at once, in its own task (not awaited).
    void resumePending();
    // Cancels the armed wait and sends what is pending.
    Support::Task<void> flushNow();
    Support::Task<void> flush();

    Votes pending() const { return m_pending; }
    bool isTimerArmed() const { return m_timer.isArmed(); }

private:
    VoteBatcher(Support::Duration delay, Support::Duration retryInterval, std::optional<VoteCache> cache, Send send,
                std::shared_ptr<Support::Sleeper> sleeper);

    void schedule(Support::Duration after);
    void save() const;
    static Support::Task<void> flushIfAlive(std::weak_ptr<VoteBatcher> batcher);

    Support::Duration m_delay;
    Support::Duration m_retryInterval;
    std::optional<VoteCache> m_cache;
    Send m_send;
    Votes m_pending;
    FlushTimer m_timer;
};

} // namespace DataLayer
