#pragma once

#include "Support/Errors.h"

namespace DesignSystem {

// Why a remote picture could not be had once its exchange succeeded. The codes are the URL-loading codes the
// rest of the app knows; transport failures stay Platform::TransportError.
class ImageLoadError : public Support::Error {
public:
    enum class Kind {
        BadServerResponse,       // an HTTP status outside 200...299
        CannotDecodeContentData, // empty bytes or bytes that are no picture
    };

    explicit ImageLoadError(Kind kind);
    Kind kind() const { return m_kind; }
    int code() const;

private:
    Kind m_kind;
};

} // namespace DesignSystem
