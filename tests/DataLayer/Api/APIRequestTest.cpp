/*
 * Checks the request value type and its neighbours: the factories and the isRead flag they set,
 * canonical request keys, form encoding of a body, when an APIError exposes a server reason,
 * credentials equality and the credentials store, and how JSONValue writes to Qt JSON and
 * compares. Each test builds values directly and compares fields or output, so no network or event
 * loop is involved. Table rows carry a name or their expected text so that a failing row shows up
 * in the gtest message.
 */
#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/APIError.h"
#include "DataLayer/Api/APIRequest.h"
#include "Support/Json/JsonError.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>

using namespace DataLayer;
using Method = APIRequest::Method;
using CachePolicy = APIRequest::CachePolicy;

TEST(APIRequest, FactoriesAndTheReadFlag)
{
    // One row per way of building a request. Passing false as the last argument of the full
    // constructor, or true as get's fifth argument, makes a GET a non-read.
    struct Case {
        const char* name;
        APIRequest request;
        Method method;
        bool hasBody;
        APIRequest::BodyEncoding encoding;
        CachePolicy cache;
        bool isRead;
    };
    // A post with an empty map still has a body, so hasBody tells an empty map apart from no body
    // at all.
    const Case cases[] = {
        {"full GET", APIRequest(Method::get, "a.php", {}, std::nullopt, APIRequest::BodyEncoding::json, CachePolicy::networkOnly, std::nullopt),
         Method::get, false, APIRequest::BodyEncoding::json, CachePolicy::networkOnly, true},
        {"full POST", APIRequest(Method::post, "a.php", {}, APIRequest::Body{}, APIRequest::BodyEncoding::json, CachePolicy::networkOnly, std::nullopt),
         Method::post, true, APIRequest::BodyEncoding::json, CachePolicy::networkOnly, false},
        {"full GET said to write", APIRequest(Method::get, "a.php", {}, std::nullopt, APIRequest::BodyEncoding::json, CachePolicy::networkOnly, std::nullopt, false),
         Method::get, false, APIRequest::BodyEncoding::json, CachePolicy::networkOnly, false},
        {"get", APIRequest::get("a.php", {{"q", "1"}}, CachePolicy::fallBackToCache),
         Method::get, false, APIRequest::BodyEncoding::json, CachePolicy::fallBackToCache, true},
        {"get that changes", APIRequest::get("a.php", {}, CachePolicy::networkOnly, std::nullopt, true),
         Method::get, false, APIRequest::BodyEncoding::json, CachePolicy::networkOnly, false},
        {"post with an empty map", APIRequest::post("a.php", {}),
         Method::post, true, APIRequest::BodyEncoding::json, CachePolicy::networkOnly, false},
        {"postForm", APIRequest::postForm("a.php", {{"k", "v"}}, 15),
         Method::post, true, APIRequest::BodyEncoding::form, CachePolicy::networkOnly, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.request.method, c.method) << c.name;
        EXPECT_EQ(c.request.body.has_value(), c.hasBody) << c.name;
        EXPECT_EQ(c.request.bodyEncoding, c.encoding) << c.name;
        EXPECT_EQ(c.request.cachePolicy, c.cache) << c.name;
        EXPECT_EQ(c.request.isRead, c.isRead) << c.name;
        // POST rows must carry no query items, because their parameters travel in the body.
        if (c.method == Method::post)
            EXPECT_TRUE(c.request.query.isEmpty()) << c.name;
    }
    // postForm's third argument becomes the timeout, compared here as a double.
    EXPECT_EQ(APIRequest::postForm("a.php", {}, 15).timeout, 15.0);
    // Method names parse case-sensitively, so lower-case text gives no method.
    EXPECT_EQ(methodFromText(u"POST"), Method::post);
    EXPECT_EQ(methodFromText(u"post"), std::nullopt);

    // Requests compare and hash by all their fields.
    QHash<APIRequest, int> seen;
    seen.insert(APIRequest::get("a.php", {{"q", "1"}}), 1);
    EXPECT_TRUE(seen.contains(APIRequest::get("a.php", {{"q", "1"}})));
    // The same path and query with a different cache policy is a different hash key.
    EXPECT_FALSE(seen.contains(APIRequest::get("a.php", {{"q", "1"}}, CachePolicy::fallBackToCache)));
    // A value built with JSONValue::number is not equal to the integer 1, so the integer and
    // double kinds stay distinct in request equality.
    EXPECT_NE(APIRequest::post("a.php", {{"n", JSONValue::number(1.0)}}), APIRequest::post("a.php", {{"n", 1}}));
}

TEST(APIRequest, CanonicalKeys)
{
    // Query items are sorted by key and joined with = and &, so the order of insertion never
    // changes the key.
    EXPECT_EQ(APIRequest::get("p.php", {{"b", "2"}, {"a", "1"}}).canonicalRequestKey(), "GET p.php?a=1&b=2");
    // An empty query still leaves the trailing "?".
    EXPECT_EQ(APIRequest::get("p.php").canonicalRequestKey(), "GET p.php?");
    // Values go into the key without escaping, so the key is only ever compared as text.
    EXPECT_EQ(APIRequest::get("p.php", {{"q", "a&b=c"}}).canonicalRequestKey(), "GET p.php?q=a&b=c");
    // The body is left out of the key, so two POSTs to one path with different bodies share it.
    EXPECT_EQ(APIRequest::post("p.php", {{"x", 1}}).canonicalRequestKey(), "POST p.php?");
    // Keys in code point order: U+FF21 sorts before U+1F600 although its UTF-16 unit is larger.
    EXPECT_EQ(APIRequest::get("p.php", {{"😀", "1"}, {"Ａ", "2"}}).canonicalRequestKey(), "GET p.php?Ａ=2&😀=1");
}

