#pragma once

#include "Domain/Feed/MemeUseCases.h"
#include "Presentation/Creation/FreshPosts.h"
#include "Presentation/Feed/FeedTab.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>

namespace Presentation {

// The memes the user posted during this run, so that a feed shows a fresh own post on top at once, before the
// server ranks it. The publish screen reports each post; the feed screen pins them. Entries are never
// removed; nothing is stored on disk. Confined to the main thread.
class PostedMemes : public QObject, public FreshPosts {
    Q_OBJECT
    Q_PROPERTY(qint64 version READ version NOTIFY versionChanged)

public:
    // How long a post stays pinned on the popular tab: one hour, in seconds.
    static constexpr double hotWindow = 3600.0;

    PostedMemes(std::shared_ptr<Domain::MemeUseCases> memes, std::shared_ptr<const Support::Clock> clock,
                QObject* parent = nullptr);
    ~PostedMemes() override { *m_alive = false; }

    // Newest first.
    const QList<Domain::FeedMeme>& memes() const { return m_memes; }
    // Counts the reports that did not name a post already kept.
    qint64 version() const { return m_version; }

    // Fetches the posted meme and keeps it; a failed or empty lookup keeps nothing. Never fails.
    Support::Task<void> posted(std::optional<QString> id) override;
    // The tab's list with the own posts that qualify on top, each once, as the list's copy when it has one.
    QList<Domain::FeedMeme> onTop(const QList<Domain::FeedMeme>& list, FeedTab tab) const;

Q_SIGNALS:
    void memesChanged();
    void versionChanged();

private:
    void advanceVersion();
    bool keeps(const QString& id) const;

    std::shared_ptr<Domain::MemeUseCases> m_lookup;
    std::shared_ptr<const Support::Clock> m_clock;
    QList<Domain::FeedMeme> m_memes;
    qint64 m_version = 0;
    QHash<QString, Support::Date> m_postedAt;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
