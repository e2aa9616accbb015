/*
 * Reads the server's template, text box, review and topic-pack JSON records, and maps them to
 * domain templates and topic packs. A template record needs only its id; each other member goes
 * through forgiving, so a bad member becomes absent instead of sinking the row. mapTemplate
 * rejects ids below 1 and records without a usable secure image URL. mapTopicPack needs a nonblank
 * label and at least one meme that maps, each meme built from a library template or from a GIF
 * entry.
 */
#include "DataLayer/Creation/TemplateWireRecords.h"

#include "DataLayer/Creation/RemoteFileExtension.h"
#include "DataLayer/Creation/SecureURL.h"
#include "Support/Text/Trimming.h"

namespace DataLayer {

namespace {

// A member that reads as absent when it is missing, null or of the wrong kind.
template<typename T>
std::optional<T> forgiving(const QJsonObject& object, const QString& key)
{
    try {
        // Only Support::Error is turned into absence; any other exception still escapes.
        return Wire::optional<T>(object, key);
    } catch (const Support::Error&) {
        return std::nullopt;
    }
}

// An account that does not map (one without an id, say) leaves the template without a submitter.
std::optional<Domain::Account> submitter(const AccountDTO& account)
{
    try {
        return mapAccount(account);
    } catch (const Support::Error&) {
        return std::nullopt;
    }
}

} // namespace

TextBoxDTO TextBoxDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("text box"));
    // The four geometry members are required, so a box missing one fails to read and mapTemplate
    // later drops it through kept.
    return TextBoxDTO{Wire::required<FlexibleDouble>(object, QStringLiteral("x")),
                      Wire::required<FlexibleDouble>(object, QStringLiteral("y")),
                      Wire::required<FlexibleDouble>(object, QStringLiteral("width")),
                      Wire::required<FlexibleDouble>(object, QStringLiteral("height")),
                      Wire::optional<FlexibleDouble>(object, QStringLiteral("pointSize")),
                      Wire::optional<QString>(object, QStringLiteral("text")),
                      Wire::optional<QString>(object, QStringLiteral("fontName")),
                      Wire::optional<QString>(object, QStringLiteral("textColor"))};
}

TemplateReviewDTO TemplateReviewDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("review"));
    return TemplateReviewDTO{Wire::required<FlexibleBool>(object, QStringLiteral("accept"))};
}

TemplateDTO TemplateDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("template"));
    TemplateDTO record;
    // Not forgiving: a template without a readable id fails as a whole row.
    record.id = Wire::required<FlexibleInt>(object, QStringLiteral("id"));
    record.title = forgiving<QString>(object, QStringLiteral("title"));
    record.imageURL = forgiving<QString>(object, QStringLiteral("image_url"));
    record.thumbURL = forgiving<QString>(object, QStringLiteral("thumb_url"));
    record.width = forgiving<FlexibleInt>(object, QStringLiteral("width"));
    record.height = forgiving<FlexibleInt>(object, QStringLiteral("height"));
    record.useCount = forgiving<FlexibleInt>(object, QStringLiteral("use_count"));
    record.account = forgiving<AccountDTO>(object, QStringLiteral("account"));
    // A textboxes member of the wrong kind reads as absent, which leaves no boxes; inside a good
    // list, only the boxes that fail to read are lost.
    record.textboxes = forgiving<QList<Lossy<TextBoxDTO>>>(object, QStringLiteral("textboxes"));
    record.reviews = forgiving<QList<Lossy<TemplateReviewDTO>>>(object, QStringLiteral("reviews"));
    record.isFavorited = forgiving<FlexibleBool>(object, QStringLiteral("isFavorited"));
    record.pinned = forgiving<FlexibleBool>(object, QStringLiteral("pinned"));
    record.topic = forgiving<QString>(object, QStringLiteral("topic"));
    record.needsApproval = forgiving<FlexibleBool>(object, QStringLiteral("needs_approval"));
    return record;
}

TopicPackDTO::GiphyDTO TopicPackDTO::GiphyDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("giphy"));
    // A GIF entry must have both an id and a url, or it fails to read.
    return GiphyDTO{Wire::required<QString>(object, QStringLiteral("id")),
                    Wire::required<QString>(object, QStringLiteral("url")),
                    Wire::optional<QString>(object, QStringLiteral("still")),
                    Wire::optional<QString>(object, QStringLiteral("title"))};
}

TopicPackDTO::MemeDTO TopicPackDTO::MemeDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("topic meme"));
    return MemeDTO{Wire::required<FlexibleString>(object, QStringLiteral("id")),
                   Wire::optional<TemplateDTO>(object, QStringLiteral("template")),
                   Wire::optional<GiphyDTO>(object, QStringLiteral("giphy")),
                   Wire::optional<QList<QString>>(object, QStringLiteral("captions"))};
}

TopicPackDTO TopicPackDTO::fromJson(const QJsonValue& json)
{
    const QJsonObject object = Wire::object(json, QStringLiteral("topic pack"));
    return TopicPackDTO{Wire::required<FlexibleString>(object, QStringLiteral("id")),
                        Wire::optional<QString>(object, QStringLiteral("label")),
                        Wire::optional<QString>(object, QStringLiteral("emoji")),
                        Wire::optional<QList<Lossy<MemeDTO>>>(object, QStringLiteral("memes"))};
}

