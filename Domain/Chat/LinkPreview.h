#pragma once

#include "Support/Async/Task.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// The card shown under a chat message's web link.
struct LinkPreview {
    QUrl url;
    std::optional<QString> title;
    // As `LinkPreviewLink::siteName` gives it, or the page's own.
    QString siteName;
    // A local picture file or a network address.
    std::optional<QUrl> imageURL;
    bool isVideo = false;

    bool operator==(const LinkPreview&) const = default;
};

// Where cards come from. A missing card is an absent answer, never a failure.
class LinkPreviewRepository {
public:
    virtual ~LinkPreviewRepository() = default;
    // The card already at hand, without waiting.
    virtual std::optional<LinkPreview> cachedPreview(const QUrl& url) const = 0;
    // The card, fetched when needed.
    virtual Support::Task<std::optional<LinkPreview>> preview(QUrl url) = 0;
};

// For screens that show no cards.
class NoLinkPreviews final : public LinkPreviewRepository {
public:
    std::optional<LinkPreview> cachedPreview(const QUrl&) const override { return std::nullopt; }
    Support::Task<std::optional<LinkPreview>> preview(QUrl) override;
};

} // namespace Domain
