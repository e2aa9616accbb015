#pragma once

#include "Platform/BundleInfo.h"
#include "Platform/Http.h"
#include "Platform/Paths.h"
#include "Presentation/Creation/MessagesComposerViewModel.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace DataLayer {
class APICredentialsStore;
class URLSessionMemeAPI;
class MediaRepositoryImpl;
class DraftRepositoryImpl;
class StickerRepositoryImpl;
} // namespace DataLayer

namespace Domain {
class TemplateRepository;
class TemplateUseCasesImpl;
class EditorUseCasesImpl;
class MemeRendering;
} // namespace Domain

namespace Parlor {

// The extension's one composition root: builds, in a fixed order, everything the composer needs. The extension
// talks to the API server anonymously: no session, keychain or app-group settings are read, and nothing stands
// between the composer and the network client (no response cache, no retries, no caption-style memory).
class MessagesComposition {
public:
    MessagesComposition() = delete;

    // What the graph is built from: the bundle's deployment values and the program's folders.
    struct Deployment {
        QUrl apiBaseURL;
        QString appVersion;
        QUrl gifServiceBaseURL;
        QString gifServiceKey;
        Platform::Paths paths;
        // The process's shared HTTP session (the GIF service, template media and the renderer use it).
        std::shared_ptr<Platform::Http> sharedSession;

        // From Platform::BundleInfo::main() and Platform::Paths::standard().
        static Deployment standard();
    };

    // Everything made, in the order it is made.
    struct Graph {
        std::shared_ptr<DataLayer::APICredentialsStore> credentials;
        std::shared_ptr<DataLayer::URLSessionMemeAPI> api;
        std::shared_ptr<Domain::TemplateRepository> templateRepository;
        std::shared_ptr<DataLayer::MediaRepositoryImpl> media;
        std::shared_ptr<DataLayer::DraftRepositoryImpl> drafts;
        std::shared_ptr<DataLayer::StickerRepositoryImpl> stickers;
        std::shared_ptr<Domain::TemplateUseCasesImpl> templates;
        std::shared_ptr<Domain::EditorUseCasesImpl> editor;
        std::shared_ptr<Domain::MemeRendering> renderer;
        QUrl outputDirectory;
    };

    // Builds the graph: the renderer's caption fonts are registered before anything else is made. Never fails:
    // the media and draft folders fall back to the temporary folder. `made` hears the name of each step as it
    // completes ("fonts", "credentials", "api", ...); the host logs them.
    static Graph makeGraph(const Deployment& deployment, const std::function<void(const char*)>& made = {});

    // The composer over a built graph.
    static std::unique_ptr<Presentation::MessagesComposerViewModel> makeComposer(const Graph& graph);
    // The composer over the standard deployment.
    static std::unique_ptr<Presentation::MessagesComposerViewModel> makeComposer();

    // The bundle's "CFBundleShortVersionString" when it is a text, else "0".
    static QString appVersion(const Platform::BundleInfo& bundle = Platform::BundleInfo::main());
    // The bundle's "GiphyAPIKey" when it is a text, else the empty text. The source holds no key.
    static QString giphyAPIKey(const Platform::BundleInfo& bundle = Platform::BundleInfo::main());

    // The process's shared HTTP session, made on first use on the main thread.
    static std::shared_ptr<Platform::Http> sharedSession();
};

} // namespace Parlor
