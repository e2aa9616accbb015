#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace Domain {

// One sound of the app's built-in sound library.
struct MemeSound {
    QString id;
    QString emoji;
    // User-facing, translated when the library is first built.
    QString title;

    // "meme-sound-<id>.m4a" in the sound library folder.
    QString fileName() const { return QStringLiteral("meme-sound-") + id + QStringLiteral(".m4a"); }

    static const QList<MemeSound>& library();
    // Exact id (case matters).
    static std::optional<MemeSound> named(QStringView id);

    bool operator==(const MemeSound&) const = default;
};

} // namespace Domain
