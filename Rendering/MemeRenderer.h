#pragma once

#include "Domain/Memes/MemeRendering.h"
#include "Domain/Memes/MemeSoundtrack.h"
#include "Platform/Http.h"
#include "Rendering/Overlay/OverlayRenderer.h"

#include <QString>
#include <memory>
#include <optional>

namespace Rendering {

// Turns an edited document and its prepared background into the files that are sent, posted or saved:
// - a still background without motion or sound: "meme.jpg" (also the preview);
// - a still background with GIF stickers or a sound, or a GIF background: "meme.mp4", "preview.jpg" and, when
//   something moves (always over a GIF), the GIF copy "meme.gif";
// - a video background: "meme.mp4" with the overlay over every frame, and "preview.jpg";
// - with a playable sound, "meme-sound.mp4" (the MP4 with the sound laid under it) becomes the main file.
// Files go into the output folder the caller gives, under these names only, replacing files of the same name;
// the caller owns and cleans the folder. Nothing is kept between renders; several renders may run at once into
// different folders. Heavy work runs on the thread pool.
class MemeRenderer final : public Domain::MemeRendering {
public:
    static inline const QString jpegName = QStringLiteral("meme.jpg");
    static inline const QString gifName = QStringLiteral("meme.gif");
    static inline const QString mp4Name = QStringLiteral("meme.mp4");
    static inline const QString soundMp4Name = QStringLiteral("meme-sound.mp4");
    static inline const QString previewName = QStringLiteral("preview.jpg");

    // Without a sticker folder built-in stickers are not drawn; without a sound folder library sounds are not
    // played. `http` fetches remote and GIF-service stickers.
    MemeRenderer(std::optional<QString> stickerDirectory, std::optional<QString> soundDirectory,
                 std::shared_ptr<Platform::Http> http);

    // Throws RenderingError (cannotRead for a background that cannot be read, cannotDraw, cannotEncode,
    // noVideoTrack), the loader's download and file errors, and CancellationError once `cancel` is cancelled.
    // An output folder that is not a local folder fails with cannotEncode("output folder") before anything is
    // written; an `assets` location that is not a local folder fails with cannotRead(assets) before anything is
    // read.
    Support::Task<Domain::RenderedMeme> render(Domain::MemeDocument document, Domain::PreparedMedia media,
                                               QUrl assets, bool watermark, QUrl output,
                                               Support::CancelToken cancel = {}) override;

    // The sound track's file: a library sound in the sound folder (none without the folder or for an unknown
    // id), an imported sound in `assets`. Whether it exists is not checked; a name that is not one plain file
    // name, or an empty `assets`, gives an empty path, which never exists.
    static std::optional<QString> soundFile(const std::optional<Domain::MemeSoundtrack>& soundtrack,
                                            const QString& assets, const std::optional<QString>& soundDirectory);

    const OverlayRenderer& overlays() const { return m_overlays; }
    const std::optional<QString>& soundDirectory() const { return m_soundDirectory; }

private:
    OverlayRenderer m_overlays;
    std::optional<QString> m_soundDirectory;
};

} // namespace Rendering
