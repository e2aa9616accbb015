// courier-share: the share sheet for files, standing in for the system's share sheet.
//
//   courier-share [--type MIME] [--destination meme|chat] [--link-file FILE] FILE...
//
// Each file becomes one item provider of the share, typed by its content (or by --type). The sheet previews
// the content and offers its destinations; --destination makes the choice without anyone at the sheet.
// The chosen item is stored in the app group's shared folder (DADUZED_GROUP_ROOT moves the group) and the
// app link is printed on its own line on standard output, then handed to the desktop's URL handler or written
// to --link-file.
// Without a display the sheet runs offscreen, which needs --destination.
// Exit status: 0 the link was handed over; 1 bad arguments or a broken sheet; 2 nothing was stored (nothing
// usable, no shared container, a destination the content does not offer, or cancelled); 3 the item was
// stored but the app could not be opened.

#include "Courier/Extension/UniformType.h"
#include "Courier/Host/FileItemProvider.h"
#include "Courier/Host/HostExtensionContext.h"
#include "Courier/Host/HostLinkOpener.h"
#include "Courier/Share/ShareModel.h"
#include "Courier/Share/ShareViewController.h"
#include "Domain/App/SharedItem.h"
#include "Platform/Paths.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlError>
#include <QQuickView>
#include <cstdio>

namespace {

enum ExitStatus { handedOver = 0, badInput = 1, nothingStored = 2, appNotOpened = 3 };

struct Options {
    QStringList files;
    std::optional<QString> type;
    std::optional<Domain::SharedDestination> destination;
    QString linkFile;
};

void complain(const QString& message)
{
    std::fprintf(stderr, "courier-share: %s\n", qPrintable(message));
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::optional<Options> parseArguments(const QGuiApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shares pictures, GIFs and videos with Daduzed: stores the chosen one in the app group's "
                       "shared folder and opens the app's link to it. The link is also printed on its own line on "
                       "standard output, whether or not it could be opened.\n\n")
        + Platform::Paths::settingsHelp()
        + QStringLiteral("\nIt talks to no server: the deployment settings (DADUZED_API_SERVER and the others) are "
                         "parlor-host's.\n\n"
                         "Exit status:\n"
                         "  0  the link was handed over\n"
                         "  1  bad arguments, or the sheet could not be made\n"
                         "  2  nothing was stored: nothing usable was shared, no shared folder, a destination the "
                         "content does not offer, or cancelled\n"
                         "  3  the item was stored, but the app could not be opened (the link is on standard "
                         "output)"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The shared files, one item provider each."),
                                 QStringLiteral("FILE..."));
    const QCommandLineOption type(QStringLiteral("type"),
                                  QStringLiteral("Register every file with this MIME type instead of the type of its "
                                                 "content."),
                                  QStringLiteral("mime"));
    const QCommandLineOption destination(QStringLiteral("destination"),
                                         QStringLiteral("Choose without the sheet: \"meme\" or \"chat\"."),
                                         QStringLiteral("destination"));
    const QCommandLineOption linkFile(QStringLiteral("link-file"),
                                      QStringLiteral("Write the app link to <file> instead of opening it."),
                                      QStringLiteral("file"));
    parser.addOptions({type, destination, linkFile});
    parser.process(app);

    Options options;
    options.files = parser.positionalArguments();
    if (options.files.isEmpty()) {
        complain(QStringLiteral("name at least one file to share"));
        return std::nullopt;
    }
    for (const QString& file : options.files) {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable()) {
            complain(QStringLiteral("cannot read %1").arg(file));
            return std::nullopt;
        }
    }
    if (parser.isSet(type)) {
        const QString name = parser.value(type);
        if (!Courier::UniformType::isKnown(name)) {
            complain(QStringLiteral("unknown type %1").arg(name));
            return std::nullopt;
        }
        options.type = name;
    }
    if (parser.isSet(destination)) {
        options.destination = Domain::sharedDestination(parser.value(destination));
        if (!options.destination) {
            complain(QStringLiteral("--destination wants \"meme\" or \"chat\""));
            return std::nullopt;
        }
    }
    options.linkFile = parser.value(linkFile);
    return options;
}

bool isOffscreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal";
}

} // namespace

int main(int argc, char** argv)
{
    Platform::Paths::provideRuntimeFolder();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !hasDisplay()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("courier-share"));

    const auto options = parseArguments(app);
    if (!options)
        return badInput;
    if (!options->destination && isOffscreen()) {
        complain(QStringLiteral("there is no display to show the sheet on: choose with --destination"));
        return badInput;
    }

    const Platform::Paths paths = Platform::Paths::standard();
    const QString lendingFolder = paths.temporary() + QStringLiteral("/Lent");
    QList<std::shared_ptr<Courier::ItemProvider>> providers;
    for (const QString& file : options->files) {
        const QString path = QFileInfo(file).absoluteFilePath();
        const QStringList types = options->type ? QStringList{*options->type}
                                                : Courier::UniformType::identifiersOfFile(path);
        providers.append(std::make_shared<Courier::FileItemProvider>(path, types, lendingFolder));
    }
    const QList<std::shared_ptr<Courier::InputItem>> items{std::make_shared<Courier::ExtensionItem>(providers)};

    auto opener = std::make_shared<Courier::HostLinkOpener>(options->linkFile);
    Courier::ShareModel* model = nullptr;
    auto context = std::make_shared<Courier::HostExtensionContext>(items, [&] {
        ExitStatus status = nothingStored;
        if (opener->handedOver())
            status = handedOver;
        else if (model && model->state() == Courier::ShareModel::State::openTheApp)
            status = appNotOpened;
        QMetaObject::invokeMethod(&app, [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
    });

    Courier::ShareViewController controller(context, opener, paths);
    controller.viewDidLoad();
    QQuickView* view = controller.view();
    if (view->status() == QQuickView::Error) {
        for (const QQmlError& error : view->errors())
            complain(error.toString());
        return badInput;
    }
    model = controller.model();

    if (const auto destination = options->destination) {
        // Acts once, as soon as the sheet has settled on something other than loading.
        auto react = [model, destination = *destination, acted = std::make_shared<bool>(false)] {
            if (*acted || model->state() == Courier::ShareModel::State::loading)
                return;
            *acted = true;
            if (model->state() == Courier::ShareModel::State::ready) {
                if (destination == Domain::SharedDestination::chat && !model->canSendInChat()) {
                    complain(QStringLiteral("a video cannot be sent in a chat"));
                    model->finish();
                    return;
                }
                model->go(destination);
            }
            switch (model->state()) {
            case Courier::ShareModel::State::unsupported:
                complain(QStringLiteral("nothing usable was shared, or it could not be stored"));
                model->finish();
                break;
            case Courier::ShareModel::State::openTheApp:
                complain(QStringLiteral("the item is stored, but the app could not be opened"));
                model->finish();
                break;
            default:
                break; // handed over: the model has finished the request
            }
        };
        QObject::connect(model, &Courier::ShareModel::stateChanged, model, react);
        react();
    }

    // Closing the window is cancelling the sheet; the request's end decides the exit status.
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(view, &QWindow::visibleChanged, model, [model](bool visible) {
        if (!visible)
            model->finish();
    });

    view->setTitle(QStringLiteral("Daduzed"));
    view->resize(420, 680);
    view->show();
    return app.exec();
}
