#pragma once

#include "Domain/App/SharedItem.h"
#include "Support/Async/Clock.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace Platform {
class Paths;
}

namespace DataLayer {

// The hand-off point between the share extension and the containing app: one file per item in a folder of
// the shared container, named <id>.<destination>.<extension>; the file's modification time is its age.
// Taking an item moves its file into a private folder of the program that takes it.
class SharedItemStore final : public Domain::SharedItemRepository {
public:
    static inline const QString appGroup = QStringLiteral("group.lumeri.meme");
    // Items younger than this count as unopened; older than a day they are removed by the next save.
    static constexpr double unopenedSeconds = 600;
    static constexpr double keptSeconds = 86400;

    SharedItemStore(QString folder, QString takenTo,
                    std::shared_ptr<Support::Clock> clock = std::make_shared<Support::SystemClock>());

    // The group container's "Library/Caches/Shared", taking into the program's temporary "Shared";
    // none when the group container cannot be had.
    static std::optional<SharedItemStore> makeDefault(const Platform::Paths& paths);

    QString folder() const { return m_folder; }
    QString takenFolder() const { return m_taken; }

    // Stores a picture or GIF; gives the new item's id. Throws Platform::FileError when the shared folder
    // cannot be made or the bytes cannot be written.
    QString save(const QByteArray& bytes, Domain::SharedItem::Kind kind, const QString& fileExtension,
                 Domain::SharedDestination to);
    // Stores a copy of a video file (the source stays); gives the new item's id. Throws Platform::FileError.
    QString save(const QString& fileAt, Domain::SharedDestination to);

    Support::Task<std::optional<Domain::SharedItem>> take(QString id) override;
    Support::Task<std::optional<Domain::SharedItem>> unopened() override;

    // The extension an item of `kind` is stored with, from the one proposed.
    static QString storedExtension(Domain::SharedItem::Kind kind, const QString& proposed);
    // The item a shared file's name describes, at `path`; none when the name is not one of ours.
    static std::optional<Domain::SharedItem> parse(const QString& path);

private:
    QString prepare() const;

    QString m_folder;
    QString m_taken;
    std::shared_ptr<Support::Clock> m_clock;
};

} // namespace DataLayer
