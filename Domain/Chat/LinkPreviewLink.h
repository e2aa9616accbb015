#pragma once

#include "Domain/App/AppWeb.h"

#include <QString>
#include <QUrl>

namespace Domain {

// Which links can have a preview card, and the site name a card shows.
namespace LinkPreviewLink {

// An http(s) link on a dotted host, not to a picture file and not one of the app's own pages.
bool isPreviewable(const QUrl& url, const AppWeb& web);
// "YouTube" for a video, the name of a well-known service, else the host in lower case without one leading
// "www.", "m." or "mobile.".
QString siteName(const QUrl& url);

} // namespace LinkPreviewLink

} // namespace Domain