std::optional<Domain::Template> mapTemplate(const TemplateDTO& record)
{
    // An id of 0 or below is rejected, even though it read.
    if (record.id.value <= 0)
        return std::nullopt;
    // A missing image URL and one that secureURL refuses are treated the same: the template is
    // rejected.
    const auto picture = record.imageURL ? secureURL(*record.imageURL) : std::nullopt;
    if (!picture)
        return std::nullopt;

    std::optional<Domain::PixelSize> size;
    // Both sides must be at least 1: a width of 500 with a height of 0 gives no size.
    if (record.width && record.height && record.width->value >= 1 && record.height->value >= 1)
        size = Domain::PixelSize{record.width->value, record.height->value};
    // A missing or refused thumbnail falls back to the picture, below.
    const auto thumbnail = record.thumbURL ? secureURL(*record.thumbURL) : std::nullopt;

    QList<Domain::TemplateTextBox> boxes;
    for (const TextBoxDTO& box : kept(record.textboxes.value_or(QList<Lossy<TextBoxDTO>>{}))) {
        boxes.append(Domain::TemplateTextBox{box.x.value, box.y.value, box.width.value, box.height.value,
                                             box.pointSize ? box.pointSize->value : 0.0, box.text, box.fontName,
                                             box.textColor});
    }
    QList<Domain::TemplateReview> reviews;
    for (const TemplateReviewDTO& review : kept(record.reviews.value_or(QList<Lossy<TemplateReviewDTO>>{})))
        reviews.append(Domain::TemplateReview{review.accept.value});

    std::optional<QString> trendingTopic;
    // A topic counts only on a pinned record, and only when it is not blank after trimming: pinned
    // with topic "  \n" gives no trending topic.
    if (record.pinned && record.pinned->value && record.topic) {
        const QString topic = Support::Text::trimmedWhitespaceAndNewlines(*record.topic);
        if (!topic.isEmpty())
            trendingTopic = topic;
    }

    // The template is marked as a GIF when pathExtension of the picture is exactly "gif"; the use
    // count is 0 and the favourite and approval flags are false when absent.
    return Domain::Template{
        Domain::Template::Source::library(record.id.value),
        record.title ? Support::Text::trimmedWhitespaceAndNewlines(*record.title) : QString(),
        *picture,
        thumbnail.value_or(*picture),
        size,
        pathExtension(*picture) == u"gif",
        record.useCount ? record.useCount->value : 0,
        record.account ? submitter(*record.account) : std::nullopt,
        boxes,
        reviews,
        record.isFavorited ? record.isFavorited->value : false,
        trendingTopic,
        record.needsApproval ? record.needsApproval->value : false,
    };
}

QUrl gifURL(const QUrl& url)
{
    // Only a last path segment of exactly "giphy.mp4", on a host ending with
    // gifServiceMediaDomain, is rewritten. For example, /media/abc/giphy.mp4 becomes
    // /media/abc/giphy.gif.
    static const QString mp4 = QStringLiteral("giphy.mp4");
    const QString host = url.host(QUrl::FullyEncoded);
    const QString path = url.path(QUrl::FullyEncoded);
    if (!host.endsWith(gifServiceMediaDomain) || path.section(u'/', -1) != mp4)
        return url;
    QUrl changed = url;
    // chopped removes the nine characters of "giphy.mp4" and keeps the rest of the path, trailing
    // slash included.
    changed.setPath(path.chopped(mp4.size()) + QStringLiteral("giphy.gif"), QUrl::TolerantMode);
    // If the rewritten URL is invalid, the original comes back unchanged.
    return changed.isValid() ? changed : url;
}

std::optional<Domain::TopicPack::ReadyMeme> mapReadyMeme(const TopicPackDTO::MemeDTO& meme, const QString& untitledGIFTitle)
{
    std::optional<Domain::Template> chosen;
    // When a template member is present, the giphy member is never consulted, even if mapTemplate
    // rejects the template.
    if (meme.template_) {
        chosen = mapTemplate(*meme.template_);
    } else if (meme.giphy) {
        const auto picture = secureURL(meme.giphy->url);
        if (picture) {
            const QUrl gif = gifURL(*picture);
            const auto still = meme.giphy->still ? secureURL(*meme.giphy->still) : std::nullopt;
            // A GIF meme becomes a GIF template with no size, no boxes and no submitter; a missing
            // title falls back to untitledGIFTitle, and a missing or refused still falls back to
            // the GIF itself.
            chosen = Domain::Template{Domain::Template::Source::giphy(meme.giphy->id), meme.giphy->title.value_or(untitledGIFTitle),
                                      gif, still.value_or(gif), std::nullopt, true, 0, std::nullopt, {}, {},
                                      false, std::nullopt, false};
        }
    }
    if (!chosen)
        return std::nullopt;
    return Domain::TopicPack::ReadyMeme{meme.id.value, *chosen, meme.captions.value_or(QList<QString>{})};
}

std::optional<Domain::TopicPack> mapTopicPack(const TopicPackDTO& record)
{
    // A label that is missing or blank after trimming rejects the whole pack.
    const QString label = record.label ? Support::Text::trimmedWhitespaceAndNewlines(*record.label) : QString();
    if (label.isEmpty())
        return std::nullopt;

    QList<Domain::TopicPack::ReadyMeme> memes;
    for (const TopicPackDTO::MemeDTO& meme : kept(record.memes.value_or(QList<Lossy<TopicPackDTO::MemeDTO>>{}))) {
        // The pack's trimmed label becomes the title of any untitled GIF in it.
        if (auto ready = mapReadyMeme(meme, label))
            memes.append(std::move(*ready));
    }
    if (memes.isEmpty())
        return std::nullopt;
    // A pack without an emoji gets the single code point U+1F525.
    return Domain::TopicPack{record.id.value, label, record.emoji.value_or(QString::fromUcs4(U"\U0001F525", 1)), memes};
}

} // namespace DataLayer
