#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Memes/PixelSize.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace Domain {

// One caption box of a template, in fractions of the picture from its top-left corner.
struct TemplateTextBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // The caption's font size for a picture 400 points wide; 0 or less gives no size.
    double pointSize = 0;
    // The hint shown in the empty caption.
    std::optional<QString> text;
    std::optional<QString> fontName;
    std::optional<QString> textColorHex;

    QJsonObject toJson() const;
    static TemplateTextBox fromJson(const QJsonValue& value);

    bool operator==(const TemplateTextBox&) const = default;
};

struct TemplateReview {
    bool isAccepted = false;

    bool operator==(const TemplateReview&) const = default;
};

// The picture a meme is made on: a template of the app's library or a GIF of the GIF service.
struct Template {
    // Where the template comes from; also its identity. A library id never equals a GIF id.
    struct Source {
        struct Library {
            qint64 id = 0;
            bool operator==(const Library&) const = default;
        };
        struct Giphy {
            QString id;
            bool operator==(const Giphy&) const = default;
        };

        std::variant<Library, Giphy> value;

        static Source library(qint64 id) { return {Library{id}}; }
        static Source giphy(QString id) { return {Giphy{std::move(id)}}; }
        const Library* asLibrary() const { return std::get_if<Library>(&value); }
        const Giphy* asGiphy() const { return std::get_if<Giphy>(&value); }

        QJsonObject toJson() const;
        static Source fromJson(const QJsonValue& value);

        bool operator==(const Source&) const = default;
    };

    Source source;
    QString title;
    QUrl imageURL;
    QUrl thumbnailURL;
    std::optional<PixelSize> pixelSize;
    bool isAnimated = false;
    qint64 useCount = 0;
    std::optional<Account> submitter;
    QList<TemplateTextBox> textBoxes;
    QList<TemplateReview> reviews;
    bool isFavorite = false;
    std::optional<QString> trendingTopic;
    bool isAwaitingReview = false;

    const Source& id() const { return source; }
    std::optional<qint64> libraryId() const;
    // The share of accepting reviews; none without reviews.
    std::optional<double> acceptedShare() const;

    // The submitter is written without an access token: a template travels into drafts, which must never
    // carry a credential.
    QJsonObject toJson() const;
    static Template fromJson(const QJsonValue& value);

    bool operator==(const Template&) const = default;
};

size_t qHash(const Template::Source& source, size_t seed = 0);

} // namespace Domain
