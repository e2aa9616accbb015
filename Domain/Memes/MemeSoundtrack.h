#pragma once

#include <QJsonObject>
#include <QString>
#include <variant>

namespace Domain {

// The sound laid under one meme.
struct MemeSoundtrack {
    struct Source {
        // A library sound by its id.
        struct Library {
            QString id;
            bool operator==(const Library&) const = default;
        };
        // An imported sound file in the document's assets folder, with the title shown for it.
        struct File {
            QString fileName;
            QString title;
            bool operator==(const File&) const = default;
        };

        std::variant<Library, File> value;

        static Source library(QString id) { return {Library{std::move(id)}}; }
        static Source file(QString fileName, QString title) { return {File{std::move(fileName), std::move(title)}}; }
        const Library* asLibrary() const { return std::get_if<Library>(&value); }
        const File* asFile() const { return std::get_if<File>(&value); }

        bool operator==(const Source&) const = default;
    };

    Source source;
    // Seconds: the whole sound file.
    double duration = 0;
    // Seconds into the sound where playback starts.
    double start = 0;
    // 0 (silent) to 1 (full).
    double volume = 1;

    // The longest stretch that plays with a meme, in seconds.
    static constexpr double longest = 15;

    // Clamps: duration and start at least 0, start at most `latestStart`, volume within 0...1.
    MemeSoundtrack(Source source, double duration, double start, double volume);
    // The values as they are, for reading stored documents.
    static MemeSoundtrack unclamped(Source source, double duration, double start, double volume);

    double playLength() const;
    double latestStart() const;
    // An imported file's title, or the library sound's title (its id when the library lacks it).
    QString title() const;

    QJsonObject toJson() const;
    static MemeSoundtrack fromJson(const QJsonValue& value);

    bool operator==(const MemeSoundtrack&) const = default;

private:
    MemeSoundtrack() = default;
};

} // namespace Domain
