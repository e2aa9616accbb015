#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/App/AppWeb.h"
#include "Domain/Feed/MemeCounts.h"
#include "Domain/Feed/VoteChoice.h"
#include "Domain/Memes/MemeTag.h"
#include "Domain/Memes/PixelSize.h"
#include "Support/Date.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace Domain {

// A posted meme as every screen sees it: feeds, search, profiles, featured drops, meme detail, chats and the
// moderation queue. Lives only in memory; the data layer builds it from the server's records.
struct FeedMeme {
    struct Image {
        QUrl url;
        bool operator==(const Image&) const = default;
    };
    struct Gif {
        QUrl url;
        bool operator==(const Gif&) const = default;
    };
    struct Video {
        QUrl url;
        // The still picture shown before the video plays.
        QUrl poster;
        bool operator==(const Video&) const = default;
    };
    using Media = std::variant<Image, Gif, Video>;

    QString id;
    Media media;
    std::optional<PixelSize> pixelSize;
    std::optional<QString> caption;
    std::optional<Account> creator;
    std::optional<Support::Date> createdAt;
    MemeCounts counts;
    std::optional<VoteChoice> yourVote;
    bool isBookmarked = false;
    QList<MemeTag> tags;
    std::optional<qint64> templateId;
    bool isFeatured = false;
    bool commentsDisabled = false;
    bool isPrivate = false;
    bool isRepost = false;
    bool hasAttachedAccounts = false;
    // Award id to how many times it was given.
    QMap<QString, qint64> awards;

    // The tags the caption does not already show as hashtags, without repeats (compared without one leading
    // "#" and ignoring case), in their order.
    QList<MemeTag> chipTags() const;
    // The meme's page on the web, as `web.memePage(id)` gives it.
    std::optional<QUrl> webURL(const AppWeb& web) const { return web.memePage(id); }

    bool operator==(const FeedMeme&) const = default;
};

} // namespace Domain
