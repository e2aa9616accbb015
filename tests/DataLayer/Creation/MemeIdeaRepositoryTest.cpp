/*
 * Checks MemeIdeaRepositoryImpl. It posts an idea to creation/describe.php together with the
 * language from a callback, then turns the answer's rows into memes, dropping rows it cannot use.
 * The second test maps each kind of failure onto a MemeIdeaError kind, from status codes in the
 * JSON envelope to HTTP errors and malformed data.
 */
#include "DataLayer/Creation/MemeIdeaRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "DataLayer/Kit/ScriptedMemeAPI.h"
#include "Support/Kit/RunSync.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using DataLayer::APIError;
using DataLayer::MemeIdeaRepositoryImpl;
using Domain::MemeIdeaError;
using TestKit::LoopbackAPI;
using TestKit::runSync;

namespace {

const QString path = QStringLiteral("creation/describe.php");

QByteArray envelope(const QByteArray& data, int code = 200)
{
    // The envelope's status code is separate from the HTTP status, which answer sets. "data" is
    // left out entirely when empty, so a missing field can be tested.
    return "{\"status\": {\"code\": " + QByteArray::number(code) + ", \"result\": \"Server words\"}" +
           (data.isEmpty() ? QByteArray() : ", \"data\": " + data) + "}";
}

// Returns nullopt when memes succeeds, so a case that wrongly succeeds shows up as a mismatch.
std::optional<MemeIdeaError::Kind> failureOf(MemeIdeaRepositoryImpl& repository)
{
    try {
        runSync(repository.memes(QStringLiteral("cats"), {}));
    } catch (const MemeIdeaError& error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

TEST(MemeIdeaRepositoryTest, TheIdeaGoesOutWithItsLanguageAndSeenPictures)
{
    LoopbackAPI loopback;
    // Six rows: one template row, two GIF rows, and three that must be skipped. The skipped ones
    // have no template, a template without image_url, or captions that are not a list.
    loopback.answer("POST", path.toUtf8(), envelope(R"([
        {"id": "a", "template": {"id": 3, "image_url": "https://m.example/3.jpg"}, "captions": ["top", "bottom"]},
        {"id": "b", "giphy": {"id": "G1", "url": "http://media.giphy.com/media/G1/giphy.mp4", "still": "http://media.giphy.com/media/G1/s.gif"}},
        {"id": "c", "giphy": {"id": "G2", "url": "https://media.giphy.com/media/G2/giphy.gif", "title": ""}},
        {"id": "d"},
        {"id": "e", "template": {"id": 4}},
        {"captions": 3}
    ])"));
    int asked = 0;
    // The counter shows the language callback is asked once per request, not once for the
    // repository.
    MemeIdeaRepositoryImpl repository(loopback.api, [&] {
        ++asked;
        return QStringLiteral("pt_BR");
    });

    const auto memes = runSync(repository.memes(QStringLiteral(" Cats in space "), {}));
    ASSERT_EQ(memes.size(), 3);
    EXPECT_EQ(memes[0].id, QStringLiteral("a"));
    EXPECT_EQ(memes[0].captions, (QList<QString>{"top", "bottom"}));
    EXPECT_EQ(memes[1].template_.source, Domain::Template::Source::giphy(QStringLiteral("G1")));
    // The GIF's http mp4 URL comes back as the https .gif address.
    EXPECT_EQ(memes[1].template_.imageURL, QUrl("https://media.giphy.com/media/G1/giphy.gif"));
    EXPECT_EQ(memes[1].template_.thumbnailURL, QUrl("https://media.giphy.com/media/G1/s.gif"));
    EXPECT_EQ(memes[1].template_.title, QStringLiteral(" Cats in space ")) << "an untitled GIF takes the idea as typed";
    EXPECT_TRUE(memes[1].template_.isAnimated);
    EXPECT_TRUE(memes[1].captions.isEmpty());
    EXPECT_EQ(memes[2].template_.title, QString()) << "an empty title stays empty";
    // With no still given, the thumbnail falls back to the image address.
    EXPECT_EQ(memes[2].template_.thumbnailURL, memes[2].template_.imageURL);

    runSync(repository.memes(QStringLiteral("dogs"), {QStringLiteral("t3"), QStringLiteral("gG1")}));
    EXPECT_EQ(asked, 2);
    const auto requests = loopback.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, LoopbackAPI::path(path.toUtf8()));
    // The idea keeps its surrounding spaces. "seen" is omitted while the list of seen pictures is
    // empty.
    EXPECT_EQ(LoopbackAPI::body(requests[0]), (QJsonObject{{"idea", " Cats in space "}, {"language", "pt_BR"}}));
    EXPECT_EQ(LoopbackAPI::body(requests[1]),
              (QJsonObject{{"idea", "dogs"}, {"language", "pt_BR"}, {"seen", QJsonArray{"t3", "gG1"}}}));

    // The request carries its own time limit.
    EXPECT_EQ(MemeIdeaRepositoryImpl::request("x", "en", {}).timeout, 60.0);
    // The request's 60-second timeout becomes a 60-second idle limit once it is turned into a URL
    // request.
    EXPECT_EQ(loopback.api->makeURLRequest(MemeIdeaRepositoryImpl::request("x", "en", {})).idleLimit, std::chrono::seconds(60));
}

TEST(MemeIdeaRepositoryTest, FailuresBecomeTheDomainsErrors)
{
    LoopbackAPI loopback;
    MemeIdeaRepositoryImpl repository(loopback.api, [] { return QStringLiteral("en"); });
    struct Case {
        const char* name;
        QByteArray answer;
        int status;
        MemeIdeaError::Kind kind;
    };
    // Status code 2 means refused and 4 means nothing made. Any other code, an HTTP failure, or
    // data that is missing or not a list means unavailable. A list whose rows are all unusable,
    // such as a GIF with a blank url, counts as nothing made, like an empty list.
    const QList<Case> cases{
        {"refused", envelope("", 2), 200, MemeIdeaError::Kind::refused},
        {"nothing made by the server", envelope("", 4), 200, MemeIdeaError::Kind::nothingMade},
        {"another code", envelope("", 500), 200, MemeIdeaError::Kind::unavailable},
        {"HTTP failure", envelope("[]"), 503, MemeIdeaError::Kind::unavailable},
        {"not JSON", "<html>", 200, MemeIdeaError::Kind::unavailable},
        {"no data", envelope(""), 200, MemeIdeaError::Kind::unavailable},
        {"data of another kind", envelope("{}"), 200, MemeIdeaError::Kind::unavailable},
        {"no usable row", envelope(R"([{"id": "x"}, {"id": "y", "giphy": {"id": "g", "url": " "}}])"), 200, MemeIdeaError::Kind::nothingMade},
        {"empty list", envelope("[]"), 200, MemeIdeaError::Kind::nothingMade},
    };
    for (const Case& c : cases) {
        loopback.answer("POST", path.toUtf8(), c.answer, c.status);
        EXPECT_EQ(failureOf(repository), c.kind) << c.name;
    }

    // A cancellation stays a cancellation.
    auto scripted = std::make_shared<TestKit::ScriptedMemeAPI>();
    // Cancellation is not turned into a MemeIdeaError kind; it escapes as CancellationError.
    scripted->fail(path, Support::CancellationError());
    MemeIdeaRepositoryImpl cancelled(scripted, [] { return QStringLiteral("en"); });
    EXPECT_THROW(runSync(cancelled.memes(QStringLiteral("cats"), {})), Support::CancellationError);
}
