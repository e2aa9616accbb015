// herald-service: runs the notification service on one push request, as the notification host would.
//
//   herald-service [options] [request.json | -]
//
// Reads the request (see PushRequestJson.h) from the file or standard input, hands it to the service,
// calls the expiry when the deadline passes, and writes the delivered content as JSON.
// Exit status: 0 delivered once; 1 bad arguments, an unreadable or malformed request, or an unwritable
// result; 2 the content handler was not called exactly once.

#include "Domain/App/PushAttachment.h"
#include "Herald/Host/PushRequestJson.h"
#include "Herald/Host/ServiceRun.h"
#include "Herald/Service/AttachmentDownloader.h"
#include "Platform/Paths.h"
#include "Support/Async/Spawn.h"
#include "Support/Json/JsonError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>

namespace {

// The process exit codes; main and run return these values.
enum ExitStatus { delivered = 0, badInput = 1, brokenDelivery = 2 };

// The settings taken from the command line. The download options go to the AttachmentDownloader
// unchanged.
struct Options {
    QString requestPath;
    QString outputPath;
    // Passed on as the runService deadline. parseArguments keeps it between 0 and 86400 seconds.
    double deadlineSeconds = 30;
    Herald::DownloadOptions download;
};

// Every diagnostic goes to standard error, prefixed with the program name, so standard output
// carries only the JSON result.
void complain(const QString& message)
{
    std::fprintf(stderr, "herald-service: %s\n", qPrintable(message));
}

// Returns none, after printing why, for any argument the checks refuse; main then exits with
// status 1.
std::optional<Options> parseArguments(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Attaches the media named in a push payload to the notification and writes the delivered content as JSON.\n"
        "\n"
        "The request (a file, or standard input):\n"
        "  {\"identifier\": \"N1\", \"title\": \"...\", \"subtitle\": \"...\", \"body\": \"...\",\n"
        "   \"userInfo\": {\"att\": {\"1\": \"https://host/meme.gif\"}}}\n"
        "  \"identifier\" is required; the texts default to empty. \"userInfo\" is the push payload: the attachment's\n"
        "  address is the first text, by key order, of its \"att\" object (at the top level, else under \"custom\").\n"
        "  Only https addresses are fetched (and http to loopback with --allow-loopback-http).\n"
        "\n"
        "The delivered content:\n"
        "  {\"identifier\": \"N1\", \"title\": \"...\", \"subtitle\": \"...\", \"body\": \"...\",\n"
        "   \"attachments\": [{\"identifier\": \"meme\", \"file\": \"/absolute/path.gif\", \"type\": \"gif\"}]}\n"
        "  \"type\" is gif, png, jpeg, webp or mp4, read from the file's bytes; the file's extension agrees with it.\n"
        "\n"
        "Settings: it reads no deployment settings (those are parlor-host's); downloads go to a private folder in\n"
        "XDG_CACHE_HOME unless --download-folder names one.\n"
        "\n"
        "Exit status: 0 delivered once; 1 bad arguments, an unreadable or malformed request, or an unwritable\n"
        "result; 2 the content handler was not called exactly once."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("request"),
                                 QStringLiteral("The push request JSON file; \"-\" or nothing reads standard input."));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write the delivered content to <file> instead of standard output."),
                                    QStringLiteral("file"));
    const QCommandLineOption deadline(QStringLiteral("deadline"),
                                      QStringLiteral("Seconds before the expiry call (default 30)."),
                                      QStringLiteral("seconds"), QStringLiteral("30"));
    const QCommandLineOption folder(QStringLiteral("download-folder"),
                                    QStringLiteral("Private folder for downloaded attachments (default: the "
                                                   "program's private temporary folder)."),
                                    QStringLiteral("folder"));
    const QCommandLineOption maximumBytes(QStringLiteral("max-bytes"),
                                          QStringLiteral("Largest attachment in bytes (default 52428800)."),
                                          QStringLiteral("bytes"));
    const QCommandLineOption loopbackHttp(QStringLiteral("allow-loopback-http"),
                                          QStringLiteral("Also fetch plain http from loopback addresses (tests)."));
    parser.addOptions({output, deadline, folder, maximumBytes, loopbackHttp});
    // process exits the program itself on --help or on a parse error, so the checks below see only
    // parsed input.
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    // A second file name is refused rather than ignored.
    if (positional.size() > 1) {
        complain(QStringLiteral("expected at most one request file"));
        return std::nullopt;
    }
    Options options;
    // Giving no positional argument means standard input, the same as "-".
    options.requestPath = positional.value(0, QStringLiteral("-"));
    options.outputPath = parser.value(output);

    bool ok = false;
    // When the option is absent, the default "30" is parsed here. Text such as "abc" fails, and ok
    // reports the failure.
    options.deadlineSeconds = parser.value(deadline).toDouble(&ok);
    // Written as !(x >= 0) so that a NaN, which fails every comparison, is refused too. The upper
    // limit is one day, 86400 seconds.
    if (!ok || !(options.deadlineSeconds >= 0) || options.deadlineSeconds > 24 * 3600) {
        complain(QStringLiteral("--deadline wants a number of seconds"));
        return std::nullopt;
    }
    // Parsed only when given; otherwise the DownloadOptions default stays.
    if (parser.isSet(maximumBytes)) {
        options.download.maximumBytes = parser.value(maximumBytes).toLongLong(&ok);
        if (!ok || options.download.maximumBytes <= 0) {
            complain(QStringLiteral("--max-bytes wants a positive number"));
            return std::nullopt;
        }
    }
    options.download.allowsLoopbackHttp = parser.isSet(loopbackHttp);
    // Absolute, so the delivered content names its files wherever it is read from.
    options.download.folder = QDir::cleanPath(QDir().absoluteFilePath(
        parser.isSet(folder) ? parser.value(folder) : Platform::Paths::standard().temporary() + QStringLiteral("/Herald")));
    return options;
}

