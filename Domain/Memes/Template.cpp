/*
 * Converts caption boxes, template sources and whole templates to and from JSON with the shared
 * Support::Json helpers, and derives a template's library id and share of accepting reviews. A
 * source is written as a named case, "library" with a numeric id or "giphy" with a text id, and is
 * read back through caseAmong limited to those two names. Template::fromJson reads each key with a
 * required or optional helper matching its field, and reads nested values through their own
 * fromJson. The hash over a source mixes in a case tag, so sources can serve as QSet keys, as
 * topic packs are deduplicated elsewhere.
 */
#include "Domain/Memes/Template.h"

#include "Support/Json/CaseReading.h"
#include "Support/Json/JsonWriting.h"

#include <QHashFunctions>

namespace Domain {

using namespace Support::Json;

namespace {
// Shared by every optional text field as the converter putOptional applies to a present value.
const auto asText = [](const QString& s) { return QJsonValue(s); };
}

QJsonObject TemplateTextBox::toJson() const
{
    QJsonObject o{{"x", number(x, "x")},
                  {"y", number(y, "y")},
                  {"width", number(width, "width")},
                  {"height", number(height, "height")},
                  {"pointSize", number(pointSize, "pointSize")}};
    putOptional(o, "text", text, asText);
    putOptional(o, "fontName", fontName, asText);
    putOptional(o, "textColorHex", textColorHex, asText);
    return o;
}

TemplateTextBox TemplateTextBox::fromJson(const QJsonValue& value)
{
    const QJsonObject o = decode<QJsonObject>(value, {});
    // Positional aggregate initialisation: the values must stay in the struct's member order, x,
    // y, width, height, pointSize, then the three optional texts, or they land in the wrong
    // fields.
    return TemplateTextBox{required<double>(o, "x"),           required<double>(o, "y"),
                           required<double>(o, "width"),       required<double>(o, "height"),
                           required<double>(o, "pointSize"),   optional<QString>(o, "text"),
                           optional<QString>(o, "fontName"),   optional<QString>(o, "textColorHex")};
}

QJsonObject Template::Source::toJson() const
{
    // A source that is not a library one is taken as a GIF one, because the variant holds only
    // those two alternatives.
    if (const auto* library = asLibrary())
        return Support::Json::enumCase("library", {{"id", number(library->id)}});
    return Support::Json::enumCase("giphy", {{"id", asGiphy()->id}});
}

Template::Source Template::Source::fromJson(const QJsonValue& value)
{
    const EnumCase c = caseAmong(value, {"library", "giphy"});
    // caseAmong admits only the two names, so anything that is not "library" here is the GIF case.
    if (c.name == u"library")
        return library(required<qint64>(c.values, "id"));
    return giphy(required<QString>(c.values, "id"));
}

std::optional<qint64> Template::libraryId() const
{
    if (const auto* library = source.asLibrary())
        return library->id;
    return std::nullopt;
}

std::optional<double> Template::acceptedShare() const
{
    // No reviews gives none instead of dividing by zero; for example 4 reviews with 3 accepting
    // gives 3 / 4 = 0.75.
    if (reviews.isEmpty())
        return std::nullopt;
    const auto accepted = std::count_if(reviews.begin(), reviews.end(), [](const TemplateReview& r) { return r.isAccepted; });
    return double(accepted) / double(reviews.size());
}

QJsonObject Template::toJson() const
{
    QJsonArray boxes;
    for (const TemplateTextBox& box : textBoxes)
        boxes.append(box.toJson());
    // A review is written as an object holding only its isAccepted flag, the same shape the
    // reviews reader in fromJson expects.
    QJsonArray votes;
    for (const TemplateReview& review : reviews)
        votes.append(QJsonObject{{"isAccepted", review.isAccepted}});
    QJsonObject o{{"source", source.toJson()},
                  {"title", title},
                  {"imageURL", url(imageURL)},
                  {"thumbnailURL", url(thumbnailURL)},
                  {"isAnimated", isAnimated},
                  {"useCount", number(useCount)},
                  {"textBoxes", boxes},
                  {"reviews", votes},
                  {"isFavorite", isFavorite},
                  {"isAwaitingReview", isAwaitingReview}};
    putOptional(o, "pixelSize", pixelSize, [](const PixelSize& s) { return s.toJson(); });
    putOptional(o, "submitter", submitter, [](const Account& a) { return a.withoutAccessToken().toJson(); });
    putOptional(o, "trendingTopic", trendingTopic, asText);
    return o;
}

Template Template::fromJson(const QJsonValue& value)
{
    const QJsonObject o = decode<QJsonObject>(value, {});
    // textBoxes and reviews go through requiredValue, so both keys must be present even when their
    // lists are empty.
    return Template{
        .source = requiredWith(o, "source", Source::fromJson),
        .title = required<QString>(o, "title"),
        .imageURL = required<QUrl>(o, "imageURL"),
        .thumbnailURL = required<QUrl>(o, "thumbnailURL"),
        .pixelSize = optionalWith(o, "pixelSize", PixelSize::fromJson),
        .isAnimated = required<bool>(o, "isAnimated"),
        .useCount = required<qint64>(o, "useCount"),
        .submitter = optionalWith(o, "submitter", Account::fromJson),
        .textBoxes = listWith(requiredValue(o, "textBoxes"), "textBoxes", TemplateTextBox::fromJson),
        .reviews = listWith(requiredValue(o, "reviews"), "reviews",
                            [](const QJsonValue& v) {
                                // Each review entry must itself be an object carrying a boolean
                                // isAccepted; "reviews" is passed as the context of that decode.
                                return TemplateReview{required<bool>(decode<QJsonObject>(v, "reviews"), "isAccepted")};
                            }),
        .isFavorite = required<bool>(o, "isFavorite"),
        .trendingTopic = optional<QString>(o, "trendingTopic"),
        .isAwaitingReview = required<bool>(o, "isAwaitingReview"),
    };
}

// The leading 0 or 1 keeps the two cases apart, so a library id and a GIF id feed different hash
// inputs; the hash uses the same parts as Source's operator==, the alternative and its id.
size_t qHash(const Template::Source& source, size_t seed)
{
    if (const auto* library = source.asLibrary())
        return qHashMulti(seed, 0, library->id);
    return qHashMulti(seed, 1, source.asGiphy()->id);
}

} // namespace Domain
