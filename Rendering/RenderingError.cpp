/*
 * Builds the renderer's error values: each named constructor fills only the payload its kind uses
 * and leaves the others empty, and the private constructor passes Support::Error a log text made
 * from the kind and that payload.
 */
#include "Rendering/RenderingError.h"

namespace Rendering {

namespace {
QString describe(RenderingError::Kind kind, const QUrl& url, const QString& text)
{
    switch (kind) {
    case RenderingError::Kind::cannotRead:
        return QStringLiteral("cannot read %1").arg(url.toDisplayString());
    case RenderingError::Kind::cannotEncode:
        return QStringLiteral("cannot encode: %1").arg(text);
    case RenderingError::Kind::cannotDraw:
        return QStringLiteral("cannot draw");
    case RenderingError::Kind::noVideoTrack:
        return QStringLiteral("no video track");
    }
    // Reached only for a value outside the enumeration, such as one cast from an integer; it then
    // gives an empty text.
    return {};
}
} // namespace

RenderingError::RenderingError(Kind kind, QUrl url, QString text)
    : Support::Error(describe(kind, url, text)), m_kind(kind), m_url(std::move(url)), m_text(std::move(text))
{
}

RenderingError RenderingError::cannotRead(QUrl url)
{
    return RenderingError(Kind::cannotRead, std::move(url), {});
}

RenderingError RenderingError::cannotEncode(QString text)
{
    return RenderingError(Kind::cannotEncode, {}, std::move(text));
}

RenderingError RenderingError::cannotDraw()
{
    return RenderingError(Kind::cannotDraw, {}, {});
}

RenderingError RenderingError::noVideoTrack()
{
    return RenderingError(Kind::noVideoTrack, {}, {});
}

} // namespace Rendering
