#pragma once

#include "Domain/Memes/CreationStart.h"
#include "Domain/Memes/PreparedMedia.h"
#include "Domain/Memes/StickerSource.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

#include <optional>

namespace Domain {

// What the editing screens call to start a document, ready its media, import pictures, offer stickers, keep
// drafts and remember the caption style.
class EditorUseCases {
public:
    virtual ~EditorUseCases() = default;

    // A new document for the start (a photo or video is first stored in its assets folder), or the draft itself.
    virtual Support::Task<MemeDocument> start(CreationStart start) = 0;
    virtual Support::Task<PreparedMedia> prepareMedia(MemeDocument document, Support::CancelToken cancel = {}) = 0;
    // Stores a picture in the document's assets folder and answers its new file name.
    virtual Support::Task<QString> importImage(QByteArray bytes, MemeDocument document) = 0;
    // Throws when the folder cannot be made.
    virtual QUrl assetsDirectory(const MemeDocument& document) = 0;
    // Never fails.
    virtual Support::Task<QList<StickerSource>> stickers() = 0;
    virtual std::optional<QUrl> stickerLink(const StickerSource& sticker) = 0;
    virtual Support::Task<GiphyStickerPage> giphyStickers(QString query, int page,
                                                          Support::CancelToken cancel = {}) = 0;
    // Stores the document as a draft when it has content; never fails.
    virtual Support::Task<void> saveDraft(MemeDocument document) = 0;
    virtual std::optional<TextStyle> lastTextStyle() = 0;
    virtual void rememberTextStyle(const TextStyle& style) = 0;
};

} // namespace Domain
