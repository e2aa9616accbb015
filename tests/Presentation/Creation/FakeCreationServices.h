#pragma once

#include "Domain/Memes/EditorUseCases.h"
#include "Domain/Memes/MemeRendering.h"
#include "Domain/Memes/TemplateUseCases.h"
#include "Support/Errors.h"
#include "Support/Kit/Gate.h"

#include <QStringList>
#include <deque>
#include <optional>

namespace CreationFakes {

struct Offline : Support::Error {
    Offline() : Error(QStringLiteral("offline")) {}
};

inline Domain::Template libraryTemplate(qint64 id, QString title = {})
{
    return Domain::Template{
        .source = Domain::Template::Source::library(id),
        .title = title.isEmpty() ? QStringLiteral("Template %1").arg(id) : title,
        .imageURL = QUrl(QStringLiteral("https://example.com/t/%1.jpg").arg(id)),
        .thumbnailURL = QUrl(QStringLiteral("https://example.com/t/%1-small.jpg").arg(id)),
        .pixelSize = Domain::PixelSize{400, 300},
        .isAnimated = false,
        .useCount = 0,
        .submitter = std::nullopt,
        .textBoxes = {},
        .reviews = {},
        .isFavorite = false,
        .trendingTopic = std::nullopt,
        .isAwaitingReview = false,
    };
}

inline QList<Domain::Template> libraryTemplates(qint64 first, qint64 count)
{
    QList<Domain::Template> result;
    for (qint64 id = first; id < first + count; ++id)
        result.append(libraryTemplate(id));
    return result;
}

// Every call is logged as text ("search memes cats 0", "promoted", "browse gifs 1") and waits for the test to
// answer it through its gate. Cancellation is only recorded, so a test decides what a late answer is, unless
// `honoursCancel` makes a cancelled page request fail at once as a real one would.
class FakeTemplates final : public Domain::TemplateUseCases {
public:
    bool honoursCancel = false;
    QStringList calls;
    std::deque<TestKit::Gate<Domain::TemplatePage>> pages;
    std::deque<TestKit::Gate<QList<Domain::Template>>> promotions;
    QList<Support::CancelToken> tokens;

    TestKit::Gate<Domain::TemplatePage>& lastPage() { return pages.back(); }

    Support::Task<Domain::TemplatePage> browse(Domain::TemplateKind kind, int page, Cancel cancel) override
    {
        return logPage(QStringLiteral("browse %1 %2").arg(rawValue(kind)).arg(page), cancel);
    }
    Support::Task<Domain::TemplatePage> search(Domain::TemplateKind kind, QString query, int page,
                                               Cancel cancel) override
    {
        return logPage(QStringLiteral("search %1 %2 %3").arg(rawValue(kind), query).arg(page), cancel);
    }
    Support::Task<QList<Domain::Template>> promoted(Cancel cancel) override
    {
        calls.append(QStringLiteral("promoted"));
        tokens.append(cancel);
        promotions.emplace_back();
        return promotions.back().wait();
    }

    Support::Task<std::optional<Domain::TemplatePage>> savedFirstPage(Domain::TemplateKind) override
    {
        return unexpected<std::optional<Domain::TemplatePage>>("savedFirstPage");
    }
    Support::Task<Domain::TemplatePage> browse(Domain::TemplateKind, Domain::TemplateSort, int, Cancel) override
    {
        return unexpected<Domain::TemplatePage>("browse sorted");
    }
    Support::Task<std::optional<Domain::TemplatePage>> savedFirstPage(Domain::TemplateKind, Domain::TemplateSort) override
    {
        return unexpected<std::optional<Domain::TemplatePage>>("savedFirstPage sorted");
    }
    Support::Task<QList<Domain::Template>> favorites(Cancel) override
    {
        return unexpected<QList<Domain::Template>>("favorites");
    }
    Support::Task<QList<Domain::TopicPack>> topics(Cancel) override
    {
        return unexpected<QList<Domain::TopicPack>>("topics");
    }
    Support::Task<void> setFavorite(bool, Domain::Template, Cancel) override { return unexpected<void>("setFavorite"); }

private:
    Support::Task<Domain::TemplatePage> logPage(QString call, Cancel cancel)
    {
        calls.append(call);
        tokens.append(cancel);
        pages.emplace_back();
        if (honoursCancel)
            return failingOnCancel(pages.back(), cancel);
        return pages.back().wait();
    }