TEST(APIRequest, FormEncoding)
{
    // Each row pairs a body map with the exact bytes expected from formURLEncoded.
    struct Case {
        APIRequest::Body body;
        QByteArray encoded;
    };
    // The first row shows the general rules: keys come out sorted, true becomes 1, and null, array
    // and object values are dropped. A space becomes %20, not +. The characters ~ . - _ and
    // non-ASCII letters stay as raw bytes, while + / & = and the emoji are percent-encoded. Whole
    // doubles keep ".0", but integers such as -12 do not.
    const Case cases[] = {
        {{{"b", true}, {"a", "x y"}, {"c", JSONValue::null()}, {"d", JSONValue::array({1})}}, "a=x%20y&b=1"},
        {{{"k", "é~.-_"}}, "k=\xC3\xA9~.-_"},
        {{{"k", "a+b/c&d=e"}}, "k=a%2Bb%2Fc%26d%3De"},
        {{{"k", "😂"}}, "k=%F0%9F%98%82"},
        {{{"k", "٣"}}, "k=\xD9\xA3"},
        {{{"n", -12}, {"f", false}}, "f=0&n=-12"},
        {{{"d", JSONValue::number(2)}, {"h", JSONValue::number(0.5)}, {"t", JSONValue::number(0.1)}}, "d=2.0&h=0.5&t=0.1"},
        {{{"x y", "1"}}, "x%20y=1"},
        {{}, ""},
        {{{"o", JSONValue::object({})}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formURLEncoded(c.body), c.encoded) << c.encoded.toStdString();
}

TEST(APIError, ServerReasonOnlyForARealServerMessage)
{
    // serverReason gives the text only for a server error whose message is non-empty and not
    // "Success". The comparison is case-sensitive, so "success" is kept, and http, transport and
    // decoding errors never have a reason.
    struct Case {
        APIError error;
        std::optional<QString> reason;
    };
    const Case cases[] = {
        {APIError::server(401, QString("Wrong password")), QString("Wrong password")},
        {APIError::server(401, QString("success")), QString("success")},
        {APIError::server(401, QString("Success")), std::nullopt},
        {APIError::server(401, QString("")), std::nullopt},
        {APIError::server(401, std::nullopt), std::nullopt},
        {APIError::http(500), std::nullopt},
        {APIError::transport(-1001), std::nullopt},
        {APIError::decoding("Wrong password"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error.serverReason(), c.reason) << c.error.message().toStdString();

    // Equality covers the kind as well as the fields: an http 500 is not a transport 500, and a
    // missing message differs from a present one.
    EXPECT_EQ(APIError::server(1, QString("a")), APIError::server(1, QString("a")));
    EXPECT_NE(APIError::server(1, QString("a")), APIError::server(1, std::nullopt));
    EXPECT_NE(APIError::http(500), APIError::transport(500));
}

TEST(APICredentials, EqualityAndTheStore)
{
    // Credentials compare by all three fields, including a missing token.
    EXPECT_NE((APICredentials{"1", QString("t"), 5}), (APICredentials{"1", std::nullopt, 5}));
    EXPECT_EQ((APICredentials{"1", std::nullopt, 5}), (APICredentials{"1", std::nullopt, 5}));

    // The store starts empty, and set(std::nullopt) clears it again.
    APICredentialsStore store;
    EXPECT_EQ(store.credentials(), std::nullopt);
    store.set(APICredentials{"7", QString("t"), 1});
    EXPECT_EQ(store.credentials()->accountId, "7");
    store.set(std::nullopt);
    EXPECT_EQ(store.credentials(), std::nullopt);
}

TEST(JSONValue, WritingAndEquality)
{
    const JSONValue value = JSONValue::object({{"s", "x"}, {"i", 3}, {"d", JSONValue::number(1.5)}, {"b", true},
                                               {"n", JSONValue::null()}, {"a", JSONValue::array({1, "two"})}});
    const QJsonObject json = value.toJson().toObject();
    EXPECT_EQ(QJsonDocument(json).toJson(QJsonDocument::Compact),
              R"({"a":[1,"two"],"b":true,"d":1.5,"i":3,"n":null,"s":"x"})");
    // 2^53 + 1 has no exact double, so this shows that integers reach the QJsonValue without loss.
    EXPECT_EQ(JSONValue(qint64(9007199254740993)).toJson().toInteger(), 9007199254740993);
    // Non-finite numbers throw JsonError on writing, even when they are nested in an array.
    EXPECT_THROW(JSONValue::number(std::nan("")).toJson(), Support::Json::JsonError);
    EXPECT_THROW(JSONValue::array({JSONValue::number(INFINITY)}).toJson(), Support::Json::JsonError);

    // Positive and negative zero are equal and hash alike, which keeps QHash lookups consistent
    // with ==.
    EXPECT_EQ(JSONValue::number(0.0), JSONValue::number(-0.0));
    EXPECT_EQ(qHash(JSONValue::number(0.0)), qHash(JSONValue::number(-0.0)));
    // The integer, bool and double kinds never compare equal, even for the value 1, and array
    // order matters.
    EXPECT_NE(JSONValue(1), JSONValue(true));
    EXPECT_NE(JSONValue(1), JSONValue::number(1));
    EXPECT_EQ(JSONValue::array({1, 2}), JSONValue::array({1, 2}));
    EXPECT_NE(JSONValue::array({1, 2}), JSONValue::array({2, 1}));
}
