#pragma once

#include "Domain/Feed/FeedMeme.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

namespace Presentation {

// The app-wide record of what the user changed about memes on this device, and of the memes the user made
// disappear. Lists keep what the server sent and pass it through `apply` before showing it, so a vote, a
// bookmark or a deletion made on one screen shows on every screen at once. One instance for the whole app;
// nothing is stored on disk. Confined to the main thread.
class MemeEdits : public QObject {
    Q_OBJECT

public:
    explicit MemeEdits(QObject* parent = nullptr);

    // The newest copy of each meme the user changed, by meme id.
    const QHash<QString, Domain::FeedMeme>& latest() const { return m_latest; }
    // Memes deleted, reported or dismissed here; hidden everywhere for the life of the object.
    const QSet<QString>& gone() const { return m_gone; }

    // The list to show: memes in `gone` left out, changed memes replaced by their newest copy, order kept.
    QList<Domain::FeedMeme> apply(const QList<Domain::FeedMeme>& memes) const;
    // Nothing for a meme that is gone; else the newest copy, or the meme itself when it was never changed.
    std::optional<Domain::FeedMeme> current(const Domain::FeedMeme& meme) const;
    void update(const Domain::FeedMeme& meme);
    void remove(const QString& memeId);
    // Fresh server copies: each replaces the local copy of a changed meme, keeping the user's own vote (with
    // the like and dislike counts moved to agree with it). Memes never changed here are not tracked.
    void loaded(const QList<Domain::FeedMeme>& memes);

Q_SIGNALS:
    void latestChanged();
    void goneChanged();
    // Once per operation that changed either: lists laying the overlay over their memes read them again.
    void changed();

private:
    QHash<QString, Domain::FeedMeme> m_latest;
    QSet<QString> m_gone;
};

} // namespace Presentation
