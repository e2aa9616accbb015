#pragma once

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Api/Flexible.h"
#include "Domain/Memes/TemplateListing.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// The server's records of library templates, their caption boxes and reviews, and the daily topic packs, with
// their mapping to the domain's values. Read only.
namespace DataLayer {

// One caption box; positions and sizes are fractions of the template picture. Strict.
struct TextBoxDTO {
    FlexibleDouble x;
    FlexibleDouble y;
    FlexibleDouble width;
    FlexibleDouble height;
    std::optional<FlexibleDouble> pointSize;
    std::optional<QString> text;
    std::optional<QString> fontName;
    std::optional<QString> textColor;

    static TextBoxDTO fromJson(const QJsonValue& json);
};

// One reviewer's vote on a submitted template. Strict.
struct TemplateReviewDTO {
    FlexibleBool accept;

    static TemplateReviewDTO fromJson(const QJsonValue& json);
};

// One library template. Only a missing "id" fails it; any other unreadable member reads as absent.
struct TemplateDTO {
    FlexibleInt id;
    std::optional<QString> title;
    std::optional<QString> imageURL;
    std::optional<QString> thumbURL;
    std::optional<FlexibleInt> width;
    std::optional<FlexibleInt> height;
    std::optional<FlexibleInt> useCount;
    // The submitter.
    std::optional<AccountDTO> account;
    std::optional<QList<Lossy<TextBoxDTO>>> textboxes;
    std::optional<QList<Lossy<TemplateReviewDTO>>> reviews;
    std::optional<FlexibleBool> isFavorited;
    std::optional<FlexibleBool> pinned;
    std::optional<QString> topic;
    std::optional<FlexibleBool> needsApproval;

    static TemplateDTO fromJson(const QJsonValue& json);
};

// A topic of the day with its ready-made memes. Strict.
struct TopicPackDTO {
    // A GIF of the GIF service inside a topic meme.
    struct GiphyDTO {
        QString id;
        QString url;
        std::optional<QString> still;
        std::optional<QString> title;

        static GiphyDTO fromJson(const QJsonValue& json);
    };
    // One ready-made meme: a library template or a GIF, with its captions.
    struct MemeDTO {
        FlexibleString id;
        std::optional<TemplateDTO> template_;
        std::optional<GiphyDTO> giphy;
        std::optional<QList<QString>> captions;

        static MemeDTO fromJson(const QJsonValue& json);
    };

    FlexibleString id;
    std::optional<QString> label;
    std::optional<QString> emoji;
    std::optional<QList<Lossy<MemeDTO>>> memes;

    static TopicPackDTO fromJson(const QJsonValue& json);
};

// The registrable domain of the GIF service's media hosts.
inline const QString gifServiceMediaDomain = QStringLiteral("giphy.com");

// None when the record has no usable id (1 or more) or picture.
std::optional<Domain::Template> mapTemplate(const TemplateDTO& record);
// A ready meme of a library template or a GIF (a GIF without a title takes `untitledGIFTitle`); none when
// neither gives a template.
std::optional<Domain::TopicPack::ReadyMeme> mapReadyMeme(const TopicPackDTO::MemeDTO& meme, const QString& untitledGIFTitle);
// None without a label or without a ready meme.
std::optional<Domain::TopicPack> mapTopicPack(const TopicPackDTO& record);
// The GIF file beside a GIF-service MP4 ("…/giphy.mp4" on the service's media hosts); other URLs unchanged.
QUrl gifURL(const QUrl& url);

} // namespace DataLayer
