/*
 * Wires the catalogue into cpp-httplib handlers. Each JSON route asks SampleCatalog for records,
 * serialises them compactly and sends them as application/json, and the media route returns stored
 * bytes or a 404. Handlers hold a reference to the catalogue, so it must outlive the server.
 * `origin` is called on every request, so the port it reports can be set after the routes are
 * installed.
 */
#include "tools/sample-server/SampleRoutes.h"

#include <QJsonDocument>
#include <httplib.h>

namespace SampleServer {

namespace {

constexpr const char* apiBase = "/api/drollhub/v3/";

void sendJSON(httplib::Response& response, const QJsonDocument& document)
{
    const QByteArray body = document.toJson(QJsonDocument::Compact);
    response.set_content(body.constData(), size_t(body.size()), "application/json");
}

QString parameter(const httplib::Request& request, const char* name)
{
    // A missing parameter yields an empty QString instead of an error.
    return request.has_param(name) ? QString::fromStdString(request.get_param_value(name)) : QString();
}

int number(const httplib::Request& request, const char* name, int fallback)
{
    // Falls back when the parameter is missing or is not a whole number. For example, limit=abc or
    // no limit gives 25 on the GIF routes. Negative numbers pass through unchanged.
    bool ok = false;
    const int value = parameter(request, name).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

void installRoutes(httplib::Server& server, const SampleCatalog& catalog, std::function<QString()> origin,
                   std::function<void(const QString&)> log)
{
    const std::string api = apiBase;

    // Promoted: the whole library, so the grid starts full.
    server.Get(api + "creation/promoted_memes.php", [&catalog, origin](const httplib::Request&, httplib::Response& response) {
        sendJSON(response, QJsonDocument(catalog.templateRecords(catalog.memes(), origin())));
    });
    // The library in one page: page 0 holds everything, later pages are empty.
    server.Get(api + "get_createable_memes.php", [&catalog, origin](const httplib::Request& request, httplib::Response& response) {
        const int page = number(request, "page", 0);
        // Any page other than 0, negative ones included, gets an empty list.
        const QList<SampleMeme> memes = page == 0 ? catalog.memes() : QList<SampleMeme>{};
        sendJSON(response, QJsonDocument(catalog.templateRecords(memes, origin())));
    });
    server.Get(api + "creation/search.php", [&catalog, origin](const httplib::Request& request, httplib::Response& response) {
        sendJSON(response, QJsonDocument(catalog.templateRecords(catalog.searchMemes(parameter(request, "query")), origin())));
    });

    server.Get("/v1/gifs/trending", [&catalog, origin](const httplib::Request& request, httplib::Response& response) {
        sendJSON(response, QJsonDocument(catalog.gifPage(catalog.gifs(), number(request, "offset", 0),
                                                         number(request, "limit", 25), origin())));
    });
    server.Get("/v1/gifs/search", [&catalog, origin](const httplib::Request& request, httplib::Response& response) {
        sendJSON(response, QJsonDocument(catalog.gifPage(catalog.searchGIFs(parameter(request, "q")),
                                                         number(request, "offset", 0), number(request, "limit", 25),
                                                         origin())));
    });

    // The character class has no slash, so only a single path segment after /media/ matches. An
    // unknown name still reaches the handler and gets a 404.
    server.Get(R"(/media/([A-Za-z0-9._-]+))", [&catalog](const httplib::Request& request, httplib::Response& response) {
        const std::optional<MediaFile> file = catalog.media(QString::fromStdString(request.matches[1].str()));
        if (!file) {
            response.status = 404;
            return;
        }
        response.set_content(file->bytes.constData(), size_t(file->bytes.size()), file->contentType.constData());
    });

    server.set_logger([log](const httplib::Request& request, const httplib::Response& response) {
        // `log` may be an empty std::function, so it is checked before each call.
        if (log)
            log(QStringLiteral("%1 %2 -> %3")
                    .arg(QString::fromStdString(request.method), QString::fromStdString(request.path))
                    .arg(response.status));
    });
}

} // namespace SampleServer
