// parlor-host: the stand-in for the Messages app. Opens a conversation (a folder), hosts the Messages extension
// in its pane and reports presentation changes to it, as the app would.
//
//   parlor-host [--conversation DIR] [--no-conversation] [--expanded]
//   parlor-host --autopilot [--screenshots DIR] [--kind memes|gifs] [--search TEXT] [--pick N]
//               [--caption TEXT]... [--swatch N] [--step-timeout SECONDS]
//
// The deployment (API server, GIF service host and key, version) comes from the build's bundle information and
// the DADUZED_* environment variables (Platform/BundleInfo.h); --help lists them, and a missing one is named on
// standard error at start. Without a display it runs offscreen.
// Exit status: 0; 1 bad arguments or no window; 3 the autopilot failed.

#include "DesignSystem/DesignSystemModule.h"
#include "Parlor/Composition/MessagesComposition.h"
#include "Parlor/Controller/MessagesViewController.h"
#include "Parlor/Host/Autopilot.h"
#include "Parlor/Host/MessagesHost.h"
#include "Parlor/Quick/ParlorViews.h"
#include "Platform/BundleInfo.h"
#include "Platform/Paths.h"
#include "Support/Async/Spawn.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <cstdio>

// Debug lines (the composition steps) show with QT_LOGGING_RULES="daduzed.parlor.host.debug=true".
Q_LOGGING_CATEGORY(lcParlorHost, "daduzed.parlor.host", QtInfoMsg)

namespace {

// Process exit statuses, as listed in the --help text.
enum ExitStatus { done = 0, badInput = 1, autopilotFailed = 3 };

void complain(const QString& message)
{
    std::fprintf(stderr, "parlor-host: %s\n", qPrintable(message));
}

// Either an X11 or a Wayland display variable counts as a display.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Holds a shared_ptr, so the autopilot lives for the whole coroutine; the status is 0 only when a
// file was inserted, else 3, and it becomes app.exec's return value.
Support::Task<void> fly(std::shared_ptr<Parlor::Autopilot> autopilot)
{
    const Parlor::Autopilot::Outcome outcome = co_await autopilot->run();
    QCoreApplication::exit(outcome.inserted ? done : autopilotFailed);
}

} // namespace

