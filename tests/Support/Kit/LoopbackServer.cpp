#include "Support/Kit/LoopbackServer.h"

#include <httplib.h>

#include <QHash>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace TestKit {

// Linear search ignoring case: the first matching header wins, and nullopt is returned if there is
// none.
std::optional<QByteArray> ServedRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

ServedAnswer ServedAnswer::json(QByteArray body, int status)
{
    ServedAnswer answer;
    answer.status = status;
    answer.headers = {{"Content-Type", "application/json"}};
    answer.body = std::move(body);
    return answer;
}

ServedAnswer ServedAnswer::redirect(int status, QByteArray location)
{
    ServedAnswer answer;
    answer.status = status;
    answer.headers = {{"Location", std::move(location)}};
    return answer;
}

// State is shared by the server's handler threads and the test thread. mutex guards released,
// scripts and requests. It lives on the heap so the handler can keep a stable pointer to it.
struct LoopbackServer::State {
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> ended = false;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    QHash<QByteArray, QList<ServedAnswer>> scripts;
    QList<ServedRequest> requests;

    void handle(const httplib::Request& request, httplib::Response& response)
    {
        ServedRequest served;
        served.method = QByteArray::fromStdString(request.method);
        served.target = QByteArray::fromStdString(request.target);
        // The target is split at the first '?': "/a?b=1" gives path "/a" and query "b=1".
        const qsizetype mark = served.target.indexOf('?');
        served.path = mark < 0 ? served.target : served.target.left(mark);
        served.query = mark < 0 ? QByteArray() : served.target.mid(mark + 1);
        for (const auto& [name, value] : request.headers)
            served.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
        served.body = QByteArray::fromStdString(request.body);

        std::optional<ServedAnswer> answer;
        {
            std::lock_guard lock(mutex);
            requests.append(served);
            // Keys look like "GET /a"; the query is not part of the key.
            auto it = scripts.find(served.method + ' ' + served.path);
            if (it != scripts.end() && !it->isEmpty())
                answer = it->size() > 1 ? it->takeFirst() : it->first();
        }
        // An unscripted key or an empty list gets 404.
        if (!answer) {
            response.status = 404;
            return;
        }
        {
            std::unique_lock lock(mutex);
            // A stall waits until release. A delay waits at most its duration, but release ends it
            // early.
            if (answer->stall)
                wake.wait(lock, [this] { return released; });
            else if (answer->delay.count() > 0)
                wake.wait_for(lock, answer->delay, [this] { return released; });
            // A stalled answer writes nothing, even after release.
            if (answer->stall)
                return; // the client has given up; whatever is written now goes nowhere
        }
        response.status = answer->status;
        std::string contentType;
        for (const auto& [name, value] : answer->headers) {
            // Content-Type is held back because httplib takes it as an argument of set_content and
            // the content providers.
            if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
                contentType = value.toStdString();
            else
                response.set_header(name.toStdString(), value.toStdString());
        }
        if (answer->dropConnection) {
            // The headers promise 1000 bytes, but the provider fails at once, so the client sees
            // the connection end mid-body.
            response.set_content_provider(
                1000, contentType.empty() ? "application/octet-stream" : contentType,
                [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        // A body in a content coding of its own is sent as scripted: the server would otherwise encode it again.
        const bool encoded = std::any_of(answer->headers.cbegin(), answer->headers.cend(), [](const auto& header) {
            return header.first.compare("Content-Encoding", Qt::CaseInsensitive) == 0;
        });
        if (encoded || answer->generatedBytes > 0 || answer->chunked || answer->stallAfterBytes) {
            streamBody(*answer, response, contentType.empty() ? "application/octet-stream" : contentType);
            return;
        }
        // Always with a length, so the client never waits for the connection to close to find the end.
        response.set_content(answer->body.toStdString(), contentType.empty() ? "text/plain" : contentType);
    }

    // Sends the body piece by piece as the connection takes it: generated filler or the scripted bytes.
    void streamBody(const ServedAnswer& answer, httplib::Response& response, const std::string& contentType)
    {
        // The length is either the generated filler size or the scripted body size.
        const qint64 total = answer.generatedBytes > 0 ? answer.generatedBytes : answer.body.size();
        // Copied because the providers run after handle() returns, when the answer it read is
        // gone.
        const QByteArray scripted = answer.body;
        const bool generated = answer.generatedBytes > 0;
        const std::optional<qint64> stallAfter = answer.stallAfterBytes;
        // Writes from `offset` up to the next piece boundary; false ends the connection.
        auto send = [this, total, scripted, generated, stallAfter](qint64 offset, httplib::DataSink& sink) {
            constexpr qint64 piece = 64 * 1024;
            static const std::string filler(piece, 'x');
            // On reaching the stall offset, the provider waits for release and then ends the
            // connection.
            if (stallAfter && offset >= *stallAfter) {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return released; });
                return false;
            }
            // Pieces are at most 64 KiB and never cross the stall offset. With total 100000 the
            // writes are 65536 and then 34464 bytes. With a stall offset of 1000, the first write
            // is 1000 bytes and the next call stalls.
            qint64 size = std::min(piece, total - offset);
            if (stallAfter)
                size = std::min(size, *stallAfter - offset);
            return generated ? sink.write(filler.data(), size_t(size))
                             : sink.write(scripted.constData() + offset, size_t(size));
        };
        if (answer.chunked) {
            response.set_chunked_content_provider(contentType, [send, total](size_t offset, httplib::DataSink& sink) {
                // The chunked provider must end the stream itself with done() once everything is
                // sent.
                if (qint64(offset) >= total) {
                    sink.done();
                    return true;
                }
                return send(qint64(offset), sink);
            });
        } else {
            response.set_content_provider(size_t(total), contentType,
                                          [send](size_t offset, size_t, httplib::DataSink& sink) {
                                              return send(qint64(offset), sink);
                                          });
        }
    }
};

LoopbackServer::LoopbackServer() : m_state(std::make_unique<State>())
{
    State* state = m_state.get();
    const auto handler = [state](const httplib::Request& request, httplib::Response& response) {
        state->handle(request, response);
    };
    // Every method on every path goes through handle().
    state->server.Get(".*", handler);
    state->server.Post(".*", handler);
    state->server.Put(".*", handler);
    state->server.Patch(".*", handler);
    state->server.Delete(".*", handler);
    state->server.Options(".*", handler);
    // One request per connection: an idle kept-alive connection would hold the server's stop for seconds.
    state->server.set_keep_alive_max_count(1);
    // Port 0 binding lets the system pick a free port.
    state->port = state->server.bind_to_any_port("127.0.0.1");
    if (state->port <= 0)
        throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
    state->thread = std::thread([state] {
        state->server.listen_after_bind();
        // Set when listening ends for any reason, so the wait below stops even if the loop never
        // started.
        state->ended = true;
    });
    // Until the loop runs, stop() would not reach it and the destructor would wait for ever.
    while (!state->server.is_running() && !state->ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop ended without running: join the thread and report the failure.
    if (!state->server.is_running()) {
        state->thread.join();
        throw std::runtime_error("loopback server: cannot listen");
    }
}

LoopbackServer::~LoopbackServer()
{
    // Stalls are released first so handlers blocked in waits can return before the server is
    // stopped and its thread joined.
    releaseStalls();
    m_state->server.stop();
    if (m_state->thread.joinable())
        m_state->thread.join();
}

int LoopbackServer::port() const
{
    return m_state->port;
}

QUrl LoopbackServer::url(const QByteArray& pathAndQuery) const
{
    return QUrl::fromEncoded("http://127.0.0.1:" + QByteArray::number(m_state->port) + pathAndQuery);
}

void LoopbackServer::script(const QByteArray& method, const QByteArray& path, QList<ServedAnswer> answers)
{
    std::lock_guard lock(m_state->mutex);
    // Replaces any earlier script for the same method and path.
    m_state->scripts.insert(method + ' ' + path, std::move(answers));
}

QList<ServedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(m_state->mutex);
    // Returns a copy taken under the lock, since handler threads append concurrently.
    return m_state->requests;
}

void LoopbackServer::releaseStalls()
{
    {
        std::lock_guard lock(m_state->mutex);
        // released is never reset, so after this call every later stall or delay ends at once.
        m_state->released = true;
    }
    m_state->wake.notify_all();
}

// Port 0 lets the system choose a port, and getsockname reads which one it chose. After the socket
// closes nothing listens there. If any step fails, port stays 0 and the call throws.
int LoopbackServer::closedPort()
{
    // Bind a port without listening, then let it go: connections to it are refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    if (port == 0)
        throw std::runtime_error("loopback server: no free port");
    return port;
}

} // namespace TestKit
