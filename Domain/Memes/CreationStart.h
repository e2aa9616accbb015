#pragma once

#include "Domain/Memes/MemeDocument.h"

#include <QByteArray>
#include <QUrl>
#include <variant>

namespace Domain {

// What a new meme starts from.
struct CreationStart {
    struct FromTemplate {
        Template template_;
        bool operator==(const FromTemplate&) const = default;
    };
    // A ready-made meme of a topic: a template with its caption texts.
    struct ReadyMeme {
        Template template_;
        QList<QString> captions;
        bool operator==(const ReadyMeme&) const = default;
    };
    // A picture's bytes.
    struct Photo {
        QByteArray bytes;
        bool operator==(const Photo&) const = default;
    };
    // A local video file.
    struct Video {
        QUrl file;
        bool operator==(const Video&) const = default;
    };
    // A saved draft, continued as it is.
    struct Draft {
        MemeDocument document;
        bool operator==(const Draft&) const = default;
    };

    std::variant<FromTemplate, ReadyMeme, Photo, Video, Draft> value;

    static CreationStart fromTemplate(Template t) { return {FromTemplate{std::move(t)}}; }
    static CreationStart readyMeme(Template t, QList<QString> captions)
    {
        return {ReadyMeme{std::move(t), std::move(captions)}};
    }
    static CreationStart photo(QByteArray bytes) { return {Photo{std::move(bytes)}}; }
    static CreationStart video(QUrl file) { return {Video{std::move(file)}}; }
    static CreationStart draft(MemeDocument document) { return {Draft{std::move(document)}}; }

    bool operator==(const CreationStart&) const = default;
};

} // namespace Domain
