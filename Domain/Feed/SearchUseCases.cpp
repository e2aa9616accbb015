/*
 * Turns typed text into tag lookups and trimmed text searches, and hands them to the feed and tag
 * repositories it holds. Tag lookups fall back to an empty list through valueOr, while a feed
 * search passes the repository's result or failure straight through. Input that is empty once
 * normalised answers an empty result without asking any repository.
 */
#include "Domain/Feed/SearchUseCases.h"

#include "Support/Async/Fallback.h"
#include "Support/Text/Trimming.h"

namespace Domain {

SearchUseCasesImpl::SearchUseCasesImpl(std::shared_ptr<FeedRepository> feed, std::shared_ptr<TagRepository> tags)
    : m_feed(std::move(feed)), m_tags(std::move(tags))
{
}

QString SearchUseCasesImpl::tagText(QStringView typed)
{
    const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(typed);
    QStringView inner = trimmed;
    // Strips every leading and trailing '#', so "##Cat Memes# " becomes "Cat Memes", then
    // "CatMemes", then "catmemes"; a text of only '#' becomes empty.
    while (inner.startsWith(u'#'))
        inner = inner.mid(1);
    while (inner.endsWith(u'#'))
        inner.chop(1);
    QString joined = inner.toString();
    // Only U+0020: other white space inside the text stays.
    joined.remove(u' ');
    return Support::Text::lowercased(joined);
}

bool SearchUseCasesImpl::isTagOnly(QStringView query)
{
    return Support::Text::trimmedWhitespace(query).startsWith(u'#');
}

Support::Task<QList<MemeTag>> SearchUseCasesImpl::popularTags()
{
    // The local copy keeps the repository alive across the suspension even if this use case goes
    // away meanwhile.
    auto tags = m_tags;
    co_return co_await Support::valueOr(tags->popularTags(), QList<MemeTag>());
}

Support::Task<QList<MemeTag>> SearchUseCasesImpl::tagsMatching(QString typed)
{
    const QString text = tagText(typed);
    // Input of only '#' and spaces asks the repository nothing.
    if (text.isEmpty())
        co_return QList<MemeTag>();
    auto tags = m_tags;
    co_return co_await Support::valueOr(tags->tags(text), QList<MemeTag>());
}

Support::Task<FeedPage> SearchUseCasesImpl::memesMatching(QString query, qint64 page)
{
    const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(query);
    // A whitespace-only query answers a default page without a search; the trimmed text, not the
    // raw one, is what gets sent.
    if (trimmed.isEmpty())
        co_return FeedPage{};
    auto feed = m_feed;
    co_return co_await feed->search(trimmed, page);
}

Support::Task<FeedPage> SearchUseCasesImpl::memesTaggedWith(MemeTag tag, qint64 page)
{
    auto feed = m_feed;
    // Only the tag's id reaches the repository; the page number passes through unchecked.
    co_return co_await feed->memesTaggedWith(tag.id, page);
}

} // namespace Domain
