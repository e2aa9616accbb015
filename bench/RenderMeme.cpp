// A benchmark driver, not a product feature: renders one meme with a top and a bottom caption through the
// renderer's public entry point, as a whole process, so that it can be timed against other tools.
//   render-meme still|gif|video BACKGROUND WIDTHxHEIGHT OUTPUT_FOLDER TOP BOTTOM
// The output folder receives the renderer's files (meme.jpg; meme.gif and meme.mp4; meme.mp4).
#include "Domain/Memes/MemeDocument.h"
#include "Rendering/MemeRenderer.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUuid>
#include <cstdio>

namespace {

// Nothing is fetched: the benchmark's memes have no remote stickers.
class NoNetwork final : public Platform::Http {
public:
    // Every request fails with this error, so any fetch the renderer attempts fails.
    Support::Task<Platform::HttpResponse> send(Platform::HttpRequest, Support::CancelToken) override
    {
        throw Support::Error(QStringLiteral("no network in the benchmark"));
        co_return {};
    }
};

// Each caption gets a fresh random id and the classic text style at the given placement.
Domain::MemeLayer captionLayer(const QString& text, Domain::MemeLayer::Placement placement)
{
    return {QUuid::createUuid(), Domain::MemeLayer::Content::text(text, Domain::TextStyle::classic()),
            std::move(placement), std::nullopt};
}

// Exit status 2 marks bad arguments, apart from 1 for a failed render.
int usage()
{
    std::fputs("usage: render-meme still|gif|video BACKGROUND WIDTHxHEIGHT OUTPUT_FOLDER TOP BOTTOM\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Runs without a display unless the caller has already chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The program name plus the six arguments in the usage line.
    if (arguments.size() != 7)
        return usage();
    const QString kindName = arguments[1];
    const QFileInfo background(arguments[2]);
    // "1080x720" splits into two parts, while anything else, such as "1080", goes to usage;
    // non-numeric parts become 0 through toInt.
    const QStringList size = arguments[3].split(u'x');
    const QString output = arguments[4];
    if (size.size() != 2)
        return usage();
    Domain::PreparedMedia media;
    if (kindName == u"still")
        media.kind = Domain::PreparedMedia::Kind::still;
    else if (kindName == u"gif")
        media.kind = Domain::PreparedMedia::Kind::animated;
    else if (kindName == u"video")
        media.kind = Domain::PreparedMedia::Kind::video;
    else
        return usage();
    media.fileURL = QUrl::fromLocalFile(background.absoluteFilePath());
    media.pixelSize = {size[0].toInt(), size[1].toInt()};

    // Video backgrounds are declared as video, and both still and gif ones as photo, referenced by
    // file name only; the background's folder is passed to render separately.
    const Domain::MemeBackground backgroundRef = media.kind == Domain::PreparedMedia::Kind::video
                                                     ? Domain::MemeBackground::video(background.fileName())
                                                     : Domain::MemeBackground::photo(background.fileName());
    const Domain::MemeDocument document{QUuid::createUuid(),
                                        backgroundRef,
                                        Domain::MemeStyle::topAndBottom,
                                        {captionLayer(arguments[5], Domain::MemeLayer::Placement::top()),
                                         captionLayer(arguments[6], Domain::MemeLayer::Placement::bottom())},
                                        Support::Date{},
                                        std::nullopt,
                                        std::nullopt};
    // Creates the output folder and any missing parents before rendering into it.
    QDir().mkpath(output);

    Rendering::MemeRenderer renderer(std::nullopt, std::nullopt, std::make_shared<NoNetwork>());
    int status = 0;
    QEventLoop loop;
    // Any exception from rendering is printed and turned into exit status 1; the loop is quit
    // either way.
    auto run = [&]() -> Support::Task<void> {
        try {
            co_await renderer.render(document, media, QUrl::fromLocalFile(background.absolutePath()), false,
                                     QUrl::fromLocalFile(QFileInfo(output).absoluteFilePath()));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "render-meme: %s\n", error.what());
            status = 1;
        }
        loop.quit();
    };
    Support::Task<void> job = run();
    // If the task already finished, quit() ran before exec(), and a loop started now would never
    // be told to stop.
    if (!job.isReady())
        loop.exec();
    return status;
}
