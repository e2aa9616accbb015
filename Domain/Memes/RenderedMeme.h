#pragma once

#include "Domain/Memes/PixelSize.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// The output of a rendering: every file lies in the output folder the renderer was given.
struct RenderedMeme {
    enum class Format { jpeg, mp4, gif };

    QUrl fileURL;
    Format format = Format::jpeg;
    // A picture that stands for the meme in lists and previews.
    QUrl previewURL;
    // An animated GIF copy, when the renderer made one.
    std::optional<QUrl> gifURL;
    PixelSize pixelSize;

    bool isVideo() const { return format == Format::mp4; }
    // The file to send as a picture in a chat: the GIF copy, else a video's preview, else the main file.
    QUrl chatPictureURL() const
    {
        if (gifURL)
            return *gifURL;
        return isVideo() ? previewURL : fileURL;
    }

    bool operator==(const RenderedMeme&) const = default;
};

QString rawValue(RenderedMeme::Format format);
// Exactly "jpeg", "mp4" or "gif".
std::optional<RenderedMeme::Format> renderedFormatFromRawValue(QStringView text);

// The answer of an export.
struct ExportOutcome {
    RenderedMeme rendered;

    bool operator==(const ExportOutcome&) const = default;
};

} // namespace Domain
