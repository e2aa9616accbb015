/*
 * Recording fakes for each service PublishUseCasesImpl takes, plus a media fake and a builder of
 * services for other tests. Each fake keeps its calls or results in public fields that tests read
 * directly. A public flag makes a fake throw FakeFailure, so a test can steer a use case into its
 * error paths. The drafts and renderer fakes touch the real file system: asset folders are created
 * under a root, and rendered files hold text naming the document, which tests compare with
 * returned bytes.
 */
#pragma once

#include "Domain/App/ReviewPrompts.h"
#include "Domain/Memes/DraftRepository.h"
#include "Domain/Memes/MediaRepository.h"
#include "Domain/Memes/MemeRendering.h"
#include "Domain/Memes/PhotoLibrarySaving.h"
#include "Domain/Memes/PostRepository.h"
#include "Domain/Memes/PublishUseCasesImpl.h"
#include "Domain/Memes/TagRepository.h"
#include "Domain/Memes/TemplateUseReporting.h"
#include "Domain/Memes/VideoShrinking.h"
#include "Domain/Memes/WatermarkPreference.h"
#include "Support/Ids.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// Recording fakes of the publishing collaborators; each fails with `failure` when one is set.
namespace PublishingTesting {

struct FakeFailure : Support::Error {
    // A Support::Error subtype, so EXPECT_THROW can tell an injected failure from any other error.
    explicit FakeFailure(QString what = QStringLiteral("fake failure")) : Support::Error(std::move(what)) {}
};

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    // Parent folders are created first; if the file cannot be opened, nothing is written and no
    // error is raised.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Drafts kept in memory; the assets folders are real folders below `root`.
class FakeDrafts final : public Domain::DraftRepository {
public:
    explicit FakeDrafts(QString root) : root(std::move(root)) {}

    // Throws before touching the disk when assetsFail is set; otherwise it creates root/<id> if
    // needed, giving one folder per id.
    QUrl assetsDirectory(const QUuid& id) override
    {
        if (assetsFail)
            throw FakeFailure(QStringLiteral("no assets folder"));
        const QString path = QDir(root).filePath(Support::Ids::text(id));
        QDir().mkpath(path);
        return QUrl::fromLocalFile(path);
    }
    Support::Task<void> save(Domain::MemeDocument document) override
    {
        // Logged before the failure check, so a failed save still appears in calls. A success
        // replaces any document with the same id, keeping at most one per id.
        calls << "save";
        if (saveFails)
            throw FakeFailure(QStringLiteral("disk full"));
        stored.removeIf([&](const Domain::MemeDocument& d) { return d.id == document.id; });
        stored.append(document);
        co_return;
    }
    Support::Task<QList<Domain::MemeDocument>> documents() override
    {
        // A copy, so later edits to stored do not change an answer already given.
        co_return QList<Domain::MemeDocument>(stored);
    }
    Support::Task<void> deleteDraft(QUuid id) override
    {
        // deleteDraft and discardPosted log distinct entries, so tests can tell which removal ran.
        calls << "delete " + Support::Ids::text(id);
        stored.removeIf([&](const Domain::MemeDocument& d) { return d.id == id; });
        co_return;
    }
    Support::Task<void> discardPosted(QUuid id) override
    {
        calls << "discardPosted " + Support::Ids::text(id);
        stored.removeIf([&](const Domain::MemeDocument& d) { return d.id == id; });
        co_return;
    }
    Support::Task<QList<Domain::LegacyDraft>> legacyDrafts() override
    {
        co_return QList<Domain::LegacyDraft>(legacy);
    }
    Support::Task<void> deleteLegacyDraft(QString id) override
    {
        // Removes every legacy draft with this id; an unknown id changes nothing beyond the log
        // entry.
        calls << "deleteLegacy " + id;
        legacy.removeIf([&](const Domain::LegacyDraft& d) { return d.id == id; });
        co_return;
    }

    QString root;
    QList<Domain::MemeDocument> stored;
    QList<Domain::LegacyDraft> legacy;
    // Entries from save, delete, discardPosted and deleteLegacy, in call order.
    QStringList calls;
    bool saveFails = false;
    bool assetsFail = false;
};

// Writes "meme.jpg" (and a GIF copy when asked) into the output folder it is given.
class FakeRenderer final : public Domain::MemeRendering {
public:
    struct Call {
        QUuid document;
        QUrl assets;
        bool watermark = false;
        QUrl output;
    };

    Support::Task<Domain::RenderedMeme> render(Domain::MemeDocument document, Domain::PreparedMedia media,
                                               QUrl assets, bool watermark, QUrl output,
                                               Support::CancelToken) override
    {
        // Recorded before fails is checked, so a failed render still counts in calls.
        calls.append({document.id, assets, watermark, output});
        if (fails)
            throw FakeFailure(QStringLiteral("cannot draw"));
        // meme.jpg holds "picture of <id>" and is also its own preview; the pixel size comes from
        // the media.
        const QString main = QDir(output.toLocalFile()).filePath(QStringLiteral("meme.jpg"));
        writeBytes(main, "picture of " + Support::Ids::text(document.id).toUtf8());
        Domain::RenderedMeme rendered{QUrl::fromLocalFile(main), Domain::RenderedMeme::Format::jpeg,
                                      QUrl::fromLocalFile(main), std::nullopt, media.pixelSize};
        if (withGif) {
            const QString gif = QDir(output.toLocalFile()).filePath(QStringLiteral("meme.gif"));
            // The GIF holds "gif of <id>", which chat-picture tests expect back as the returned
            // bytes.
            writeBytes(gif, "gif of " + Support::Ids::text(document.id).toUtf8());
            rendered.gifURL = QUrl::fromLocalFile(gif);
        }
        co_return rendered;
    }

