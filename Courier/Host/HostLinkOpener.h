#pragma once

#include "Courier/Extension/LinkOpener.h"

#include <QString>

namespace Courier {

// How courier-share hands the app link over: to the desktop's URL handler, or into a file when one is named.
// Either way the link is first printed on its own line on standard output, whether or not handing it over
// works. No shell is involved.
class HostLinkOpener : public LinkOpener {
public:
    // `linkFile` empty: the desktop's URL handler.
    explicit HostLinkOpener(QString linkFile);

    bool open(const QUrl& url) override;
    // Whether a link was handed over.
    bool handedOver() const { return m_handedOver; }

private:
    QString m_linkFile;
    bool m_handedOver = false;
};

} // namespace Courier
