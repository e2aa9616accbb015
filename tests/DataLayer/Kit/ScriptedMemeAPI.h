#pragma once

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/MemeAPI.h"
#include "Support/Async/Completion.h"

#include <QHash>
#include <QList>
#include <exception>
#include <optional>

namespace TestKit {

// A MemeAPI that answers from a script and records every request.
//
// Replies are scripted per path: each request to the path takes the next reply, and the last one repeats.
// A request to a path without a script fails with APIError::http(404). `hold(path)` makes later requests to the
// path wait until `release(path)`; a cancelled token ends a waiting request with Support::CancellationError.
class ScriptedMemeAPI final : public DataLayer::MemeAPI {
public:
    struct Reply {
        QByteArray bytes;
        std::exception_ptr failure;

        static Reply answer(QByteArray bytes) { return Reply{std::move(bytes), nullptr}; }
        template<typename E>
        static Reply fail(E error)
        {
            return Reply{{}, std::make_exception_ptr(std::move(error))};
        }
    };

    void script(const QString& path, QList<Reply> replies);
    void answer(const QString& path, QByteArray bytes) { script(path, {Reply::answer(std::move(bytes))}); }
    template<typename E>
    void fail(const QString& path, E error)
    {
        script(path, {Reply::fail(std::move(error))});
    }

    void hold(const QString& path);
    void release(const QString& path);
    // Requests waiting on a held path.
    int waiting(const QString& path) const;

    // What savedCopy gives for requests to the path (none by default).
    void setSavedCopy(const QString& path, std::optional<QByteArray> bytes);

    QList<DataLayer::APIRequest> requests() const { return m_requests; }
    QList<DataLayer::APIRequest> requests(const QString& path) const;

    Support::Task<QByteArray> send(DataLayer::APIRequest request, Support::CancelToken token = {}) override;
    Support::Task<std::optional<QByteArray>> savedCopy(DataLayer::APIRequest request) override;

private:
    Reply nextReply(const QString& path);

    QHash<QString, QList<Reply>> m_scripts;
    QHash<QString, QList<Support::Completion<void>>> m_waiters;
    QHash<QString, bool> m_held;
    QHash<QString, std::optional<QByteArray>> m_savedCopies;
    QList<DataLayer::APIRequest> m_requests;
};

} // namespace TestKit