std::optional<QByteArray> readRequest(const QString& path)
{
    QFile file;
    // QFile::open with a FILE* wraps the standard input that is already open. The comma expression
    // sets the name before a named file is opened.
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        complain(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // For standard input, this reads until the end of input.
    return file.readAll();
}

bool writeResult(const QString& path, const QByteArray& json)
{
    if (path.isEmpty()) {
        QFile out;
        // Success needs the whole document written and flushed. A failure here prints nothing, and
        // run turns it into status 1.
        return out.open(stdout, QIODevice::WriteOnly) && out.write(json) == json.size() && out.flush();
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file untouched.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(json) != json.size() || !out.commit()) {
        complain(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
        return false;
    }
    return true;
}

// Returns the exit status. Exceptions from the service run are not caught here; runAndQuit catches
// them.
QCoro::Task<int> run(Options options, Herald::NotificationRequest request)
{
    auto service = Herald::NotificationService::create(
        std::make_shared<Herald::AttachmentDownloader>(options.download));
    // duration_cast truncates the fractional seconds toward zero, to the unit of
    // Support::Duration.
    const auto deadline = std::chrono::duration_cast<Support::Duration>(
        std::chrono::duration<double>(options.deadlineSeconds));
    // Copied before the request is moved into runService, because the result JSON needs it
    // afterwards.
    const QString identifier = request.identifier;
    const Herald::ServiceRunResult result = co_await Herald::runService(
        service, std::move(request), deadline, std::make_shared<Support::SystemSleeper>());

    // Zero calls, as when only the expiry ran, and more than one call both end with status 2.
    if (result.handlerCalls != 1 || !result.delivered) {
        complain(QStringLiteral("the content handler was called %1 times").arg(result.handlerCalls));
        co_return brokenDelivery;
    }
    const QJsonObject json = Herald::deliveredContentJson(identifier, *result.delivered);
    // A failed write gives status 1, matching the usage text's "unwritable result".
    co_return writeResult(options.outputPath, QJsonDocument(json).toJson(QJsonDocument::Indented)) ? delivered
                                                                                                    : badInput;
}

QCoro::Task<void> runAndQuit(Options options, Herald::NotificationRequest request)
{
    // Starts at 2, so that an exception from the run, after its message, still ends the program
    // with brokenDelivery.
    int status = brokenDelivery;
    try {
        status = co_await run(std::move(options), std::move(request));
    } catch (const std::exception& error) {
        complain(QString::fromLocal8Bit(error.what()));
    }
    // Ends app.exec() in main with this status, whichever way the run ended.
    QCoreApplication::exit(status);
}

} // namespace

int main(int argc, char** argv)
{
    Platform::Paths::provideRuntimeFolder();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("herald-service"));

    // Each failure before the event loop returns 1 directly; nothing asynchronous has started yet.
    const auto options = parseArguments(app);
    if (!options)
        return badInput;
    const auto bytes = readRequest(options->requestPath);
    if (!bytes)
        return badInput;
    Herald::NotificationRequest request;
    try {
        // Only JsonError is caught here: for example, a request without "identifier" or with a
        // field of the wrong type.
        request = Herald::readPushRequest(*bytes);
    } catch (const Support::Json::JsonError& error) {
        complain(QStringLiteral("malformed request: %1").arg(error.message()));
        return badInput;
    }

    // A refused address still delivers the notification, without the attachment: say why there is none.
    if (const auto url = Domain::PushAttachment::url(request.content.userInfo);
        url && !Herald::AttachmentDownloader::isAllowedSource(*url, options->download))
        complain(QStringLiteral("not fetching %1: only https addresses are fetched%2")
                     .arg(url->toString(QUrl::RemoveUserInfo),
                          url->scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral(" (http only to loopback, with --allow-loopback-http)")
                              : QString()));

    // Deferred to the first turn of the event loop, because QCoreApplication::exit has no effect
    // until exec is running. Capturing by reference holds because main's locals live until exec
    // returns; the options are copied and the request is moved into the run.
    QTimer::singleShot(0, &app, [&options, &request]() { Support::spawn(runAndQuit(*options, std::move(request))); });
    // Returns the status that runAndQuit passes to exit.
    return app.exec();
}
