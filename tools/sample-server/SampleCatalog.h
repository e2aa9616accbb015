#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace SampleServer {

// One file the server hands out under /media/.
struct MediaFile {
    QByteArray bytes;
    QByteArray contentType;
};

struct SampleMeme {
    qint64 id = 0;
    QString slug;
    QString title;
    QSize size;
    // Caption boxes as the app's server describes them ("textboxes"); empty for plain top-and-bottom memes.
    QJsonArray textBoxes;
};

struct SampleGIF {
    QString id;
    QString slug;
    QString title;
    QSize size;
};

// The demo's catalogue: library memes and GIF-service GIFs. A picture is drawn and encoded when it is first
// asked for, then kept, so the server listens at once. Safe to share between the server's threads: copies share
// the drawn pictures.
class SampleCatalog {
public:
    // Lists everything, draws nothing yet; `scratchFolder` takes the GIF encoder's files.
    static SampleCatalog make(const QString& scratchFolder);

    const QList<SampleMeme>& memes() const { return m_memes; }
    const QList<SampleGIF>& gifs() const { return m_gifs; }
    // By the file name after /media/: drawn on the first call for that name (one drawing, however many
    // threads ask at once), the same bytes afterwards. None for an unknown name.
    std::optional<MediaFile> media(const QString& name) const;
    QStringList mediaNames() const { return m_recipes.keys(); }

    // The app server's template records of `memes`, with picture URLs under `origin` ("http://127.0.0.1:N").
    QJsonArray templateRecords(const QList<SampleMeme>& memes, const QString& origin) const;
    // Memes whose title contains the query, ignoring case; all of them for a blank query.
    QList<SampleMeme> searchMemes(const QString& query) const;
    QList<SampleGIF> searchGIFs(const QString& query) const;
    // The GIF service's answer for one page of `gifs`: "data" and "pagination".
    QJsonObject gifPage(const QList<SampleGIF>& gifs, int offset, int limit, const QString& origin) const;

private:
    struct Drawn;
    struct Drawings;

    QList<SampleMeme> m_memes;
    QList<SampleGIF> m_gifs;
    QHash<QString, std::function<MediaFile()>> m_recipes;
    std::shared_ptr<Drawings> m_drawings;
};

} // namespace SampleServer
