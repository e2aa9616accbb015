#pragma once

#include "Domain/Chat/InboxUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <memory>

namespace Presentation {

// Opens a chat known only by its id (as from a link): fetches it once and shows it as a load state. A chat
// once found stays. Confined to the main thread.
class LinkedChatViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString threadId READ threadId CONSTANT)
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)

public:
    LinkedChatViewModel(QString threadId, std::shared_ptr<Domain::InboxUseCases> inbox, QObject* parent = nullptr);
    ~LinkedChatViewModel() override;

    const QString& threadId() const { return m_threadId; }
    const LoadState<Domain::ChatThread>& state() const { return m_state; }

    // Fetches the chat unless it is already shown; a failed or missing one keeps its state until the answer.
    Support::Task<void> load();

    Q_INVOKABLE void startLoad();
    QString stateKindName() const { return loadKindName(m_state.kind()); }

Q_SIGNALS:
    void stateChanged();

private:
    const QString m_threadId;
    std::shared_ptr<Domain::InboxUseCases> m_inbox;
    LoadState<Domain::ChatThread> m_state = LoadState<Domain::ChatThread>::loading();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