    static Support::Task<Domain::TemplatePage> failingOnCancel(TestKit::Gate<Domain::TemplatePage> gate, Cancel cancel)
    {
        const auto registration = cancel.onCancel([gate]() mutable { gate.fail(Support::CancellationError()); });
        co_return co_await gate.wait();
    }

    template<typename T>
    Support::Task<T> unexpected(const char* name)
    {
        calls.append(QString::fromLatin1(name));
        throw Offline();
        co_return T();
    }
};

// `start` waits for the test; media, assets and the renderer answer at once as configured.
class FakeEditor final : public Domain::EditorUseCases {
public:
    QList<Domain::CreationStart> starts;
    std::deque<TestKit::Gate<Domain::MemeDocument>> documents;
    QList<Domain::MemeDocument> prepared;
    Domain::PreparedMedia media{Domain::PreparedMedia::Kind::animated, QUrl::fromLocalFile("/media/background.gif"),
                                Domain::PixelSize{480, 360}};
    bool mediaFails = false;
    // When set, media waits for the test to open it.
    std::optional<TestKit::Gate<void>> mediaGate;
    std::optional<QUrl> assets = QUrl::fromLocalFile("/documents/assets");

    Support::Task<Domain::MemeDocument> start(Domain::CreationStart start) override
    {
        starts.append(start);
        documents.emplace_back();
        return documents.back().wait();
    }
    Support::Task<Domain::PreparedMedia> prepareMedia(Domain::MemeDocument document, Support::CancelToken) override
    {
        prepared.append(document);
        if (mediaGate)
            co_await mediaGate->wait();
        if (mediaFails)
            throw Offline();
        // QCoro moves from a non-const lvalue given to co_return; a const copy keeps the member intact.
        const Domain::PreparedMedia answer = media;
        co_return answer;
    }
    QUrl assetsDirectory(const Domain::MemeDocument&) override
    {
        if (!assets)
            throw Offline();
        return *assets;
    }

    Support::Task<QString> importImage(QByteArray, Domain::MemeDocument) override { throw Offline(); }
    Support::Task<QList<Domain::StickerSource>> stickers() override { co_return {}; }
    std::optional<QUrl> stickerLink(const Domain::StickerSource&) override { return std::nullopt; }
    Support::Task<Domain::GiphyStickerPage> giphyStickers(QString, int, Support::CancelToken) override
    {
        throw Offline();
    }
    Support::Task<void> saveDraft(Domain::MemeDocument) override { co_return; }
    std::optional<Domain::TextStyle> lastTextStyle() override { return std::nullopt; }
    void rememberTextStyle(const Domain::TextStyle&) override {}
};

class FakeRenderer final : public Domain::MemeRendering {
public:
    struct Call {
        Domain::MemeDocument document;
        Domain::PreparedMedia media;
        QUrl assets;
        bool watermark;
        QUrl output;
    };
    QList<Call> calls;
    bool fails = false;
    bool writesGIF = true;

    Support::Task<Domain::RenderedMeme> render(Domain::MemeDocument document, Domain::PreparedMedia media, QUrl assets,
                                               bool watermark, QUrl output, Support::CancelToken) override
    {
        calls.append(Call{document, media, assets, watermark, output});
        if (fails)
            throw Offline();
        const QString folder = output.toLocalFile();
        Domain::RenderedMeme rendered;
        rendered.fileURL = QUrl::fromLocalFile(folder + "/meme.mp4");
        rendered.format = Domain::RenderedMeme::Format::mp4;
        rendered.previewURL = QUrl::fromLocalFile(folder + "/preview.jpg");
        if (writesGIF)
            rendered.gifURL = QUrl::fromLocalFile(folder + "/meme.gif");
        co_return rendered;
    }
};

} // namespace CreationFakes