int main(int argc, char** argv)
{
    // Environment settings come before QGuiApplication is made, since the platform plugin is
    // chosen when it is constructed.
    Platform::Paths::provideRuntimeFolder();
    // Without a display the window is drawn offscreen, in software.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !hasDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Runs whether offscreen was chosen here or by the user, and leaves a backend the user set
    // alone.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");

    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("parlor-host"));
    // The Quick style must be set before any QML is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Hosts the Messages extension in a stand-in conversation.\n\n") + Platform::BundleInfo::settingsHelp()
        + QStringLiteral("\nExit status: 0 done; 1 bad arguments or no window; 3 the autopilot failed."));
    parser.addHelpOption();
    const QCommandLineOption conversationOption(
        QStringLiteral("conversation"), QStringLiteral("The conversation's folder (default: Conversation in the app's data folder)."),
        QStringLiteral("dir"));
    const QCommandLineOption noConversationOption(QStringLiteral("no-conversation"),
                                                  QStringLiteral("Start with no active conversation."));
    const QCommandLineOption expandedOption(QStringLiteral("expanded"), QStringLiteral("Start expanded."));
    const QCommandLineOption autopilotOption(QStringLiteral("autopilot"),
                                             QStringLiteral("Make and send one meme unattended, then quit."));
    const QCommandLineOption screenshotsOption(QStringLiteral("screenshots"),
                                               QStringLiteral("Autopilot: save a screenshot of each screen in <dir>."),
                                               QStringLiteral("dir"));
    const QCommandLineOption kindOption(QStringLiteral("kind"), QStringLiteral("Autopilot: memes or gifs."),
                                        QStringLiteral("kind"));
    const QCommandLineOption searchOption(QStringLiteral("search"), QStringLiteral("Autopilot: the search text."),
                                          QStringLiteral("text"));
    const QCommandLineOption pickOption(QStringLiteral("pick"),
                                        QStringLiteral("Autopilot: the template to pick, 1 for the first (default 1)."),
                                        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption captionOption(QStringLiteral("caption"),
                                           QStringLiteral("Autopilot: a caption line's text; repeat for each line."),
                                           QStringLiteral("text"));
    const QCommandLineOption swatchOption(QStringLiteral("swatch"),
                                          QStringLiteral("Autopilot: the palette colour for the first line (from 0)."),
                                          QStringLiteral("n"));
    const QCommandLineOption stepTimeoutOption(QStringLiteral("step-timeout"),
                                               QStringLiteral("Autopilot: seconds to wait for each step (default 30)."),
                                               QStringLiteral("seconds"), QStringLiteral("30"));
    parser.addOptions({conversationOption, noConversationOption, expandedOption, autopilotOption, screenshotsOption,
                       kindOption, searchOption, pickOption, captionOption, swatchOption, stepTimeoutOption});
    // Exits the process itself for --help and for unknown options or missing option values.
    parser.process(app);

    Parlor::Autopilot::Script script;
    bool ok = true;
    // A non-number or anything below 1 is rejected: --pick 0 fails, --pick 2 picks the second
    // template.
    script.pick = parser.value(pickOption).toInt(&ok);
    if (!ok || script.pick < 1) {
        complain(QStringLiteral("--pick wants a number from 1"));
        return badInput;
    }
    // The negated comparison also rejects NaN; the range is above 0 up to 3600, and 2.5 becomes
    // 2500 ms.
    const double stepSeconds = parser.value(stepTimeoutOption).toDouble(&ok);
    if (!ok || !(stepSeconds > 0) || stepSeconds > 3600) {
        complain(QStringLiteral("--step-timeout wants a number of seconds"));
        return badInput;
    }
    script.stepLimit = std::chrono::milliseconds(qint64(stepSeconds * 1000));
    if (parser.isSet(kindOption)) {
        const QString kind = parser.value(kindOption);
        if (kind != QStringLiteral("memes") && kind != QStringLiteral("gifs")) {
            complain(QStringLiteral("--kind wants memes or gifs"));
            return badInput;
        }
        script.kind = kind;
    }
    // An empty search means the autopilot types nothing into the search field.
    script.search = parser.value(searchOption);
    // In the order given, one per --caption; caption N goes to line N.
    script.captions = parser.values(captionOption);
    if (parser.isSet(swatchOption)) {
        const int swatch = parser.value(swatchOption).toInt(&ok);
        if (!ok || swatch < 0) {
            complain(QStringLiteral("--swatch wants a palette index from 0"));
            return badInput;
        }
        script.swatch = swatch;
    }
    // Resolved against the current directory now.
    if (parser.isSet(screenshotsOption))
        script.screenshots = QDir(parser.value(screenshotsOption)).absolutePath();

    // Without its servers the extension can only say that nothing loaded: say here which setting is missing.
    for (const QString& problem : Platform::BundleInfo::main().deploymentProblems())
        complain(problem);

    // The default is a Conversation folder inside the app's writable data location.
    const QString folder = parser.isSet(conversationOption)
        ? QDir(parser.value(conversationOption)).absolutePath()
        : QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Conversation"));

    QQmlApplicationEngine engine;
    // Views are installed before the host loads its window, which the host's constructor expects.
    DesignSystem::install(engine);
    Parlor::installViews(engine);

    // Locals are destroyed in reverse order, so the controller goes before the host and the host
    // before the engine.
    Parlor::MessagesHost host(engine, folder);
    if (!host.isLoaded()) {
        complain(QStringLiteral("the window could not be made"));
        return badInput;
    }
    // Applied after the window loaded, so its bindings see the change; the user can still toggle
    // it from the toolbar.
    host.state().setHasConversation(!parser.isSet(noConversationOption));
    if (parser.isSet(expandedOption))
        host.state().applyStyle(true);
    std::printf("parlor-host: conversation folder %s\n", qPrintable(folder));
    std::fflush(stdout);

    // The factory builds the composition graph when the controller asks for a composer, logging
    // each step made at debug level.
    Parlor::MessagesViewController controller(host, [] {
        const auto graph = Parlor::MessagesComposition::makeGraph(
            Parlor::MessagesComposition::Deployment::standard(),
            [](const char* step) { qCDebug(lcParlorHost) << "made" << step; });
        return Parlor::MessagesComposition::makeComposer(graph);
    });
    // Forwards each host transition to the controller, which is the context object, so the
    // connection ends with it.
    QObject::connect(&host, &Parlor::MessagesHost::presentationStyleChanged, &controller,
                     [&controller](Parlor::PresentationStyle style) { controller.didTransitionToPresentationStyle(style); });
    // Must run before rootView is checked and before the autopilot takes the controller's
    // composer.
    controller.viewDidLoad();
    if (!controller.rootView()) {
        complain(QStringLiteral("the extension's view could not be made"));
        return badInput;
    }

    if (parser.isSet(autopilotOption)) {
        auto autopilot = std::make_shared<Parlor::Autopilot>(host, controller.composer(), script);
        // The autopilot's result reaches the shell through the status fly passes to
        // QCoreApplication::exit.
        Support::spawn(fly(autopilot));
    }
    return app.exec();
}
