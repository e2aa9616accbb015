/*
 * Fakes of the composer's domain services, plus builders for sample templates. Each fake records
 * what it was asked, can be set to throw Support::Error, and can hold its coroutine on a
 * TestKit::Gate. A test can then check states while a call is in flight before opening the gate.
 * Tests set the public fields before making calls.
 */
#pragma once

#include "Domain/Memes/EditorUseCases.h"
#include "Domain/Memes/MemeRendering.h"
#include "Domain/Memes/TemplateUseCases.h"
#include "Support/Kit/Gate.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace ParlorTesting {

// A library template numbered `id`, with a pixel size.
inline Domain::Template sampleTemplate(qint64 id, QString title = {})
{
    // Every value comes from id and title alone, so two calls with the same id build equal
    // templates. For example, sampleTemplate(2) has the title "Template 2" and the image URL
    // media/2.jpg, at 600×400.
    return Domain::Template{
        .source = Domain::Template::Source::library(id),
        .title = title.isEmpty() ? QStringLiteral("Template %1").arg(id) : title,
        .imageURL = QUrl(QStringLiteral("http://127.0.0.1:9/media/%1.jpg").arg(id)),
        .thumbnailURL = QUrl(QStringLiteral("http://127.0.0.1:9/media/%1-thumb.jpg").arg(id)),
        .pixelSize = Domain::PixelSize{600, 400},
    };
}

// Ids run upwards from firstId: sampleTemplates(3, 100) gives ids 100, 101 and 102.
inline QList<Domain::Template> sampleTemplates(int count, qint64 firstId = 1)
{
    QList<Domain::Template> templates;
    for (int i = 0; i < count; ++i)
        templates.append(sampleTemplate(firstId + i));
    return templates;
}

// What the composer asked the template use cases for.
struct TemplateCall {
    QString operation; // "browse", "search" or "promoted"
    Domain::TemplateKind kind = Domain::TemplateKind::memes;
    QString query;
    int page = 0;
    // The defaulted equality lets tests compare recorded calls with expected lists.
    bool operator==(const TemplateCall&) const = default;
};

// Answers every listing with `page` (or fails when `failing`), and records the calls.
class FakeTemplates final : public Domain::TemplateUseCases {
public:
    QList<TemplateCall> calls;
    // Six templates, ids 1 to 6.
    Domain::TemplatePage page{sampleTemplates(6), false};
    bool failing = false;
    // When set, further pages (page 1 on) wait for it and answer `nextPage`.
    std::shared_ptr<TestKit::Gate<>> nextPageGate;
    Domain::TemplatePage nextPage{sampleTemplates(3, 100), false};

    // The call is recorded before any wait, so it is visible while held. Page 0 never waits. The
    // gate is copied locally, so the shared pointer keeps it alive even if the test replaces
    // nextPageGate during the wait.
    Support::Task<Domain::TemplatePage> browse(Domain::TemplateKind kind, int number, Cancel = {}) override
    {
        calls.append({QStringLiteral("browse"), kind, {}, number});
        if (number > 0 && nextPageGate) {
            auto gate = nextPageGate;
            co_await gate->wait();
            // A held page always answers nextPage and ignores failing.
            co_return Domain::TemplatePage(nextPage);
        }
        co_return answer();
    }
    Support::Task<std::optional<Domain::TemplatePage>> savedFirstPage(Domain::TemplateKind) override
    {
        co_return std::nullopt;
    }
    // The sorted browse is recorded like the plain one, leaves out the sort and never waits on the
    // gate.
    Support::Task<Domain::TemplatePage> browse(Domain::TemplateKind kind, Domain::TemplateSort, int number,
                                               Cancel = {}) override
    {
        calls.append({QStringLiteral("browse"), kind, {}, number});
        co_return answer();
    }
    Support::Task<std::optional<Domain::TemplatePage>> savedFirstPage(Domain::TemplateKind, Domain::TemplateSort) override
    {
        co_return std::nullopt;
    }
    Support::Task<Domain::TemplatePage> search(Domain::TemplateKind kind, QString query, int number, Cancel = {}) override
    {
        calls.append({QStringLiteral("search"), kind, query, number});
        co_return answer();
    }
    // Recorded as a memes call for page 0. It answers the templates of page, and throws like the
    // listings when failing is set.
    Support::Task<QList<Domain::Template>> promoted(Cancel = {}) override
    {
        calls.append({QStringLiteral("promoted"), Domain::TemplateKind::memes, {}, 0});
        const Domain::TemplatePage answered = answer();
        co_return QList<Domain::Template>(answered.templates);
    }
    Support::Task<QList<Domain::Template>> favorites(Cancel = {}) override { co_return QList<Domain::Template>{}; }
    Support::Task<QList<Domain::TopicPack>> topics(Cancel = {}) override { co_return QList<Domain::TopicPack>{}; }
    Support::Task<void> setFavorite(bool, Domain::Template, Cancel = {}) override { co_return; }

private:
    // Throws Support::Error("offline") when failing is set. Otherwise it returns a copy of page.
    Domain::TemplatePage answer() const
    {
        if (failing)
            throw Support::Error(QStringLiteral("offline"));
        return Domain::TemplatePage(page);
    }
};

