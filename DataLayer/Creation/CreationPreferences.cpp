/*
 * Stores two creation preferences in the app settings. The caption style is built into one JSON
 * record by record() and written as bytes by remember(). lastStyle() reads those bytes back, and
 * style() parses them: it fills in what older records lack and gives no style for any record it
 * cannot read. The watermark choice is a single boolean kept in the standard settings.
 */
#include "DataLayer/Creation/CreationPreferences.h"

#include "Support/Json/JsonReading.h"
#include "Support/Json/JsonWriting.h"

#include <cmath>

namespace DataLayer {

namespace {

const QString watermarkPreferenceKey = QStringLiteral("subscriberKeepsWatermark");
// The record's font size in points is its size times this.
constexpr double styleRecordPointsPerWidth = 400;

QJsonObject styleRecordColor(const Domain::RGBAColor& color)
{
    return {{"red", color.red}, {"green", color.green}, {"blue", color.blue}, {"alpha", color.alpha}};
}

// A required number that must also be finite; NaN or infinity throws invalidValue under the key's
// name.
double styleRecordNumber(const QJsonObject& object, const QString& key)
{
    const double value = Support::Json::required<double>(object, key);
    if (!std::isfinite(value))
        throw Support::Json::JsonError(Support::Json::JsonError::Kind::invalidValue, key, QStringLiteral("not finite"));
    return value;
}

// Reads the value as an object whose four channels must each be present and finite.
Domain::RGBAColor styleRecordColorFrom(const QJsonValue& value)
{
    const QJsonObject o = Support::Json::decode<QJsonObject>(value, {});
    return {styleRecordNumber(o, "red"), styleRecordNumber(o, "green"), styleRecordNumber(o, "blue"),
            styleRecordNumber(o, "alpha")};
}

} // namespace

UserDefaultsTextStyleMemory::UserDefaultsTextStyleMemory(Platform::SettingsSuites suites,
                                                         std::optional<QString> suiteName)
    : m_suites(std::move(suites)), m_suiteName(std::move(suiteName))
{
}

QJsonObject UserDefaultsTextStyleMemory::record(const Domain::TextStyle& style)
{
    // Writes both "size" and the derived "pointSize" so that a reader which knows only pointSize
    // still finds a font size. The key names given to number() label the value that fails when it
    // is not finite; remember() catches that failure.
    QJsonObject o{{"font",
                   QJsonObject{{"name", style.font.postScriptName},
                               {"pointSize", Support::Json::number(style.size * styleRecordPointsPerWidth, "pointSize")}}},
                  {"color", styleRecordColor(style.fill)},
                  {"size", Support::Json::number(style.size, "size")},
                  {"allCaps", style.allCaps},
                  {"alignment", Domain::rawValue(style.alignment)}};
    // Writes "outline" only when the style has one.
    Support::Json::putOptional(o, "outline", style.outline, styleRecordColor);
    return o;
}

std::optional<Domain::TextStyle> UserDefaultsTextStyleMemory::style(const QByteArray& bytes)
{
    using namespace Support::Json;
    try {
        // A parse error or a missing required key throws Support::Error, which the catch below
        // turns into no style.
        const QJsonObject o = parseObject(bytes);
        const QJsonObject font = required<QJsonObject>(o, "font");
        const QString fontName = required<QString>(font, "name");
        const double pointSize = styleRecordNumber(font, "pointSize");
        const Domain::RGBAColor fill = styleRecordColorFrom(requiredValue(o, "color"));
        const std::optional<Domain::RGBAColor> outline = optionalWith(o, "outline", styleRecordColorFrom);
        std::optional<double> size = optional<double>(o, "size");
        // A non-finite "size" makes the whole record unreadable, even when pointSize is valid.
        if (size && !std::isfinite(*size))
            return std::nullopt;
        const std::optional<bool> allCaps = optional<bool>(o, "allCaps");
        const std::optional<QString> alignment = optional<QString>(o, "alignment");

        Domain::TextStyle style;
        style.font = Domain::MemeFont::named(fontName);
        // "size" wins when present; otherwise it is derived from pointSize. Either way it is
        // clamped to the style's allowed range.
        style.size = Domain::TextStyle::clampedSize(size.value_or(pointSize / styleRecordPointsPerWidth));
        style.fill = fill;
        // Center is the default; alignment text that is missing or unknown leaves it.
        style.alignment = Domain::CaptionAlignment::center;
        if (alignment) {
            if (const auto known = Domain::captionAlignmentFromRawValue(*alignment))
                style.alignment = *known;
        }
        // The presence of "allCaps" marks a newer record, whose stored outline is used as written.
        if (allCaps) {
            style.outline = outline;
            style.allCaps = *allCaps;
        } else {
            // An older record: Impact captions were outlined capitals.
            const bool impact = style.font == Domain::MemeFont::impact();
            // In an older record, any stored outline is ignored. Impact gets a black outline and
            // capitals; every other font gets neither.
            style.outline = impact ? std::optional(Domain::RGBAColor::black()) : std::nullopt;
            style.allCaps = impact;
        }
        return style;
    } catch (const Support::Error&) {
        return std::nullopt;
    }
}

std::optional<Domain::TextStyle> UserDefaultsTextStyleMemory::lastStyle()
{
    // The suite is chosen again on every call. No stored bytes means no style.
    const std::optional<QByteArray> bytes = m_suites.suiteOrStandard(m_suiteName)->bytes(key);
    return bytes ? style(*bytes) : std::nullopt;
}

void UserDefaultsTextStyleMemory::remember(const Domain::TextStyle& style)
{
    QByteArray bytes;
    try {
        bytes = Support::Json::encode(record(style));
    } catch (const Support::Error&) {
        return; // a size that is no finite number: the previous record stays
    }
    // Overwrites the previous record only after encoding has succeeded.
    m_suites.suiteOrStandard(m_suiteName)->setBytes(key, bytes);
}

UserDefaultsWatermarkPreference::UserDefaultsWatermarkPreference(Platform::SettingsSuites suites)
    : m_suites(std::move(suites))
{
}

// Always uses the standard settings and never a named suite.
bool UserDefaultsWatermarkPreference::userKeepsWatermark() const
{
    return m_suites.standard()->boolean(watermarkPreferenceKey);
}

void UserDefaultsWatermarkPreference::setUserKeepsWatermark(bool keeps)
{
    m_suites.standard()->setBoolean(watermarkPreferenceKey, keeps);
}

} // namespace DataLayer
