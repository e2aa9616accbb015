/*
 * Search fakes for screen tests. Each search call records a line in `calls` and gets its own gate,
 * so the test decides when and how every call ends. Both meme searches share pageAnswers, so their
 * gates are answered in call order. std::deque keeps earlier gates in place as new ones are added.
 */
#pragma once

#include "Domain/Feed/SearchUseCases.h"
#include "Support/Kit/Gate.h"

#include <QStringList>
#include <deque>

namespace SearchFakes {

// Builds a tag from an id and its text.
inline Domain::MemeTag tag(qint64 id, QString text)
{
    return Domain::MemeTag{id, std::move(text)};
}

// Search use cases whose answers the test gives, one gate per call; `calls` records "tags <text>",
// "memes <text> <page>" and "tagged <id> <page>".
class FakeSearch final : public Domain::SearchUseCases {
public:
    QStringList calls;
    std::deque<TestKit::Gate<QList<Domain::MemeTag>>> popularAnswers;
    std::deque<TestKit::Gate<QList<Domain::MemeTag>>> tagAnswers;
    // Shared by memesMatching and memesTaggedWith.
    std::deque<TestKit::Gate<Domain::FeedPage>> pageAnswers;

    // Records "popular", which the list above leaves out.
    Support::Task<QList<Domain::MemeTag>> popularTags() override
    {
        calls.append(QStringLiteral("popular"));
        popularAnswers.emplace_back();
        return popularAnswers.back().wait();
    }
    Support::Task<QList<Domain::MemeTag>> tagsMatching(QString typed) override
    {
        calls.append(QStringLiteral("tags ") + typed);
        tagAnswers.emplace_back();
        return tagAnswers.back().wait();
    }
    Support::Task<Domain::FeedPage> memesMatching(QString query, qint64 page) override
    {
        calls.append(QStringLiteral("memes %1 %2").arg(query).arg(page));
        pageAnswers.emplace_back();
        return pageAnswers.back().wait();
    }
    Support::Task<Domain::FeedPage> memesTaggedWith(Domain::MemeTag tag, qint64 page) override
    {
        calls.append(QStringLiteral("tagged %1 %2").arg(tag.id).arg(page));
        pageAnswers.emplace_back();
        return pageAnswers.back().wait();
    }
};

} // namespace SearchFakes
