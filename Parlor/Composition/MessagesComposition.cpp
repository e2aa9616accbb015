/*
 * Builds the extension's object graph step by step, each step reporting its name through `made`
 * once its object exists, so a host log shows how far building got. Later steps take earlier ones:
 * the API needs the credentials, the template repository needs the API, and the use cases need the
 * repositories. The temporary folder is made private before the media and draft repositories,
 * which fall back to folders inside it when their default setup throws Support::Error.
 * Deployment::standard gathers the production values, and makeComposer with no arguments runs the
 * whole chain.
 */
#include "Parlor/Composition/MessagesComposition.h"

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/URLSessionMemeAPI.h"
#include "DataLayer/Creation/DraftRepositoryImpl.h"
#include "DataLayer/Creation/GiphyWebService.h"
#include "DataLayer/Creation/MediaRepositoryImpl.h"
#include "DataLayer/Creation/StickerRepositoryImpl.h"
#include "DataLayer/Creation/TemplateRepositoryImpl.h"
#include "Domain/Memes/EditorUseCasesImpl.h"
#include "Domain/Memes/TemplateUseCasesImpl.h"
#include "Platform/Files.h"
#include "Rendering/Fonts/FontRegistry.h"
#include "Rendering/MemeRenderer.h"
#include "Support/Errors.h"

#include <QDir>

namespace Parlor {

namespace {

void tell(const std::function<void(const char*)>& made, const char* step)
{
    // An empty callback is allowed: then no step is reported.
    if (made)
        made(step);
}

} // namespace

MessagesComposition::Deployment MessagesComposition::Deployment::standard()
{
    return Deployment{
        DataLayer::URLSessionMemeAPI::productionBaseURL(),
        MessagesComposition::appVersion(),
        DataLayer::GiphyWebService::productionBaseURL(),
        MessagesComposition::giphyAPIKey(),
        Platform::Paths::standard(),
        MessagesComposition::sharedSession(),
    };
}

std::shared_ptr<Platform::Http> MessagesComposition::sharedSession()
{
    // Made on the first call and returned to every later one for the life of the process.
    static const std::shared_ptr<Platform::Http> session = std::make_shared<Platform::NetworkHttp>();
    return session;
}

QString MessagesComposition::appVersion(const Platform::BundleInfo& bundle)
{
    // Without a version text the API client still gets a version, "0".
    return bundle.text(Platform::BundleInfo::shortVersionKey).value_or(QStringLiteral("0"));
}

QString MessagesComposition::giphyAPIKey(const Platform::BundleInfo& bundle)
{
    // The key is empty when the bundle states none, and nothing here checks it.
    return bundle.text(Platform::BundleInfo::gifServiceAPIKeyKey).value_or(QString());
}

MessagesComposition::Graph MessagesComposition::makeGraph(const Deployment& deployment,
                                                          const std::function<void(const char*)>& made)
{
    Graph graph;

    // Before any other object: captions measured by the first screen need the bundled faces.
    Rendering::FontRegistry::registerBundledFonts();
    tell(made, "fonts");

    // No credentials: the extension never signs in.
    graph.credentials = std::make_shared<DataLayer::APICredentialsStore>(std::nullopt);
    tell(made, "credentials");

    // No session given: the client makes its own, without cache.
    graph.api = std::make_shared<DataLayer::URLSessionMemeAPI>(deployment.apiBaseURL, deployment.appVersion,
                                                                graph.credentials, nullptr);
    tell(made, "api");

    // Only the template repository uses the GIF service. It goes over the shared session, unlike
    // the API client.
    DataLayer::GiphyWebService giphy(deployment.gifServiceKey, deployment.sharedSession, deployment.gifServiceBaseURL);
    graph.templateRepository = std::make_shared<DataLayer::TemplateRepositoryImpl>(graph.api, giphy, graph.credentials);
    tell(made, "templateRepository");

    // Read once: the fallbacks below and the output directory all lie under this folder.
    const QString tmp = deployment.paths.temporary();
    try {
        // The temporary folder is the program's private one; make sure it is private before anything lands.
        Platform::Files::makePrivateFolder(tmp);
    } catch (const Support::Error&) {
        // Whatever writes there reports its own failure.
    }

    try {
        graph.media = DataLayer::MediaRepositoryImpl::makeDefault(deployment.paths, deployment.sharedSession);
    } catch (const Support::Error&) {
        // On a Support::Error the media repository uses the temporary folder itself.
        graph.media = std::make_shared<DataLayer::MediaRepositoryImpl>(tmp, deployment.sharedSession);
    }
    tell(made, "media");

    try {
        graph.drafts = DataLayer::DraftRepositoryImpl::makeDefault(deployment.paths);
    } catch (const Support::Error&) {
        // Drafts and the legacy store go to two sibling folders, <tmp>/Drafts and <tmp>/Legacy.
        graph.drafts = std::make_shared<DataLayer::DraftRepositoryImpl>(QDir(tmp).filePath(QStringLiteral("Drafts")),
                                                                        QDir(tmp).filePath(QStringLiteral("Legacy")));
    }
    tell(made, "drafts");

    graph.stickers = std::make_shared<DataLayer::StickerRepositoryImpl>(graph.api, std::nullopt, std::nullopt);
    tell(made, "stickers");

    graph.templates = std::make_shared<Domain::TemplateUseCasesImpl>(graph.templateRepository);
    tell(made, "templates");

    // The editor gets the media, draft and sticker repositories, and its last two dependencies are
    // null.
    graph.editor = std::make_shared<Domain::EditorUseCasesImpl>(graph.media, graph.drafts, graph.stickers, nullptr,
                                                                nullptr);
    tell(made, "editor");

    graph.renderer = std::make_shared<Rendering::MemeRenderer>(std::nullopt, std::nullopt, deployment.sharedSession);
    tell(made, "renderer");

    // Not created here: the composer makes what it renders into.
    graph.outputDirectory = QUrl::fromLocalFile(QDir(tmp).filePath(QStringLiteral("Messages")) + u'/');
    tell(made, "outputDirectory");

    return graph;
}

std::unique_ptr<Presentation::MessagesComposerViewModel> MessagesComposition::makeComposer(const Graph& graph)
{
    // The composer shares the graph's template, editor and renderer objects. Other parts of the
    // graph live on only while something holds them.
    return std::make_unique<Presentation::MessagesComposerViewModel>(graph.templates, graph.editor, graph.renderer,
                                                                     graph.outputDirectory);
}

std::unique_ptr<Presentation::MessagesComposerViewModel> MessagesComposition::makeComposer()
{
    // The graph is a temporary here, so only what the composer holds outlives this call.
    return makeComposer(makeGraph(Deployment::standard()));
}

} // namespace Parlor
