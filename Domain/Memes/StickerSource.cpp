/*
 * Writes stickers to JSON and reads them back, with Giphy stickers as plain objects and each
 * sticker source as a named case. The case carries its payload under "_0": a name for a built-in
 * sticker, a URL for a remote one, or a nested Giphy object.
 */
#include "Domain/Memes/StickerSource.h"

#include "Support/Json/CaseReading.h"
#include "Support/Json/JsonWriting.h"

namespace Domain {

using namespace Support::Json;

QJsonObject GiphySticker::toJson() const
{
    // Both URLs are written through the shared url helper, and fromJson reads the same three keys
    // back.
    return QJsonObject{{"id", id}, {"previewURL", url(previewURL)}, {"imageURL", url(imageURL)}};
}

GiphySticker GiphySticker::fromJson(const QJsonValue& value)
{
    const QJsonObject o = decode<QJsonObject>(value, {});
    return GiphySticker{required<QString>(o, "id"), required<QUrl>(o, "previewURL"), required<QUrl>(o, "imageURL")};
}

QJsonObject StickerSource::toJson() const
{
    if (const auto* b = asBundled())
        return Support::Json::enumCase("bundled", {{"_0", b->name}});
    if (const auto* r = asRemote())
        return Support::Json::enumCase("remote", {{"_0", url(r->url)}});
    // Neither built-in nor remote, so the Giphy case is taken.
    return Support::Json::enumCase("giphy", {{"_0", asGiphy()->toJson()}});
}

StickerSource StickerSource::fromJson(const QJsonValue& value)
{
    // caseAmong limits the name to these three, so anything not "bundled" or "remote" here is read
    // as "giphy".
    const EnumCase c = caseAmong(value, {"bundled", "remote", "giphy"});
    if (c.name == u"bundled")
        return bundled(required<QString>(c.values, "_0"));
    if (c.name == u"remote")
        return remote(required<QUrl>(c.values, "_0"));
    return giphy(requiredWith(c.values, "_0", GiphySticker::fromJson));
}

} // namespace Domain
