#pragma once

#include "Domain/Feed/FeedMeme.h"

#include <QList>
#include <QObject>
#include <optional>

namespace Presentation {

// The app-wide overlay of memes the user changed or deleted on some screen, laid over every other list of
// memes so that all screens agree. The app holds one; lists store the server's memes and lay it over them
// when they are read. Confined to the main thread.
class MemeEditsOverlay : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The list with memes deleted locally dropped and memes changed locally replaced, order kept.
    virtual QList<Domain::FeedMeme> apply(const QList<Domain::FeedMeme>& memes) const = 0;
    // Reconciles the overlay with freshly loaded server copies.
    virtual void loaded(const QList<Domain::FeedMeme>& memes) = 0;
    // None when the meme was deleted locally, else the locally changed copy, else the meme itself.
    virtual std::optional<Domain::FeedMeme> current(const Domain::FeedMeme& meme) const = 0;
    // Records a locally changed copy; every list showing the meme shows it.
    virtual void update(const Domain::FeedMeme& meme) = 0;

Q_SIGNALS:
    // The overlay changed: lists that lay it over their memes read them again.
    void changed();
};

} // namespace Presentation
