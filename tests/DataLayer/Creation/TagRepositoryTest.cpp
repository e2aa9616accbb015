/*
 * Checks how the tag repository turns popular and search replies into tags, and which requests,
 * headers and cache policies it uses. The first test serves bare JSON arrays through a loopback
 * API. The second checks error kinds, then compares the requests a scripted API recorded.
 */
#include "DataLayer/Creation/TagRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "DataLayer/Kit/ScriptedMemeAPI.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

using DataLayer::APIError;
using DataLayer::APIRequest;
using DataLayer::TagRepositoryImpl;
using Domain::MemeTag;
using TestKit::LoopbackAPI;
using TestKit::runSync;

TEST(TagRepositoryTest, RowsBecomeTagsOnceEachInTheirOrder)
{
    LoopbackAPI loopback;
    loopback.signIn(QStringLiteral("501"), 9);
    // The row-by-row rules this list pins down are: tagId wins over id; a numeric string is read
    // as a number; a missing, zero or negative id drops the row; a repeated id keeps its first
    // row; text must be a string but may be empty; non-object rows are skipped; a null tagId falls
    // back to id.
    loopback.answer("GET", "tags/get_popular.php", R"([
        {"tagId": 7, "id": 3, "text": "seven"}, {"id": 3, "text": "three"}, {"text": "no id"},
        {"tagId": "12", "text": "twelve"}, {"id": 0, "text": "zero"}, {"id": -4, "text": "negative"},
        {"id": 7, "text": "again"}, {"id": 8, "text": 5}, {"id": 9}, "row", {"id": 10, "tagId": null, "text": ""}
    ])");
    loopback.answer("GET", "tags/search.php", "[]");
    TagRepositoryImpl repository(loopback.api);

    EXPECT_EQ(runSync(repository.popularTags()),
              (QList<MemeTag>{{7, "seven"}, {3, "three"}, {12, "twelve"}, {10, ""}}));
    // Search text is passed as given, spaces and symbols included, and the signed-in account goes
    // in the AccountId header.
    EXPECT_TRUE(runSync(repository.tags(QStringLiteral(" Cat&dog/.."))).isEmpty());

    const auto requests = loopback.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, LoopbackAPI::path("tags/get_popular.php"));
    EXPECT_EQ(requests[0].query, "");
    EXPECT_EQ(requests[1].path, LoopbackAPI::path("tags/search.php"));
    EXPECT_EQ(LoopbackAPI::query(requests[1]), (QMap<QString, QString>{{"search_text", " Cat&dog/.."}}));
    EXPECT_EQ(requests[1].header("AccountId"), QByteArray("501"));
}

TEST(TagRepositoryTest, FailuresAndTheCachePolicies)
{
    LoopbackAPI loopback;
    TagRepositoryImpl repository(loopback.api);
    loopback.answer("GET", "tags/get_popular.php", R"({"status": {"code": 200}, "data": []})");
    // The popular list must be a bare array, so an enveloped reply is a decoding error rather than
    // an empty list.
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.popularTags()); }).kind(), APIError::Kind::decoding);
    loopback.answer("GET", "tags/search.php", "[]", 503);
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(repository.tags("a")); }), APIError::http(503));

    // Only the popular tags may come from the response cache.
    auto scripted = std::make_shared<TestKit::ScriptedMemeAPI>();
    scripted->answer("tags/get_popular.php", "[]");
    scripted->answer("tags/search.php", "[]");
    TagRepositoryImpl recorded(scripted);
    runSync(recorded.popularTags());
    runSync(recorded.tags("a"));
    EXPECT_EQ(scripted->requests(),
              (QList<APIRequest>{APIRequest::get("tags/get_popular.php", {}, APIRequest::CachePolicy::fallBackToCache),
                                 APIRequest::get("tags/search.php", {{"search_text", "a"}})}));
}
