/*
 * Builds sample accounts and templates for the meme tests. Every field comes from the arguments or
 * a constant, so two calls with the same arguments give equal values, which the round-trip
 * comparisons depend on.
 */
#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Memes/MemeDocument.h"
#include "Domain/Memes/Template.h"

namespace DomainTesting {

inline Domain::Account sampleAccount(QString id = "42")
{
    return Domain::Account{.id = std::move(id), .isTemporary = false, .isBot = false, .score = 7};
}

// Library template whose title and both URLs embed the id, so id 7 gives the title "Template 7".
// The size defaults to 400 by 400; passing std::nullopt leaves it unset.
inline Domain::Template libraryTemplate(qint64 id, QList<Domain::TemplateTextBox> boxes = {},
                                        std::optional<Domain::PixelSize> size = Domain::PixelSize{400, 400})
{
    return Domain::Template{
        .source = Domain::Template::Source::library(id),
        .title = QStringLiteral("Template %1").arg(id),
        .imageURL = QUrl(QStringLiteral("https://example.com/t/%1.jpg").arg(id)),
        .thumbnailURL = QUrl(QStringLiteral("https://example.com/t/%1-small.jpg").arg(id)),
        .pixelSize = size,
        .useCount = 3,
        .textBoxes = std::move(boxes),
    };
}

// Animated template from the giphy source, with no pixel size or text boxes; the id doubles as its
// title.
inline Domain::Template gifTemplate(QString id)
{
    return Domain::Template{
        .source = Domain::Template::Source::giphy(id),
        .title = id,
        .imageURL = QUrl("https://media.example.com/" + id + ".gif"),
        .thumbnailURL = QUrl("https://media.example.com/" + id + "-small.gif"),
        .isAnimated = true,
    };
}

} // namespace DomainTesting
