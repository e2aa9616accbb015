#pragma once

#include "Domain/Memes/MemeDocument.h"
#include "Domain/Memes/MemeTag.h"
#include "Domain/Memes/PostedMeme.h"
#include "Domain/Memes/PreparedMedia.h"
#include "Domain/Memes/RenderedMeme.h"
#include "Domain/Memes/TemplateListing.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

#include <QByteArray>

namespace Domain {

// The answer of a post: the new post, and whether to ask the user for an app review now.
struct PostOutcome {
    PostedMeme posted;
    bool askForReview = false;

    bool operator==(const PostOutcome&) const = default;
};

// Everything that happens to a finished meme: exporting it while keeping its draft, rendering it again,
// posting it, saving it to the photo library, a picture of it for a chat, reporting the template used,
// popular tags and the watermark choice.
class PublishUseCases {
public:
    using Cancel = Support::CancelToken;
    virtual ~PublishUseCases() = default;

    // Renders into the document's own output folder and keeps the draft.
    virtual Support::Task<ExportOutcome> export_(MemeDocument document, PreparedMedia media, Cancel cancel = {}) = 0;
    // A video over the posting budget is shrunk first; the draft is discarded once the post is accepted.
    virtual Support::Task<PostOutcome> post(RenderedMeme meme, MemeDocument document, QString caption,
                                            QList<MemeTag> tags, bool isPrivate, Cancel cancel = {}) = 0;
    virtual Support::Task<void> saveToPhotos(RenderedMeme meme, bool asGIF) = 0;
    // Renders into a new folder of its own; the draft is not saved.
    virtual Support::Task<RenderedMeme> renderedAgain(MemeDocument document, PreparedMedia media,
                                                      Cancel cancel = {}) = 0;
    // The bytes of a picture for a chat, rendered without the watermark. The document exists only for this
    // call: its draft and the files rendered are gone afterwards, also after a failure.
    virtual Support::Task<QByteArray> chatPicture(MemeDocument document, PreparedMedia media, Cancel cancel = {}) = 0;
    // Reports a library template's use; nothing for other backgrounds. Never fails.
    virtual Support::Task<void> recordUse(TemplateUseKind kind, MemeDocument document) = 0;
    // Empty when they cannot be had.
    virtual Support::Task<QList<MemeTag>> popularTags() = 0;
    virtual Support::Task<bool> addsWatermark() = 0;
    virtual bool keepsWatermark() = 0;
    virtual void setKeepsWatermark(bool keeps) = 0;
    // Stops keeping the watermark; answers true.
    virtual Support::Task<bool> removeWatermark() = 0;
};

} // namespace Domain
