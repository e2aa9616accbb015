#pragma once

#include "tools/sample-server/SampleCatalog.h"

#include <QString>
#include <functional>

namespace httplib {
class Server;
}

namespace SampleServer {

// Serves the catalogue as the app's API server (the template list, promoted and search endpoints, bare JSON
// lists) and as the GIF service (trending and search pages), plus the pictures under /media/. `origin` is the
// server's own "http://127.0.0.1:<port>"; `log` hears one line per request.
void installRoutes(httplib::Server& server, const SampleCatalog& catalog, std::function<QString()> origin,
                   std::function<void(const QString&)> log);

} // namespace SampleServer
