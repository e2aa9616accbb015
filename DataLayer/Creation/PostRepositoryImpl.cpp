/*
 * Builds and sends the upload for a rendered meme. post gathers everything on the calling thread
 * into a PostBodyInput, including the caption's mention ranges from mentionRanges and
 * serverLength, and hands it to the pool. There writePostBody reads the files and writes the JSON.
 * The written body is then sent, and the bare UploadResponseDTO is decoded: a nonzero result
 * becomes a PostingRefusal, and otherwise the meme's id, when present, gives the posted meme's id
 * and web page.
 */
#include "DataLayer/Creation/PostRepositoryImpl.h"

#include "DataLayer/Api/Envelope.h"
#include "DataLayer/Api/JSONObjectWriter.h"
#include "Domain/Feed/Comments/CommentText.h"
#include "Domain/Memes/PostingRefusal.h"
#include "Platform/Files.h"
#include "Support/Async/InPool.h"

#include <QFile>

namespace DataLayer {

namespace {

// The server's answer to an upload: a bare object, no envelope.
struct UploadResponseDTO {
    // The posted meme's object; only its id is read, and that id may be absent.
    struct Meme {
        std::optional<FlexibleString> id;
        static Meme fromJson(const QJsonValue& json)
        {
            const QJsonObject o = Wire::object(json, QStringLiteral("meme"));
            return Meme{Wire::optional<FlexibleString>(o, QStringLiteral("id"))};
        }
    };

    // The only member read with Wire::required; every other member may be missing from the answer.
    FlexibleInt result;
    std::optional<QString> reason;
    std::optional<QString> url; // read, not used
    std::optional<Meme> meme;

    static UploadResponseDTO fromJson(const QJsonValue& json)
    {
        const QJsonObject o = Wire::object(json, QStringLiteral("UploadResponseDTO"));
        return UploadResponseDTO{Wire::required<FlexibleInt>(o, QStringLiteral("result")),
                                 Wire::optional<QString>(o, QStringLiteral("reason")),
                                 Wire::optional<QString>(o, QStringLiteral("url")),
                                 Wire::optional<Meme>(o, QStringLiteral("meme"))};
    }
};

// What the body is written from, taken on the main thread and handed whole to the pool.
struct PostBodyInput {
    // Local file paths, not URLs; post sets preview only for a video.
    QString file;
    std::optional<QString> preview;
    bool isVideo = false;
    Domain::PostDetails details;
    std::optional<APICredentials> credentials;
    QString locale;
    // (offset, length) pairs already in the server's units, as mentionRanges gives them.
    QList<std::pair<qint64, qint64>> mentions;
};

// Reads the whole file into memory. It throws when opening fails and also when reading ends with
// an error, so a partly read file is never posted.
QByteArray readPostFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Platform::FileError(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Platform::FileError(path, file.errorString());
    return bytes;
}

// An absent text is sent as an explicit JSON null; the member is never left out.
JSONValue postTextOrNull(const std::optional<QString>& text)
{
    return text ? JSONValue(*text) : JSONValue::null();
}

QByteArray writePostBody(const PostBodyInput& input)
{
    // Both files are read before any JSON is written, so an unreadable file throws before a body
    // or request exists.
    const QByteArray media = readPostFile(input.file);
    const std::optional<QByteArray> preview = input.preview ? std::optional(readPostFile(*input.preview)) : std::nullopt;
    const Domain::PostDetails& details = input.details;

    // No tags are sent as null, not as an empty array.
    JSONValue tagIds = JSONValue::null();
    if (!details.tagIds.isEmpty()) {
        JSONValue::Array ids;
        for (qint64 id : details.tagIds)
            ids.append(JSONValue(id));
        tagIds = JSONValue::array(ids);
    }
    JSONValue attachments = JSONValue::null();
    // Absent attachments give null; present but empty ones give an empty object.
    if (details.attachments) {
        JSONValue::Object counts;
        for (auto it = details.attachments->cbegin(); it != details.attachments->cend(); ++it)
            counts.insert(it.key(), JSONValue(it.value()));
        attachments = JSONValue::object(counts);
    }
    // Each mention becomes a two-element array; with no mentions this stays an empty array, never
    // null.
    JSONValue::Array ranges;
    for (const auto& [offset, length] : input.mentions)
        ranges.append(JSONValue::array({JSONValue(offset), JSONValue(length)}));

    // The texts may grow sixfold when escaped; the rest is small.
    const qsizetype reserve = JSONObjectWriter::base64Length(media.size()) +
                              (preview ? JSONObjectWriter::base64Length(preview->size()) : 0) +
                              6 * (details.memeText.size() + details.caption.size()) + 4096;
    // The estimate sizes the buffer once so the large Base64 text does not force regrowth: a
    // 3,000,000-byte file adds 4,000,000 characters, a 100-unit caption adds 600, and 4096 covers
    // the other members.
    JSONObjectWriter body(reserve);
    body.member(QStringLiteral("header_name"), JSONValue(details.memeText));
    body.member(QStringLiteral("caption"), JSONValue(details.caption));
    body.base64Member(QStringLiteral("media_data"), media);
    // A picture has no preview, so the member is present but null.
    if (preview)
        body.base64Member(QStringLiteral("preview_image_data"), *preview);
    else
        body.member(QStringLiteral("preview_image_data"), JSONValue::null());
    body.member(QStringLiteral("is_private"), JSONValue(details.isPrivate));
    body.member(QStringLiteral("user_id"), JSONValue(userIdOf(input.credentials)));
    body.member(QStringLiteral("media_type"), JSONValue(input.isVideo ? QStringLiteral("video") : QStringLiteral("meme")));
    body.member(QStringLiteral("tag_ids"), tagIds);
    body.member(QStringLiteral("account_id"), postTextOrNull(accountIdOf(input.credentials)));
    // A meme made from no template sends 0.
    body.member(QStringLiteral("creatable_meme_id"), JSONValue(details.templateId.value_or(0)));
    body.member(QStringLiteral("locale"), JSONValue(input.locale));
    body.member(QStringLiteral("attachments"), attachments);
    body.member(QStringLiteral("mentioned_ranges"), JSONValue::array(ranges));
    body.member(QStringLiteral("attached_account_ids"), JSONValue::null());
    body.member(QStringLiteral("client_post_id"), postTextOrNull(details.clientPostId));
    return body.finish();
}

} // namespace

PostRepositoryImpl::PostRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials,
                                       QString locale, Domain::AppWeb web)
    : m_api(std::move(api)), m_credentials(std::move(credentials)), m_locale(std::move(locale)), m_web(std::move(web))
{
}

