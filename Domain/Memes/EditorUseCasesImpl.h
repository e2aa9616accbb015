#pragma once

#include "Domain/Memes/DraftRepository.h"
#include "Domain/Memes/EditorUseCases.h"
#include "Domain/Memes/GiphyStickerRepository.h"
#include "Domain/Memes/MediaRepository.h"
#include "Domain/Memes/StickerRepository.h"
#include "Domain/Memes/TextStyleMemory.h"

#include <memory>

namespace Domain {

// Holds no state of its own beyond its repositories. Without a text-style memory nothing is remembered;
// without a GIF-sticker repository every sticker search answers the empty page.
class EditorUseCasesImpl final : public EditorUseCases {
public:
    EditorUseCasesImpl(std::shared_ptr<MediaRepository> media, std::shared_ptr<DraftRepository> drafts,
                       std::shared_ptr<StickerRepository> stickers, std::shared_ptr<TextStyleMemory> textStyles,
                       std::shared_ptr<GiphyStickerRepository> giphy);

    Support::Task<MemeDocument> start(CreationStart start) override;
    Support::Task<PreparedMedia> prepareMedia(MemeDocument document, Support::CancelToken cancel = {}) override;
    Support::Task<QString> importImage(QByteArray bytes, MemeDocument document) override;
    QUrl assetsDirectory(const MemeDocument& document) override;
    Support::Task<QList<StickerSource>> stickers() override;
    std::optional<QUrl> stickerLink(const StickerSource& sticker) override;
    Support::Task<GiphyStickerPage> giphyStickers(QString query, int page, Support::CancelToken cancel = {}) override;
    Support::Task<void> saveDraft(MemeDocument document) override;
    std::optional<TextStyle> lastTextStyle() override;
    void rememberTextStyle(const TextStyle& style) override;

    // The asset file name for a photo background ("background.gif" or "background.jpg"), a video background
    // ("background." + the source's extension, or "background.mov") and an imported picture.
    static QString photoFileName(const QByteArray& bytes);
    static QString videoFileName(const QUrl& source);
    static QString importedImageFileName();

private:
    std::shared_ptr<MediaRepository> m_media;
    std::shared_ptr<DraftRepository> m_drafts;
    std::shared_ptr<StickerRepository> m_stickerSource;
    std::shared_ptr<TextStyleMemory> m_textStyles;
    std::shared_ptr<GiphyStickerRepository> m_giphy;
};

} // namespace Domain
