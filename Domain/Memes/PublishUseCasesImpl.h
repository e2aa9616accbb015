#pragma once

#include "Domain/App/ReviewPrompts.h"
#include "Domain/Memes/DraftRepository.h"
#include "Domain/Memes/MemeRendering.h"
#include "Domain/Memes/PhotoLibrarySaving.h"
#include "Domain/Memes/PostRepository.h"
#include "Domain/Memes/PublishUseCases.h"
#include "Domain/Memes/TagRepository.h"
#include "Domain/Memes/TemplateUseReporting.h"
#include "Domain/Memes/VideoShrinking.h"
#include "Domain/Memes/WatermarkPreference.h"
#include "Support/Errors.h"

#include <memory>

namespace Domain {

// An output folder could not be created.
class OutputFolderError : public Support::Error {
public:
    explicit OutputFolderError(QString path);
    QString path() const { return m_path; }

private:
    QString m_path;
};

// Keeps no state: everything it writes goes below `outputDirectory`, in a folder named after the document's
// id (export), a new folder inside that one (renderedAgain) or "Chat-" and the id (chatPicture, removed again).
class PublishUseCasesImpl final : public PublishUseCases {
public:
    // The largest video posted without shrinking, in bytes.
    static constexpr qint64 postedVideoBudget = 13'500'000;

    struct Services {
        std::shared_ptr<MemeRendering> renderer;
        std::shared_ptr<DraftRepository> drafts;
        std::shared_ptr<PostRepository> poster;
        std::shared_ptr<TagRepository> tags;
        std::shared_ptr<PhotoLibrarySaving> photos;
        std::shared_ptr<ReviewPromptPolicy> reviews;
        std::shared_ptr<TemplateUseReporting> templateUses;
        std::shared_ptr<WatermarkPreference> watermarkPreference;
        std::shared_ptr<VideoShrinking> videoShrinker;
        QUrl outputDirectory;
    };

    explicit PublishUseCasesImpl(Services services);

    // The library template the document was made on; none for a GIF, a photo or a video.
    static std::optional<qint64> templateId(const MemeDocument& document);

    Support::Task<ExportOutcome> export_(MemeDocument document, PreparedMedia media, Cancel cancel = {}) override;
    Support::Task<PostOutcome> post(RenderedMeme meme, MemeDocument document, QString caption, QList<MemeTag> tags,
                                    bool isPrivate, Cancel cancel = {}) override;
    Support::Task<void> saveToPhotos(RenderedMeme meme, bool asGIF) override;
    Support::Task<RenderedMeme> renderedAgain(MemeDocument document, PreparedMedia media, Cancel cancel = {}) override;
    Support::Task<QByteArray> chatPicture(MemeDocument document, PreparedMedia media, Cancel cancel = {}) override;
    Support::Task<void> recordUse(TemplateUseKind kind, MemeDocument document) override;
    Support::Task<QList<MemeTag>> popularTags() override;
    Support::Task<bool> addsWatermark() override;
    bool keepsWatermark() override;
    void setKeepsWatermark(bool keeps) override;
    Support::Task<bool> removeWatermark() override;

private:
    // Within the budget, or the shrunk copy; refuses a video that cannot be brought under it.
    static Support::Task<RenderedMeme> withinBudget(std::shared_ptr<VideoShrinking> shrinker, RenderedMeme meme,
                                                    Cancel cancel);
    // The folder below the output folder, created with its parents.
    QString outputFolder(const QString& relative) const;

    Services m_services;
};

} // namespace Domain
