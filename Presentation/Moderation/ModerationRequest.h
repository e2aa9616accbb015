#pragma once

#include "Domain/Feed/Moderation/ModerationTarget.h"
#include "Support/Date.h"

#include <QHash>
#include <QString>
#include <optional>

namespace Presentation {

// A removal or ban waiting for the moderator's confirmation, with what the caller knows of the target's
// strike record. The confirmation sheet is built from one.
struct ModerationRequest {
    enum class Kind { remove, ban };

    Domain::ModerationTarget target;
    Kind kind = Kind::remove;
    // Strikes the target already has; absent when the caller does not know them.
    std::optional<qint64> strike;
    // The end of the ban running now; absent when there is none or it is not known.
    std::optional<Support::Date> bannedUntil;

    // The kind's name, "-" and the target's id: one request per action and target, whatever the record says.
    QString id() const;

    bool operator==(const ModerationRequest&) const = default;
};

QString rawName(ModerationRequest::Kind kind);

// Over the id only, which equal requests share.
inline size_t qHash(const ModerationRequest& request, size_t seed = 0)
{
    return ::qHash(request.id(), seed);
}

} // namespace Presentation
