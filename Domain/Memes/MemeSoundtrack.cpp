/*
 * Keeps a meme's soundtrack values in range and reads and writes them as JSON. The public
 * constructor clamps duration, start and volume. unclamped keeps the values exactly as given and
 * is what fromJson uses for stored documents. playLength and latestStart are derived from duration
 * and start each time they are called.
 */
#include "Domain/Memes/MemeSoundtrack.h"

#include "Domain/Memes/MemeSound.h"
#include "Support/Json/CaseReading.h"
#include "Support/Json/JsonWriting.h"

namespace Domain {

using namespace Support::Json;

namespace {
// NaN also fails the comparison, so it becomes 0, like a negative value.
double positive(double value)
{
    return value > 0 ? value : 0;
}
} // namespace

MemeSoundtrack::MemeSoundtrack(Source source, double duration, double start, double volume)
    : source(std::move(source))
{
    this->duration = positive(duration);
    // The latest start is half a second before the end: a duration of 10 with a start of 12 gives
    // a start of 9.5; a duration of 0.3 gives a latest start of 0.
    const double latest = positive(duration - 0.5);
    this->start = positive(start);
    if (this->start > latest)
        this->start = latest;
    // A volume of 1.5 becomes 1 and -0.2 becomes 0.
    this->volume = positive(volume);
    if (this->volume > 1)
        this->volume = 1;
}

MemeSoundtrack MemeSoundtrack::unclamped(Source source, double duration, double start, double volume)
{
    // Uses the private default constructor so that nothing is clamped.
    MemeSoundtrack track;
    track.source = std::move(source);
    track.duration = duration;
    track.start = start;
    track.volume = volume;
    return track;
}

double MemeSoundtrack::playLength() const
{
    // Unclamped values can put start past the end, which gives 0. A duration of 40 with a start of
    // 5 leaves 35 seconds, capped to 15.
    const double length = duration - start;
    if (!(length > 0))
        return 0;
    return length > longest ? longest : length;
}

double MemeSoundtrack::latestStart() const
{
    return positive(duration - 0.5);
}

QString MemeSoundtrack::title() const
{
    if (const auto* file = source.asFile())
        return file->title;
    // A source that is not a file is a library sound, because there are only two alternatives.
    const QString& id = source.asLibrary()->id;
    if (const auto sound = MemeSound::named(id))
        return sound->title;
    return id;
}

QJsonObject MemeSoundtrack::toJson() const
{
    QJsonObject sourceObject;
    if (const auto* file = source.asFile())
        sourceObject = Support::Json::enumCase("file", {{"_0", file->fileName}, {"title", file->title}});
    else
        sourceObject = Support::Json::enumCase("library", {{"_0", source.asLibrary()->id}});
    return QJsonObject{{"source", sourceObject},
                       {"duration", number(duration, "duration")},
                       {"start", number(start, "start")},
                       {"volume", number(volume, "volume")}};
}

MemeSoundtrack MemeSoundtrack::fromJson(const QJsonValue& value)
{
    const QJsonObject o = decode<QJsonObject>(value, {});
    // The source is one of two named cases; anything other than "library" is read as a file.
    const EnumCase c = caseAmong(requiredValue(o, "source"), {"library", "file"}, "source");
    Source source = c.name == u"library"
                        ? Source::library(required<QString>(c.values, "_0"))
                        : Source::file(required<QString>(c.values, "_0"), required<QString>(c.values, "title"));
    // The stored numbers are kept even when they lie outside the ranges the constructor enforces.
    return unclamped(std::move(source), required<double>(o, "duration"), required<double>(o, "start"),
                     required<double>(o, "volume"));
}

} // namespace Domain
