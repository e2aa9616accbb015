#pragma once

#include "Domain/Chat/ChatLiveUpdates.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// Who else is typing in the open conversation, from the live channel's full lists. Each entry lapses at its
// end time; one timer (on the monotonic clock) wakes at the earliest end. Main thread only.
class ChatTypists : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList names READ names NOTIFY namesChanged)
    // The banner above the input field; null when nobody types.
    Q_PROPERTY(QVariant text READ textForView NOTIFY namesChanged)

public:
    // `clock` tells the time the entries' end times are compared with; `sleeper` waits for the next end.
    ChatTypists(std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::Sleeper> sleeper,
                QObject* parent = nullptr);
    ~ChatTypists() override;

    // The usernames of the people typing, in order.
    const QStringList& names() const { return m_names; }
    const QList<Domain::ChatTypist>& typists() const { return m_typists; }
    std::optional<QString> text() const { return text(m_names); }
    // Whether a timer waits for the next entry to lapse.
    bool isExpiring() const { return m_expiry.has_value(); }

    // Everyone typing now, as the live channel says; the viewer is never listed. People already listed keep
    // their places; newcomers follow them, the one whose entry lapses first first.
    void update(const QList<Domain::ChatTypist>& typists, const std::optional<QString>& viewerId);
    // Drops the lapsed entries and sets the timer for the next one.
    void expire();

    static std::optional<QString> text(const QStringList& names);

    QVariant textForView() const;

Q_SIGNALS:
    void namesChanged();

private:
    std::shared_ptr<Support::Clock> m_clock;
    std::shared_ptr<Support::Sleeper> m_sleeper;
    QStringList m_names;
    QList<Domain::ChatTypist> m_typists;
    std::optional<Support::CancelSource> m_expiry;
};

} // namespace Presentation
