#pragma once

#include "Support/Async/Task.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// What the user chose in the share extension; the raw value is the "to" of the hand-off link.
enum class SharedDestination { meme, chat };

QString rawValue(SharedDestination destination);
std::optional<SharedDestination> sharedDestination(QStringView rawValue);
const QList<SharedDestination>& allSharedDestinations();

// An item the share extension stored in the shared container for the app to pick up.
struct SharedItem {
    enum class Kind { photo, gif, video };

    QString id;
    Kind kind = Kind::photo;
    SharedDestination destination = SharedDestination::meme;
    QUrl fileURL;

    bool operator==(const SharedItem&) const = default;
};

QString rawValue(SharedItem::Kind kind);
std::optional<SharedItem::Kind> sharedItemKind(QStringView rawValue);
// Videos cannot be sent in a chat.
bool canGoInAChat(SharedItem::Kind kind);

size_t qHash(const SharedItem& item, size_t seed = 0);

// The shared container's store of handed-over items.
class SharedItemRepository {
public:
    virtual ~SharedItemRepository() = default;
    // Takes the waiting item out of the store (its file moves; the returned item names the new place);
    // none when it is not waiting or cannot be moved. An item is handed over once.
    virtual Support::Task<std::optional<SharedItem>> take(QString id) = 0;
    // One waiting item nobody has taken, left in place; or none.
    virtual Support::Task<std::optional<SharedItem>> unopened() = 0;
};

} // namespace Domain