// Counts UTF-8 bytes, not characters. Bytes of a multi-byte character match no case and count 1
// each, so "é" counts 2, and "a\"b" gives 1 + 2 + 1 = 4.
qint64 PostRepositoryImpl::serverLength(QStringView text)
{
    qint64 length = 0;
    for (const char byte : text.toUtf8()) {
        switch (byte) {
        case 0: case 10: case 13: case 34: case 39: case 92: case 26:
            length += 2;
            break;
        default:
            length += 1;
        }
    }
    return length;
}

// Walks the caption's runs in order, adding every run's server length to the running offset,
// mentions or not. For runs "hi " and a mention "@bob" the result is [(3, 4)].
QList<std::pair<qint64, qint64>> PostRepositoryImpl::mentionRanges(const QString& caption)
{
    QList<std::pair<qint64, qint64>> ranges;
    qint64 offset = 0;
    // Which links are the app's own does not change their text, so no deployment hosts are needed here.
    for (const Domain::CommentText::Run& run : Domain::CommentText::runs(caption, Domain::AppWeb())) {
        const qint64 length = serverLength(run.text());
        if (std::holds_alternative<Domain::CommentText::Mention>(run.value))
            ranges.append({offset, length});
        offset += length;
    }
    return ranges;
}

// The API and web are copied into locals so the work after each co_await uses its own copies
// rather than members.
Support::Task<Domain::PostedMeme> PostRepositoryImpl::post(Domain::RenderedMeme meme, Domain::PostDetails details)
{
    const auto api = m_api;
    const Domain::AppWeb web = m_web;
    // Only mp4 counts as a video. A video also reads its preview picture and gets a time limit.
    const bool isVideo = meme.format == Domain::RenderedMeme::Format::mp4;
    PostBodyInput input{meme.fileURL.toLocalFile(),
                        isVideo ? std::optional(meme.previewURL.toLocalFile()) : std::nullopt,
                        isVideo,
                        details,
                        m_credentials->credentials(),
                        m_locale,
                        mentionRanges(details.caption)};
    // Reading the files and Base64 encoding run in the pool; the input is moved into the task
    // whole.
    auto writing = Support::inPool([input = std::move(input)] { return writePostBody(input); });
    QByteArray body = co_await std::move(writing);

    const std::optional<double> timeLimit = isVideo ? std::optional(videoTimeLimitSeconds) : std::nullopt;
    APIRequest request = APIRequest::postWritten(QStringLiteral("upload/media.php"), std::move(body), timeLimit);
    const QByteArray answer = co_await api->send(std::move(request));
    const UploadResponseDTO response = decodeJSON<UploadResponseDTO>(answer);
    // Any result other than 0 is a refusal; with no reason from the server the refusal carries an
    // empty text.
    if (response.result.value != 0)
        throw Domain::PostingRefusal(response.reason.value_or(QString()));
    Domain::PostedMeme posted;
    // A success without a meme id still returns a PostedMeme with its default id and address, not
    // an error.
    if (response.meme && response.meme->id) {
        posted.id = response.meme->id->value;
        posted.webURL = web.memePage(response.meme->id->value);
    }
    co_return posted;
}

} // namespace DataLayer
