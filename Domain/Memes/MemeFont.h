#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// A caption font: the PostScript name the renderer loads it by, and the name shown to the user.
struct MemeFont {
    QString postScriptName;
    QString displayName;

    QString id() const { return postScriptName; }

    // The caption fonts offered to the user, in the order the lookup walks them.
    static const QList<MemeFont>& catalog();
    static const MemeFont& impact();
    static const MemeFont& arial();

    // The catalogue font that best matches a font name from outside (a stored style, a template box); never
    // fails: an absent or unknown name gives Impact.
    static MemeFont named(const std::optional<QString>& name);

    QJsonObject toJson() const;
    static MemeFont fromJson(const QJsonValue& value);

    bool operator==(const MemeFont&) const = default;
};

size_t qHash(const MemeFont& font, size_t seed = 0);

} // namespace Domain
