/*
 * Checks PostRepositoryImpl. It reads a rendered meme's file (and a video's preview), sends them
 * Base64-encoded in a JSON body to upload/media.php, and turns the answer into a posted meme, a
 * refusal or an error. The fixture writes media into a temporary folder and builds repositories
 * over either the loopback server or a scripted API that records request options.
 * MentionRangesInTheServersUnits pins how mention offsets and lengths are counted.
 */
#include "DataLayer/Creation/PostRepositoryImpl.h"

#include "DataLayer/Api/APIError.h"
#include "DataLayer/Kit/ApiErrorOf.h"
#include "DataLayer/Kit/LoopbackAPI.h"
#include "DataLayer/Kit/ScriptedMemeAPI.h"
#include "Domain/Memes/PostingRefusal.h"
#include "Platform/Files.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

using DataLayer::APIError;
using DataLayer::PostRepositoryImpl;
using Domain::PostDetails;
using Domain::RenderedMeme;
using TestKit::LoopbackAPI;
using TestKit::runSync;

namespace {

const QByteArray uploadPath = "upload/media.php";

class PostRepositoryTest : public ::testing::Test {
protected:
    // Returns a file URL even if the write failed; the EXPECT only records that failure.
    QUrl file(const QString& name, const QByteArray& bytes)
    {
        QFile out(folder.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return QUrl::fromLocalFile(out.fileName());
    }

    RenderedMeme rendered(RenderedMeme::Format format)
    {
        RenderedMeme meme;
        meme.format = format;
        // The length 11 is passed so the embedded zero byte is kept; the upload must carry exactly
        // these bytes.
        meme.fileURL = file(QStringLiteral("meme.bin"), QByteArray("\xff\xd8 media \x00\x01", 11));
        meme.previewURL = file(QStringLiteral("preview.jpg"), "preview!");
        return meme;
    }

    PostRepositoryImpl repository(std::shared_ptr<DataLayer::MemeAPI> api)
    {
        return PostRepositoryImpl(std::move(api), loopback.credentials, QStringLiteral("en_US"),
                                  Domain::AppWeb(QStringLiteral("share.example"), QStringLiteral("app.example"), QStringLiteral("old.example")));
    }

    TestKit::TemporaryFolder folder;
    LoopbackAPI loopback;
};

} // namespace

TEST_F(PostRepositoryTest, BodyFieldsForEachFormat)
{
    loopback.answer("POST", uploadPath, R"({"result": 0, "meme": {"id": 981}, "url": "https://x"})");
    auto posts = repository(loopback.api);
    // The expected media_data is the Base64 form of the same eleven bytes that rendered writes.
    const QString media = QString::fromLatin1(QByteArray("\xff\xd8 media \x00\x01", 11).toBase64());

    struct Case {
        RenderedMeme::Format format;
        const char* mediaType;
        QJsonValue preview;
    };
    // JPEG and GIF go up as "meme" with a null preview, while MP4 goes up as "video" with its
    // preview Base64-encoded.
    for (const Case& c : {Case{RenderedMeme::Format::jpeg, "meme", QJsonValue::Null},
                          Case{RenderedMeme::Format::gif, "meme", QJsonValue::Null},
                          Case{RenderedMeme::Format::mp4, "video", QString::fromLatin1(QByteArray("preview!").toBase64())}}) {
        const Domain::PostedMeme posted = runSync(posts.post(rendered(c.format), PostDetails{"TOP TEXT", "Hi @ann", {}, false, std::nullopt, std::nullopt, std::nullopt}));
        // The numeric id 981 comes back as text, and the web address is built from it.
        EXPECT_EQ(posted.id, QStringLiteral("981"));
        EXPECT_EQ(posted.webURL, QUrl("https://share.example/view/981"));
        const TestKit::ServedRequest request = loopback.take();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, LoopbackAPI::path(uploadPath));
        EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
        // All fifteen fields are sent even when unset, as null. The caption "Hi @ann" yields one
        // mention range: offset 3, length 4.
        EXPECT_EQ(LoopbackAPI::body(request),
                  (QJsonObject{{"header_name", "TOP TEXT"}, {"caption", "Hi @ann"}, {"media_data", media},
                               {"preview_image_data", c.preview}, {"is_private", false}, {"user_id", 0},
                               {"media_type", c.mediaType}, {"tag_ids", QJsonValue::Null}, {"account_id", QJsonValue::Null},
                               {"creatable_meme_id", 0}, {"locale", "en_US"}, {"attachments", QJsonValue::Null},
                               {"mentioned_ranges", QJsonArray{QJsonArray{3, 4}}}, {"attached_account_ids", QJsonValue::Null},
                               {"client_post_id", QJsonValue::Null}}))
            << c.mediaType;
        EXPECT_FALSE(request.body.contains('\n')) << "Base64 without line breaks";
    }

    // Signing in fills account_id with the account text "501" and user_id with the number 9.
    loopback.signIn(QStringLiteral("501"), 9);
    PostDetails full{"", "plain", {3, 5}, true, 12, QMap<QString, int>{{"sticker", 2}, {"text", 1}}, QStringLiteral("C-1")};
    runSync(posts.post(rendered(RenderedMeme::Format::jpeg), full));
    const QJsonObject body = LoopbackAPI::body(loopback.take());
    EXPECT_EQ(body["tag_ids"], (QJsonArray{3, 5}));
    EXPECT_EQ(body["is_private"], true);
    EXPECT_EQ(body["user_id"], 9);
    EXPECT_EQ(body["account_id"], "501");
    EXPECT_EQ(body["creatable_meme_id"], 12);
    EXPECT_EQ(body["attachments"], (QJsonObject{{"sticker", 2}, {"text", 1}}));
    EXPECT_EQ(body["client_post_id"], "C-1");
    EXPECT_EQ(body["mentioned_ranges"], QJsonArray{}) << "an empty list, never null";
    // Still fifteen keys: filled details change values, never the set of fields.
    EXPECT_EQ(body.size(), 15);

    // Only a video gets a time limit of its own.
    auto scripted = std::make_shared<TestKit::ScriptedMemeAPI>();
    scripted->answer(QString::fromLatin1(uploadPath), R"({"result": 0})");
    auto recorded = repository(scripted);
    runSync(recorded.post(rendered(RenderedMeme::Format::mp4), {}));
    runSync(recorded.post(rendered(RenderedMeme::Format::gif), {}));
    // The MP4 upload gets 120 seconds, while the GIF keeps the API's default.
    EXPECT_EQ(scripted->requests()[0].timeout, 120.0);
    EXPECT_EQ(scripted->requests()[1].timeout, std::nullopt);
    EXPECT_FALSE(scripted->requests()[0].isRead);
}

TEST_F(PostRepositoryTest, MentionRangesInTheServersUnits)
{
    struct Case {
        const char* name;
        QString caption;
        QList<std::pair<qint64, qint64>> ranges;
    };
    // Offsets and lengths count UTF-8 bytes, with apostrophes, double quotes, backslashes and
    // line-break characters counting two each. For "It's @ann": "It" is 2, the apostrophe 2 and "s
    // " 2, so @ann starts at 6. For "a\r\n@ann\n@bob": a, \r and \n give 1+2+2=5, and 4 more plus
    // 2 puts @bob at 11.
    const QList<Case> cases{
        {"two mentions", "Hi @ann and @bob", {{3, 4}, {12, 4}}},
        {"an apostrophe counts twice", "It's @ann", {{6, 4}}},
        {"an accented letter is two bytes", QString::fromUtf8("é @ann"), {{3, 4}}},
        {"an emoji is four bytes", QString::fromUtf8("😀 @ann"), {{5, 4}}},
        {"double quotes and backslashes count twice", QString::fromUtf8("\"a\\\" @ann"), {{8, 4}}},
        {"line breaks count twice", "a\r\n@ann\n@bob", {{5, 4}, {11, 4}}},
        {"a tag and a link before", "#cats https://x.example/a @ann", {{26, 4}}},
        {"a mention with an accent", QString::fromUtf8("@zoé"), {{0, 5}}},
        {"none", "no mentions here", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PostRepositoryImpl::mentionRanges(c.caption), c.ranges) << c.name;

    // Each of the two control characters counts as two. The five characters of the next string
    // also count two each, giving 10.
    EXPECT_EQ(PostRepositoryImpl::serverLength(QString::fromUtf8("\x00\x1a", 2)), 4);
    EXPECT_EQ(PostRepositoryImpl::serverLength(u"'\"\\\n\r"), 10);
}

TEST_F(PostRepositoryTest, AnswersAndFailures)
{
    auto posts = repository(loopback.api);
    struct Case {
        const char* name;
        QByteArray answer;
        std::optional<QString> id;          // a success with this id
        std::optional<QString> refusal = {}; // a refusal with this reason
        bool decoding = false;
    };
    // A text "0" result is accepted like 0. A success may lack a meme id and then has no web
    // address either. Result 1 is a refusal, with an empty reason when none is given. A non-string
    // reason or url, a missing result or a non-JSON body is a decoding error.
    const QList<Case> cases{
        {"no meme", R"({"result": 0})", std::nullopt},
        {"text result", R"({"result": "0", "meme": {"id": "77"}})", "77"},
        {"meme without id", R"({"result": 0, "meme": {}})", std::nullopt},
        {"refused", R"({"result": 1, "reason": "No nudity"})", std::nullopt, "No nudity"},
        {"refused without reason", R"({"result": 1})", std::nullopt, ""},
        {"reason not a string", R"({"result": 0, "reason": 5})", std::nullopt, std::nullopt, true},
        {"url not a string", R"({"result": 0, "url": {}})", std::nullopt, std::nullopt, true},
        {"no result", R"({"meme": {"id": 1}})", std::nullopt, std::nullopt, true},
        {"not JSON", "<html>", std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        loopback.answer("POST", uploadPath, c.answer);
        try {
            const Domain::PostedMeme posted = runSync(posts.post(rendered(RenderedMeme::Format::jpeg), {}));
            // Reaching this line means the post succeeded, which is wrong for the refusal and
            // decoding cases.
            EXPECT_FALSE(c.refusal || c.decoding) << c.name;
            EXPECT_EQ(posted.id, c.id) << c.name;
            EXPECT_EQ(posted.webURL.has_value(), c.id.has_value()) << c.name;
        } catch (const Domain::PostingRefusal& refusal) {
            EXPECT_EQ(std::optional(refusal.reason()), c.refusal) << c.name;
        } catch (const APIError& error) {
            EXPECT_TRUE(c.decoding) << c.name;
            EXPECT_EQ(error.kind(), APIError::Kind::decoding) << c.name;
        }
    }
    loopback.answer("POST", uploadPath, "", 502);
    // An HTTP 502 with an empty body surfaces as that HTTP error, not as a decoding error.
    EXPECT_EQ(TestKit::apiErrorOf([&] { runSync(posts.post(rendered(RenderedMeme::Format::jpeg), {})); }), APIError::http(502));

    // An unreadable file, or a video's missing preview, fails before anything is sent.
    const qsizetype sent = loopback.requests().size();
    RenderedMeme missing = rendered(RenderedMeme::Format::jpeg);
    missing.fileURL = QUrl::fromLocalFile(folder.filePath("gone.jpg"));
    EXPECT_THROW(runSync(posts.post(missing, {})), Platform::FileError);
    RenderedMeme noPreview = rendered(RenderedMeme::Format::mp4);
    noPreview.previewURL = QUrl::fromLocalFile(folder.filePath("gone.jpg"));
    EXPECT_THROW(runSync(posts.post(noPreview, {})), Platform::FileError);
    RenderedMeme gifWithoutPreview = rendered(RenderedMeme::Format::gif);
    gifWithoutPreview.previewURL = QUrl::fromLocalFile(folder.filePath("gone.jpg"));
    loopback.answer("POST", uploadPath, R"({"result": 0})");
    // A GIF's preview path is never read, so the missing preview does not stop the post, and
    // exactly one request goes out.
    runSync(posts.post(gifWithoutPreview, {})); // a GIF has no preview to read
    EXPECT_EQ(loopback.requests().size(), sent + 1);
}
