// The head of web pages named in chat messages, read for their link cards. The input's first line is the answer's
// Content-Type (empty: none); the rest is the page, also fed in small pieces to the head-end watcher.
#include "FuzzTarget.h"

#include "DataLayer/LinkPreviews/LinkPageHead.h"

#include <QUrl>

DADUZED_FUZZ_TARGET(link_page)
{
    const QByteArray input = Fuzz::bytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray typeLine = lineEnd < 0 ? QByteArray() : input.left(lineEnd);
    const QByteArray page = lineEnd < 0 ? input : input.mid(lineEnd + 1);
    const std::optional<QByteArray> contentType = typeLine.isEmpty() ? std::nullopt : std::optional<QByteArray>(typeLine);

    const DataLayer::LinkPageHead head =
        DataLayer::LinkPageHead::read(page, contentType, QUrl(QStringLiteral("https://page.example.com/a/b?c=d")));
    if (head.imageURL)
        (void)head.imageURL->toString();
    (void)DataLayer::isHtmlContentType(contentType);

    const auto watcher = DataLayer::headEndWatcher();
    for (qsizetype at = 0; at < page.size(); at += 7) {
        if (watcher(QByteArrayView(page).sliced(at, std::min<qsizetype>(7, page.size() - at))))
            break;
    }
    return 0;
}
