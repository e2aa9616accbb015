// sample-server: the demo's stand-in for the app's API server and the GIF service.
//
//   sample-server [--port N] [--port-file FILE] [--quiet]
//
// Listens on 127.0.0.1 only (a free port unless --port is given), prints "listening on http://127.0.0.1:<port>"
// and, with --port-file, writes the port number there once it accepts connections. Stops on SIGINT or SIGTERM.

#include "Platform/Paths.h"
#include "tools/sample-server/SampleCatalog.h"
#include "tools/sample-server/SampleRoutes.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <httplib.h>
#include <thread>

int main(int argc, char** argv)
{
    Platform::Paths::provideRuntimeFolder();
    // Drawing needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sample-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves sample templates and GIFs on 127.0.0.1 for the demo."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (default: a free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("Write the port to <file> once listening."),
                                            QStringLiteral("file"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("Do not log requests."));
    parser.addOptions({portOption, portFileOption, quietOption});
    parser.process(app);

    bool ok = false;
    const int requestedPort = parser.value(portOption).toInt(&ok);
    if (!ok || requestedPort < 0 || requestedPort > 65535) {
        std::fprintf(stderr, "sample-server: --port wants a number from 0 to 65535\n");
        return 1;
    }

    // The signals are taken by sigwait below, not by whichever thread they happen to hit.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QTemporaryDir scratch;
    const SampleServer::SampleCatalog catalog = SampleServer::SampleCatalog::make(scratch.path());

    httplib::Server server;
    std::atomic<int> port{0};
    const bool quiet = parser.isSet(quietOption);
    SampleServer::installRoutes(
        server, catalog, [&port] { return QStringLiteral("http://127.0.0.1:%1").arg(port.load()); },
        [quiet](const QString& line) {
            if (!quiet)
                std::fprintf(stderr, "sample-server: %s\n", qPrintable(line));
        });

    const char* host = "127.0.0.1";
    if (requestedPort == 0) {
        port = server.bind_to_any_port(host);
    } else {
        port = server.bind_to_port(host, requestedPort) ? requestedPort : -1;
    }
    if (port <= 0) {
        std::fprintf(stderr, "sample-server: cannot listen on 127.0.0.1\n");
        return 1;
    }

    // The socket already listens after binding: connections made from here on wait for the accept loop.
    std::thread listening([&server] { server.listen_after_bind(); });
    std::printf("sample-server: listening on http://127.0.0.1:%d\n", port.load());
    std::fflush(stdout);
    if (parser.isSet(portFileOption)) {
        QSaveFile file(parser.value(portFileOption));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(port.load()) + '\n') < 0 || !file.commit())
            std::fprintf(stderr, "sample-server: cannot write the port file\n");
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    listening.join();
    return 0;
}
