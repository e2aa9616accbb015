#pragma once

#include "Support/Kit/RunSync.h"

#include <optional>

namespace AccountsTesting {

// Runs the task and gives the kind of the E it failed with; none when it succeeded. Other failures propagate.
template<typename E, typename T>
std::optional<typename E::Kind> kindOf(Support::Task<T> task)
{
    try {
        TestKit::runSync(std::move(task));
    } catch (const E& error) {
        return error.kind();
    }
    return std::nullopt;
}

// A refusal that carries the server's text, as the data layer's errors do.
class ServerRefusal final : public Support::Error {
public:
    explicit ServerRefusal(QString reason) : Support::Error(QStringLiteral("refused")), m_reason(std::move(reason)) {}
    std::optional<QString> serverReason() const override { return m_reason; }

private:
    QString m_reason;
};

} // namespace AccountsTesting