// Starts a top-and-bottom document (or, with `lines`, that many free captions) for any template.
class FakeEditor final : public Domain::EditorUseCases {
public:
    // 2 gives a top-and-bottom document. Any other count gives that many free captions, and 0
    // gives none.
    int lines = 2;
    bool allCaps = true;
    bool failing = false;
    // When set, `start` waits for it.
    std::shared_ptr<TestKit::Gate<>> startGate;
    QString assets;

    // Any wait comes before the failing check, so a held start can still fail after the gate
    // opens.
    Support::Task<Domain::MemeDocument> start(Domain::CreationStart start) override
    {
        if (startGate) {
            auto gate = startGate;
            co_await gate->wait();
        }
        if (failing)
            throw Support::Error(QStringLiteral("no picture"));
        // A start from a template keeps that template as the background. Any other kind of start
        // uses sampleTemplate(0).
        const auto* fromTemplate = std::get_if<Domain::CreationStart::FromTemplate>(&start.value);
        Domain::MemeDocument document{
            .id = QUuid::createUuid(),
            .background = Domain::MemeBackground::fromTemplate(fromTemplate ? fromTemplate->template_ : sampleTemplate(0)),
        };
        Domain::TextStyle style = Domain::TextStyle::classic();
        style.allCaps = allCaps;
        if (lines == 2) {
            document.style = Domain::MemeStyle::topAndBottom;
            document.layers = Domain::MemeDocument::topAndBottomPair(QString(), QString(), style);
        } else {
            // The captions are spread down the picture: the second placement value is (line +
            // 1)/(lines + 1). With 3 lines that gives 0.25, 0.5 and 0.75.
            for (int line = 0; line < lines; ++line)
                document.layers.append({QUuid::createUuid(), Domain::MemeLayer::Content::text(QString(), style),
                                        Domain::MemeLayer::Placement::free({0.5, (line + 1.0) / (lines + 1), 0.9, 0}),
                                        std::nullopt});
        }
        co_return document;
    }
    Support::Task<Domain::PreparedMedia> prepareMedia(Domain::MemeDocument, Support::CancelToken = {}) override
    {
        // Points at bg.jpg in assets at 600×400, without creating the file.
        co_return Domain::PreparedMedia{Domain::PreparedMedia::Kind::still, QUrl::fromLocalFile(assets + "/bg.jpg"),
                                        Domain::PixelSize{600, 400}};
    }
    Support::Task<QString> importImage(QByteArray, Domain::MemeDocument) override { co_return QString(); }
    // assets is empty unless a test sets it.
    QUrl assetsDirectory(const Domain::MemeDocument&) override { return QUrl::fromLocalFile(assets); }
    Support::Task<QList<Domain::StickerSource>> stickers() override { co_return QList<Domain::StickerSource>{}; }
    std::optional<QUrl> stickerLink(const Domain::StickerSource&) override { return std::nullopt; }
    Support::Task<Domain::GiphyStickerPage> giphyStickers(QString, int, Support::CancelToken = {}) override
    {
        co_return Domain::GiphyStickerPage{};
    }
    Support::Task<void> saveDraft(Domain::MemeDocument) override { co_return; }
    std::optional<Domain::TextStyle> lastTextStyle() override { return std::nullopt; }
    void rememberTextStyle(const Domain::TextStyle&) override {}
};

// Writes a small file named meme.jpg into the output folder; waits for `gate` first when one is set.
class FakeRenderer final : public Domain::MemeRendering {
public:
    // Each document is appended before any wait, so a render held on the gate already counts.
    QList<Domain::MemeDocument> rendered;
    std::shared_ptr<TestKit::Gate<>> gate;
    bool failing = false;

    Support::Task<Domain::RenderedMeme> render(Domain::MemeDocument document, Domain::PreparedMedia, QUrl, bool,
                                               QUrl output, Support::CancelToken = {}) override
    {
        rendered.append(document);
        if (gate) {
            auto waiting = gate;
            co_await waiting->wait();
        }
        if (failing)
            throw Support::Error(QStringLiteral("cannot draw"));
        // Every render writes the same meme.jpg into the output folder, replacing the one before.
        // The result gives that URL for both file fields, at 600×400.
        const QString file = QDir(output.toLocalFile()).filePath(QStringLiteral("meme.jpg"));
        QFile written(file);
        written.open(QIODevice::WriteOnly);
        written.write("JPEG");
        written.close();
        co_return Domain::RenderedMeme{QUrl::fromLocalFile(file), Domain::RenderedMeme::Format::jpeg,
                                       QUrl::fromLocalFile(file), std::nullopt, Domain::PixelSize{600, 400}};
    }
};

} // namespace ParlorTesting
