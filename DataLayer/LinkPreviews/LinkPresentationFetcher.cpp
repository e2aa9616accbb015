/*
 * Fetches a linked page's head and optional preview picture under one deadline. fetch checks the
 * link, then sends a capped page request that stops once the head's end arrives. It parses the
 * head in the thread pool with LinkPageHead::read and, if time is left, fetches the picture bytes.
 * Both requests are built by pageFetchRequest with the same redirect and destination rules. Their
 * time limits come from what remains until a deadline taken from the clock's uptime. A failed page
 * exchange gives none; a failed picture only leaves imageData unset.
 */
#include "DataLayer/LinkPreviews/LinkPresentationFetcher.h"

#include "DataLayer/LinkPreviews/LinkPageHead.h"
#include "Support/Async/InPool.h"

namespace DataLayer {

namespace {

// The rules every exchange of a page fetch follows; `remaining` is what is left of the fetch's time.
Platform::HttpRequest pageFetchRequest(const QUrl& url, bool allowsLoopback, std::chrono::milliseconds remaining)
{
    Platform::HttpRequest request;
    request.url = url;
    request.allowsPlainHttp = true;
    request.maximumRedirects = LinkPresentationFetcher::maximumRedirects;
    request.destinations = allowsLoopback ? Platform::HttpRequest::Destinations::publicOrLoopback
                                          : Platform::HttpRequest::Destinations::publicOnly;
    // Idle and total limits both equal the remaining time, so no single exchange can outlast the
    // fetch's deadline.
    request.idleLimit = remaining;
    request.totalLimit = remaining;
    return request;
}

std::chrono::milliseconds millisecondsLeft(Support::Duration deadline, Support::Duration now)
{
    // duration_cast truncates toward zero, so less than a millisecond left gives 0, and a passed
    // deadline gives a negative count.
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
}

} // namespace

LinkPresentationFetcher::LinkPresentationFetcher(std::shared_ptr<Platform::Http> http, std::shared_ptr<Support::Clock> clock,
                                                 Support::Duration timeout, bool allowsLoopback)
    : m_http(std::move(http)), m_clock(std::move(clock)), m_timeout(timeout), m_allowsLoopback(allowsLoopback)
{
}

Support::Task<std::optional<FetchedLinkMetadata>> LinkPresentationFetcher::fetch(QUrl url, Support::CancelToken token)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        co_return std::nullopt;
    QUrl page = url;
    page.setUserInfo(QString()); // no credentials, whatever the link carries
    page.setFragment(QString());
    // Members are copied into locals before the first suspension; after the deadline is computed,
    // the body reads only these copies.
    const auto http = m_http;
    const auto clock = m_clock;
    const bool allowsLoopback = m_allowsLoopback;
    // Example: a 10 s timeout at uptime 100 s gives a deadline of 110 s, and the page request gets
    // about 10000 ms.
    const Support::Duration deadline = clock->uptime() + m_timeout;

    Platform::HttpRequest request = pageFetchRequest(page, allowsLoopback, millisecondsLeft(deadline, clock->uptime()));
    request.headers = {{"Accept", "text/html,application/xhtml+xml;q=0.9,*/*;q=0.1"}};
    request.maximumBytes = maximumPageBytes;
    request.cutsAtMaximum = true;
    // A fresh watcher is made per fetch, as each keeps the tail of earlier pieces in its own
    // shared buffer.
    request.stopsAfter = headEndWatcher();
    const std::optional<Platform::HttpResponse> answered = co_await answerOrNone(http, request, token);
    if (!answered)
        co_return std::nullopt;
    const Platform::HttpResponse& response = *answered;
    if (response.status < 200 || response.status > 299)
        co_return std::nullopt;
    const std::optional<QByteArray> contentType = response.header("Content-Type");
    // A missing Content-Type header counts as not HTML, as do types such as text/plain.
    if (!isHtmlContentType(contentType))
        co_return std::nullopt;
    // What follows the head is not read, also when it came in the same piece as the head's end. Parsing up to a
    // mebibyte is work for the thread pool.
    const QByteArray body = response.body;
    // The response's URL, not the link, is what relative picture addresses are resolved against.
    const QUrl pageURL = response.url;
    auto parse = Support::inPool([body, contentType, pageURL] {
        // The lowered copy makes the search case-insensitive. For
        // "<head><title>A</title></HEAD><body>" the text before "</HEAD" is read, and nothing from
        // the mark on is parsed.
        const qsizetype headEnd = body.toLower().indexOf("</head");
        return LinkPageHead::read(headEnd < 0 ? body : body.left(headEnd), contentType, pageURL);
    });
    const LinkPageHead head = co_await std::move(parse);

    FetchedLinkMetadata metadata;
    metadata.title = head.title;
    metadata.isVideo = head.isVideo;
    // The time left is measured again after the page and the parse, so a slow page can leave no
    // time for the picture.
    const std::chrono::milliseconds left = millisecondsLeft(deadline, clock->uptime());
    if (head.imageURL && left.count() > 0) {
        Platform::HttpRequest picture = pageFetchRequest(*head.imageURL, allowsLoopback, left);
        picture.headers = {{"Accept", "image/*"}};
        picture.maximumBytes = maximumPictureBytes;
        // A picture that cannot be had leaves the card without one.
        const std::optional<Platform::HttpResponse> answer = co_await answerOrNone(http, picture, token);
        // A cancellation during the picture exchange drops the whole result, including the title
        // already found.
        if (token.isCancelled())
            co_return std::nullopt;
        // An empty body counts as no picture, like a failed exchange or a status outside 200 to
        // 299.
        if (answer && answer->status >= 200 && answer->status <= 299 && !answer->body.isEmpty())
            metadata.imageData = answer->body;
    }
    co_return metadata;
}

} // namespace DataLayer