    QList<Call> calls;
    bool fails = false;
    bool withGif = false;
};

class FakePoster final : public Domain::PostRepository {
public:
    Support::Task<Domain::PostedMeme> post(Domain::RenderedMeme meme, Domain::PostDetails details) override
    {
        // Fails before recording, so posts lists only successful posts; each post answers id "77".
        if (fails)
            throw FakeFailure(QStringLiteral("offline"));
        posts.append({meme, details});
        co_return Domain::PostedMeme{QStringLiteral("77"), QUrl(QStringLiteral("https://example.com/view/77"))};
    }

    QList<std::pair<Domain::RenderedMeme, Domain::PostDetails>> posts;
    bool fails = false;
};

// Answers `answer` (none: gives up) and records what it was asked.
class FakeShrinker final : public Domain::VideoShrinking {
public:
    struct Call {
        QUrl video;
        qint64 budget = 0;
        QUrl folder;
    };

    Support::Task<std::optional<QUrl>> shrunk(QUrl video, qint64 budget, QUrl folder, Support::CancelToken) override
    {
        // Records the request first, then throws or answers; answer starts as std::nullopt.
        calls.append({video, budget, folder});
        if (fails)
            throw FakeFailure(QStringLiteral("cannot read the video"));
        co_return answer;
    }

    std::optional<QUrl> answer;
    QList<Call> calls;
    bool fails = false;
};

class FakeTags final : public Domain::TagRepository {
public:
    Support::Task<QList<Domain::MemeTag>> popularTags() override
    {
        if (fails)
            throw FakeFailure();
        // A fixed single-tag list; tags below always answers empty.
        co_return QList<Domain::MemeTag>{{1, QStringLiteral("#fun")}};
    }
    Support::Task<QList<Domain::MemeTag>> tags(QString) override { co_return {}; }
    bool fails = false;
};

class FakePhotos final : public Domain::PhotoLibrarySaving {
public:
    Support::Task<void> save(QUrl file, bool isVideo) override
    {
        // Fails before recording, so saved lists only successful saves.
        if (fails)
            throw FakeFailure(QStringLiteral("no access"));
        saved.append({file, isVideo});
        co_return;
    }
    QList<std::pair<QUrl, bool>> saved;
    bool fails = false;
};

class FakeReviews final : public Domain::ReviewPromptPolicy {
public:
    bool recordCreation() override
    {
        // Counts each creation and answers answer; the other two prompts never ask.
        ++creations;
        return answer;
    }
    bool recordLaugh() override { return false; }
    bool recordMoment(Domain::ReviewMoment) override { return false; }
    int creations = 0;
    bool answer = false;
};

class FakeTemplateUses final : public Domain::TemplateUseReporting {
public:
    Support::Task<void> recordUse(qint64 templateId, Domain::TemplateUseKind kind) override
    {
        // Records each reported template id with its kind, in order.
        uses.append({templateId, kind});
        co_return;
    }
    QList<std::pair<qint64, Domain::TemplateUseKind>> uses;
};

class MemoryWatermark final : public Domain::WatermarkPreference {
public:
    bool userKeepsWatermark() const override { return keeps; }
    void setUserKeepsWatermark(bool value) override { keeps = value; }
    // Starts true, so the watermark is kept unless a test changes it.
    bool keeps = true;
};

class FakeMedia final : public Domain::MediaRepository {
public:
    Support::Task<Domain::PreparedMedia> prepare(Domain::MemeBackground background, QUrl assets,
                                                 Support::CancelToken) override
    {
        // Recorded before the failure check; a success is always the same 10x20 still at
        // /media.jpg.
        calls.append({background, assets});
        if (fails)
            throw FakeFailure(QStringLiteral("background missing"));
        co_return Domain::PreparedMedia{Domain::PreparedMedia::Kind::still,
                                        QUrl::fromLocalFile(QStringLiteral("/media.jpg")), {10, 20}};
    }
    QList<std::pair<Domain::MemeBackground, QUrl>> calls;
    bool fails = false;
};

// The publish use cases' services with the given renderer, drafts and poster and quiet fakes for the rest:
// the watermark kept, no video shrinking.
inline Domain::PublishUseCasesImpl::Services publishServices(std::shared_ptr<Domain::MemeRendering> renderer,
                                                             std::shared_ptr<Domain::DraftRepository> drafts,
                                                             std::shared_ptr<Domain::PostRepository> poster,
                                                             QUrl output)
{
    // The other fakes are created here and not returned, so tests using this builder cannot
    // inspect tags, photos, reviews or template uses.
    return {
        .renderer = std::move(renderer),
        .drafts = std::move(drafts),
        .poster = std::move(poster),
        .tags = std::make_shared<FakeTags>(),
        .photos = std::make_shared<FakePhotos>(),
        .reviews = std::make_shared<FakeReviews>(),
        .templateUses = std::make_shared<FakeTemplateUses>(),
        .watermarkPreference = std::make_shared<MemoryWatermark>(),
        .videoShrinker = std::make_shared<Domain::NoVideoShrinking>(),
        .outputDirectory = std::move(output),
    };
}

} // namespace PublishingTesting
