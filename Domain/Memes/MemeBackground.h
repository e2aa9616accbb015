#pragma once

#include "Domain/Memes/Template.h"

#include <variant>

namespace Domain {

// What lies under all layers: a template's picture or GIF, or a photo or video in the assets folder.
struct MemeBackground {
    struct FromTemplate {
        Template template_;
        bool operator==(const FromTemplate&) const = default;
    };
    struct Photo {
        QString fileName;
        bool operator==(const Photo&) const = default;
    };
    struct Video {
        QString fileName;
        bool operator==(const Video&) const = default;
    };

    std::variant<FromTemplate, Photo, Video> value;

    static MemeBackground fromTemplate(Template t) { return {FromTemplate{std::move(t)}}; }
    static MemeBackground photo(QString fileName) { return {Photo{std::move(fileName)}}; }
    static MemeBackground video(QString fileName) { return {Video{std::move(fileName)}}; }
    const Template* asTemplate() const
    {
        const auto* t = std::get_if<FromTemplate>(&value);
        return t ? &t->template_ : nullptr;
    }
    const Photo* asPhoto() const { return std::get_if<Photo>(&value); }
    const Video* asVideo() const { return std::get_if<Video>(&value); }

    // The library id when the background is a library template.
    std::optional<qint64> libraryTemplateId() const;

    QJsonObject toJson() const;
    static MemeBackground fromJson(const QJsonValue& value);

    bool operator==(const MemeBackground&) const = default;
};

} // namespace Domain
