/*
 * Converts a background to and from JSON as a named case ("template", "photo" or "video") carrying
 * its values, and gives the library id of a template background.
 */
#include "Domain/Memes/MemeBackground.h"

#include "Support/Json/CaseReading.h"
#include "Support/Json/JsonWriting.h"

namespace Domain {

using namespace Support::Json;

std::optional<qint64> MemeBackground::libraryTemplateId() const
{
    if (const Template* t = asTemplate())
        return t->libraryId();
    return std::nullopt;
}

QJsonObject MemeBackground::toJson() const
{
    if (const Template* t = asTemplate())
        return Support::Json::enumCase("template", {{"_0", t->toJson()}});
    if (const auto* p = asPhoto())
        return Support::Json::enumCase("photo", {{"fileName", p->fileName}});
    // With neither a template nor a photo, the variant can only hold the video alternative, so
    // asVideo() is not null here.
    return Support::Json::enumCase("video", {{"fileName", asVideo()->fileName}});
}

MemeBackground MemeBackground::fromJson(const QJsonValue& value)
{
    const EnumCase c = caseAmong(value, {"template", "photo", "video"});
    // Any case name other than "template" or "photo" falls through to the video reading below.
    if (c.name == u"template")
        return fromTemplate(requiredWith(c.values, "_0", Template::fromJson));
    if (c.name == u"photo")
        return photo(required<QString>(c.values, "fileName"));
    return video(required<QString>(c.values, "fileName"));
}

} // namespace Domain
