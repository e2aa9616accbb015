#pragma once

#include "Domain/App/ReviewPrompts.h"

#include <QObject>
#include <memory>

namespace Presentation {

// Turns the app's happy moments into requests for the store-review prompt: each growth of `asks` is one
// request, which the containing app passes on to the platform. The policy does all counting and spacing.
// Confined to the main thread.
class ReviewMoments : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 asks READ asks NOTIFY asksChanged)

public:
    explicit ReviewMoments(std::shared_ptr<Domain::ReviewPromptPolicy> policy, QObject* parent = nullptr);

    qint64 asks() const { return m_asks; }
    void record(Domain::ReviewMoment moment);

Q_SIGNALS:
    void asksChanged();

private:
    std::shared_ptr<Domain::ReviewPromptPolicy> m_policy;
    qint64 m_asks = 0;
};

} // namespace Presentation
