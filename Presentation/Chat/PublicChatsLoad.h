#pragma once

#include "Domain/Chat/ChatThread.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Clock.h"
#include "Support/Async/SharedTask.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// The public rooms the inbox shows: their load state, when they are next due to be fetched, at most one
// running load, and a generation that makes the answer of a load from before a reset harmless. It knows no
// use case: it runs the fetch it is given. Confined to the main thread.
class PublicChatsLoad : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)

public:
    using Threads = QList<Domain::ChatThread>;
    using Fetch = std::function<Support::Task<Threads>()>;

    static constexpr double secondsAfterSuccess = 300;
    static constexpr double secondsAfterFailure = 60;

    // `clock`'s wall time decides when the list is due again.
    explicit PublicChatsLoad(std::shared_ptr<Support::Clock> clock, QObject* parent = nullptr);
    ~PublicChatsLoad() override;

    const LoadState<Threads>& state() const { return m_state; }
    // The owner puts cached rooms in and writes changed rooms back.
    void setState(LoadState<Threads> state);
    // True when never loaded, after a reset, or once the due time has come.
    bool isDue() const;
    // Loads with `fetch`, or waits for the load already running (whose own fetch is then used).
    Support::Task<void> load(Fetch fetch);
    // Forgets the list (the account changed): `loading`, due at once, a running load's answer dropped.
    void reset();

    QString stateKindName() const { return loadKindName(m_state.kind()); }

Q_SIGNALS:
    void stateChanged();

private:
    Support::Task<void> runLoad(Fetch fetch, qint64 generation);

    std::shared_ptr<Support::Clock> m_clock;
    LoadState<Threads> m_state = LoadState<Threads>::loading();
    std::optional<Support::Date> m_dueAt;
    std::optional<Support::SharedTask<void>> m_running;
    qint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
