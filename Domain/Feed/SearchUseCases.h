#pragma once

#include "Domain/Feed/FeedRepository.h"
#include "Domain/Memes/TagRepository.h"

#include <memory>

namespace Domain {

// Finding memes by text or tag, and tags by what the user typed.
class SearchUseCases {
public:
    virtual ~SearchUseCases() = default;
    // Empty when the tags cannot be had.
    virtual Support::Task<QList<MemeTag>> popularTags() = 0;
    virtual Support::Task<QList<MemeTag>> tagsMatching(QString typed) = 0;
    virtual Support::Task<FeedPage> memesMatching(QString query, qint64 page) = 0;
    virtual Support::Task<FeedPage> memesTaggedWith(MemeTag tag, qint64 page) = 0;
};

class SearchUseCasesImpl final : public SearchUseCases {
public:
    SearchUseCasesImpl(std::shared_ptr<FeedRepository> feed, std::shared_ptr<TagRepository> tags);

    // The tag a typed text stands for: trimmed, without "#" at both ends, without spaces, lowercased.
    static QString tagText(QStringView typed);
    // A query whose first character after leading spaces and tabs (not line breaks) is "#".
    static bool isTagOnly(QStringView query);

    Support::Task<QList<MemeTag>> popularTags() override;
    Support::Task<QList<MemeTag>> tagsMatching(QString typed) override;
    Support::Task<FeedPage> memesMatching(QString query, qint64 page) override;
    Support::Task<FeedPage> memesTaggedWith(MemeTag tag, qint64 page) override;

private:
    std::shared_ptr<FeedRepository> m_feed;
    std::shared_ptr<TagRepository> m_tags;
};

} // namespace Domain
