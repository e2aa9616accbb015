// Links that open the app (its own scheme and its web pages), and the links of notification rows. The input's
// lines are the URL, then a notification's content id, meme id, comment id and text.
#include "FuzzTarget.h"

#include "Domain/App/AppWeb.h"
#include "Domain/App/DeepLink.h"
#include "Domain/App/NotificationKind.h"
#include "Domain/App/UrlParts.h"
#include "Domain/Feed/Comments/CommentLink.h"

#include <QUrl>

DADUZED_FUZZ_TARGET(deep_link)
{
    const QStringList lines = Fuzz::text(data, size).split(u'\n');
    const auto line = [&](qsizetype index) -> std::optional<QString> {
        return index < lines.size() ? std::optional<QString>(lines.at(index)) : std::nullopt;
    };

    const Domain::AppWeb web(QStringLiteral("share.example.com"), QStringLiteral("web.example.com"),
                             QStringLiteral("old.example.com"));
    const QUrl url(lines.first());
    if (const auto link = Domain::DeepLink::url(url, web))
        (void)link->tab();
    (void)Domain::CommentLink::fromUrl(url, web);
    (void)Domain::UrlParts::pathComponents(url);
    (void)Domain::UrlParts::firstQueryValue(url, u"id");
    (void)Domain::UrlParts::pathExtension(url);
    (void)web.isOwnLink(url);

    for (const Domain::NotificationKind kind : Domain::allNotificationKinds()) {
        if (const auto link = Domain::DeepLink::forKind(kind, line(1), line(2), line(3), line(4).value_or(QString())))
            (void)link->tab();
    }
    return 0;
}
