#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace TestKit {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// A request as the loopback server received it.
struct ServedRequest {
    QByteArray method;
    // The request target exactly as sent: path, "?" and query.
    QByteArray target;
    QByteArray path;
    // The raw query text after "?", still percent-encoded; empty when there is none.
    QByteArray query;
    HeaderList headers;
    QByteArray body;

    // The first header of that name, compared without case.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

// What the server does with one request.
struct ServedAnswer {
    int status = 200;
    HeaderList headers;
    QByteArray body;
    // Real time to wait before answering (ordering only; never a delay a test is about).
    std::chrono::milliseconds delay{0};
    // Never answer; the handler is released when the server stops.
    bool stall = false;
    // Send the status line and headers, then close the connection before the body.
    bool dropConnection = false;
    // A body of this many filler bytes ('x'), made as it is sent, in place of `body`: answers far larger than
    // a test wants to hold in memory.
    qint64 generatedBytes = 0;
    // Send the body in chunks without a Content-Length. (Bodies sent in one piece may be compressed on the way
    // when the client accepts it; chunked ones and those whose headers name a Content-Encoding never are.)
    bool chunked = false;
    // Send this many bytes of the body, then hold the connection without sending more until the server stops.
    std::optional<qint64> stallAfterBytes;

    static ServedAnswer json(QByteArray body, int status = 200);
    static ServedAnswer redirect(int status, QByteArray location);
};

// An HTTP server on 127.0.0.1 with a free port, running on its own threads, scripted per method and path.
// Each request to a scripted (method, path) takes the next answer of its script; the last answer repeats.
// Unscripted requests get 404. Every request is recorded.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const;
    // http://127.0.0.1:<port> followed by `pathAndQuery` (which starts with "/").
    QUrl url(const QByteArray& pathAndQuery = "/") const;

    void script(const QByteArray& method, const QByteArray& path, QList<ServedAnswer> answers);
    void script(const QByteArray& method, const QByteArray& path, ServedAnswer answer)
    {
        script(method, path, QList<ServedAnswer>{std::move(answer)});
    }

    QList<ServedRequest> requests() const;
    // Wakes every stalled handler (they answer nothing).
    void releaseStalls();

    // A port on 127.0.0.1 where nothing listens.
    static int closedPort();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace TestKit
