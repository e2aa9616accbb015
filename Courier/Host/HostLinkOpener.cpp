#include "Courier/Host/HostLinkOpener.h"

#include <QDesktopServices>
#include <QSaveFile>
#include <cstdio>

namespace Courier {

HostLinkOpener::HostLinkOpener(QString linkFile) : m_linkFile(std::move(linkFile)) {}

bool HostLinkOpener::open(const QUrl& url)
{
    // The link goes to standard output on its own line first, whatever happens to it next: whoever runs the
    // sheet can always carry the stored item on by hand.
    const QByteArray line = url.toEncoded() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);

    bool handedOver = false;
    if (m_linkFile.isEmpty()) {
        handedOver = QDesktopServices::openUrl(url);
    } else {
        QSaveFile file(m_linkFile);
        handedOver = file.open(QIODevice::WriteOnly) && file.write(line) == line.size() && file.commit();
    }
    if (handedOver)
        m_handedOver = true;
    return handedOver;
}

} // namespace Courier
