/*
 * Builds the error's message from its kind and maps each kind to the numeric code the rest of the
 * app reads.
 */
#include "DesignSystem/Images/ImageLoadError.h"

namespace DesignSystem {

namespace {
QString describe(ImageLoadError::Kind kind)
{
    switch (kind) {
    case ImageLoadError::Kind::BadServerResponse: return QStringLiteral("bad server response");
    case ImageLoadError::Kind::CannotDecodeContentData: return QStringLiteral("cannot decode content data");
    }
    return {};
}
} // namespace

ImageLoadError::ImageLoadError(Kind kind) : Error(describe(kind)), m_kind(kind) {}

int ImageLoadError::code() const
{
    // BadServerResponse gives -1011; every other kind, here only CannotDecodeContentData, gives
    // -1016.
    return m_kind == Kind::BadServerResponse ? -1011 : -1016;
}

} // namespace DesignSystem
