#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace Domain {

// One achievement as one account sees it. The server decides which exist and which the account has earned.
struct Achievement {
    struct Category {
        qint64 id = 0;
        QString name;
        std::optional<QUrl> iconURL;

        bool operator==(const Category&) const = default;
    };

    // The coins each earned achievement is worth; reward screens show this many per new achievement.
    static constexpr qint64 coins = 10;

    qint64 id = 0;
    QString name;
    QString summary;
    std::optional<QUrl> iconURL;
    std::optional<Category> category;
    bool isEarned = false;

    bool operator==(const Achievement&) const = default;
};

} // namespace Domain
