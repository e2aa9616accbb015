#pragma once

#include "Support/Errors.h"

#include <QString>
#include <QUrl>

namespace Rendering {

// The one error of the renderer. Operations either throw it or pass the platform's own error on unchanged.
// The texts are for logs; callers show their own short message instead.
class RenderingError : public Support::Error {
public:
    enum class Kind {
        cannotRead,   // a background, GIF background or GIF-service sticker cannot be opened or has no image
        cannotEncode, // a writer, export or composition step failed; `text` names the step or carries the reason
        cannotDraw,   // a bitmap or composed frame cannot be made
        noVideoTrack, // a video has no video track
    };

    static RenderingError cannotRead(QUrl url);
    static RenderingError cannotEncode(QString text);
    static RenderingError cannotDraw();
    static RenderingError noVideoTrack();

    Kind kind() const { return m_kind; }
    // The file of cannotRead; empty for the other kinds.
    QUrl url() const { return m_url; }
    // The text of cannotEncode; empty for the other kinds.
    QString text() const { return m_text; }

    // Same kind and equal payloads.
    bool operator==(const RenderingError& other) const
    {
        return m_kind == other.m_kind && m_url == other.m_url && m_text == other.m_text;
    }

private:
    RenderingError(Kind kind, QUrl url, QString text);

    Kind m_kind;
    QUrl m_url;
    QString m_text;
};

} // namespace Rendering
