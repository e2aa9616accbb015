#pragma once

#include <QUrl>

namespace Courier {

// The application object that opens URLs for an extension.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Hands the request over; true when it was taken. The outcome of the open itself is not waited for.
    virtual bool open(const QUrl& url) = 0;
};

} // namespace Courier
