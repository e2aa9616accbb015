#pragma once

#include "Domain/Memes/MemeDocument.h"
#include "Domain/Memes/PreparedMedia.h"
#include "Domain/Memes/RenderedMeme.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Task.h"

#include <QUrl>

namespace Domain {

// Turns a document into a picture, GIF or video file. Implemented by the renderer.
class MemeRendering {
public:
    virtual ~MemeRendering() = default;

    // `assets` is the document's assets folder; `output` already exists and receives every file the answer
    // names. The stamp is drawn exactly when `watermark` is true. A failure leaves no answer and is passed on.
    virtual Support::Task<RenderedMeme> render(MemeDocument document, PreparedMedia media, QUrl assets,
                                               bool watermark, QUrl output, Support::CancelToken cancel = {}) = 0;
};

} // namespace Domain
