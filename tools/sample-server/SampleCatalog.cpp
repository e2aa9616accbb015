/*
 * Builds the sample server's catalog of twelve still templates and five animated GIFs. Each has a
 * full and a small media file, drawn on first request. make registers a drawing recipe under each
 * file name and records the listing entries. media runs each recipe at most once per name, through
 * a mutex-guarded table that copies of the catalog share. The remaining methods filter the lists
 * and shape them into JSON for responses.
 */
#include "tools/sample-server/SampleCatalog.h"

#include "Rendering/Export/GifWriter.h"
#include "tools/sample-server/SamplePictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QUrl>
#include <algorithm>
#include <mutex>

namespace SampleServer {

namespace {

// Encodes the image as a quality-88 JPEG into a byte array in memory.
QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(88);
    writer.write(image);
    return bytes;
}

// writeGIF writes to disk, so the file is read back. Every frame gets the same 0.08 delay, and an
// unreadable file yields an empty array.
QByteArray gif(const QList<QImage>& frames, const QString& file)
{
    Rendering::writeGIF(frames, QList<double>(frames.size(), 0.08), QUrl::fromLocalFile(file));
    QFile encoded(file);
    if (!encoded.open(QIODevice::ReadOnly))
        return {};
    return encoded.readAll();
}

QJsonObject box(double x, double y, double width, double height, const QString& text)
{
    return QJsonObject{{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"text", text}};
}

QJsonObject rendition(const QString& url, QSize size)
{
    // The service sends sizes as texts.
    return QJsonObject{{"url", url}, {"width", QString::number(size.width())}, {"height", QString::number(size.height())}};
}

} // namespace

// One cached drawing. The once_flag makes its recipe run a single time even when requests for the
// same name arrive together.
struct SampleCatalog::Drawn {
    std::once_flag once;
    MediaFile file;
};

// Shared through a shared_ptr by every copy of a catalog. The mutex guards only the map, not the
// drawing itself.
struct SampleCatalog::Drawings {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<Drawn>> byName;
};

SampleCatalog SampleCatalog::make(const QString& scratchFolder)
{
    SampleCatalog catalog;
    catalog.m_drawings = std::make_shared<Drawings>();
    const struct {
        Scene scene;
        const char* slug;
        const char* title;
        QSize size;
    } memes[] = {
        {Scene::sunrise, "sunrise", "Sunrise Over Hills", {600, 450}},
        {Scene::rocket, "rocket", "Rocket Launch", {500, 500}},
        {Scene::cactus, "cactus", "Lonely Cactus", {600, 400}},
        {Scene::coffee, "coffee", "Coffee Break", {500, 500}},
        {Scene::button, "button", "Big Red Button", {500, 500}},
        {Scene::city, "city", "Night City", {640, 400}},
        {Scene::pizza, "pizza", "Pizza Time", {500, 500}},
        {Scene::storm, "storm", "Stormy Sea", {600, 400}},
        {Scene::chart, "chart", "Chart Goes Up", {600, 450}},
        {Scene::doors, "doors", "Two Doors", {600, 400}},
        {Scene::cat, "cat", "Sleepy Cat", {500, 450}},
        {Scene::trafficLight, "traffic-light", "Traffic Light", {400, 600}},
    };
    // Template ids count up from 101 in table order, so sunrise is 101 and traffic-light is 112.
    qint64 id = 101;
    for (const auto& meme : memes) {
        const Scene scene = meme.scene;
        const QSize size = meme.size;
        // Recipes capture scene and size by value, because the table is local to make while the
        // recipes outlive it.
        catalog.m_recipes.insert(QStringLiteral("%1.jpg").arg(meme.slug), [scene, size] {
            return MediaFile{jpeg(drawScene(scene, size)), "image/jpeg"};
        });
        // A thumbnail redraws the full scene and fits it in 240×240, keeping its shape; for
        // example, 600×450 becomes 240×180.
        catalog.m_recipes.insert(QStringLiteral("%1-thumb.jpg").arg(meme.slug), [scene, size] {
            const QImage picture = drawScene(scene, size);
            return MediaFile{jpeg(picture.scaled(240, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation)),
                             "image/jpeg"};
        });
        SampleMeme sample{id++, QString::fromLatin1(meme.slug), QString::fromUtf8(meme.title), meme.size, {}};
        // Only the doors template carries text boxes: left and right ones, each 0.38 wide and 0.2
        // high.
        if (meme.scene == Scene::doors)
            sample.textBoxes = {box(0.08, 0.05, 0.38, 0.2, QStringLiteral("LEFT DOOR")),
                                box(0.54, 0.05, 0.38, 0.2, QStringLiteral("RIGHT DOOR"))};
        catalog.m_memes.append(sample);
    }

    const struct {
        Loop loop;
        const char* slug;
        const char* title;
        QSize size;
    } gifs[] = {
        {Loop::spinningStar, "spinning-star", "Spinning Star", {320, 320}},
        {Loop::bouncingBall, "bouncing-ball", "Bouncing Ball", {320, 240}},
        {Loop::pulsingHeart, "pulsing-heart", "Pulsing Heart", {300, 300}},
        {Loop::rainbowWave, "rainbow-wave", "Rainbow Wave", {360, 200}},
        {Loop::blinkingEyes, "blinking-eyes", "Blinking Eyes", {320, 240}},
    };
    // The GIF writer needs real files, so the scratch folder exists before any recipe runs.
    QDir().mkpath(scratchFolder);
    for (const auto& loop : gifs) {
        const QString slug = QString::fromLatin1(loop.slug);
        const Loop kind = loop.loop;
        const QSize size = loop.size;
        const QString file = QDir(scratchFolder).filePath(slug + ".gif");
        const QString smallFile = QDir(scratchFolder).filePath(slug + "-small.gif");
        // Each GIF recipe has its own file path, so recipes drawing at the same time never write
        // the same file. Each loop is drawn with 12 frames.
        catalog.m_recipes.insert(slug + ".gif", [kind, size, file] {
            return MediaFile{gif(drawLoop(kind, size, 12), file), "image/gif"};
        });
        catalog.m_recipes.insert(slug + "-small.gif", [kind, size, smallFile] {
            QList<QImage> small;
            for (const QImage& frame : drawLoop(kind, size, 12))
                small.append(frame.scaledToWidth(200, Qt::SmoothTransformation));
            return MediaFile{gif(small, smallFile), "image/gif"};
        });
        // A GIF's id is its slug with a sample- prefix, such as sample-spinning-star.
        catalog.m_gifs.append({QStringLiteral("sample-") + slug, slug, QString::fromUtf8(loop.title), loop.size});
    }
    return catalog;
}

std::optional<MediaFile> SampleCatalog::media(const QString& name) const
{
    // An unknown name returns nullopt without adding a cache slot.
    const auto recipe = m_recipes.constFind(name);
    if (recipe == m_recipes.constEnd())
        return std::nullopt;
    std::shared_ptr<Drawn> drawn;
    {
        const std::lock_guard lock(m_drawings->mutex);
        // operator[] inserts an empty slot on first use. It is filled under the lock, so every
        // caller for a name shares the same Drawn.
        std::shared_ptr<Drawn>& slot = m_drawings->byName[name];
        if (!slot)
            slot = std::make_shared<Drawn>();
        drawn = slot;
    }
    // Different pictures draw at the same time; one picture draws once.
    std::call_once(drawn->once, [&] { drawn->file = (*recipe)(); });
    // Each call returns a copy of the cached file. If the recipe throws, call_once leaves the flag
    // unset and a later call draws again.
    return drawn->file;
}

QJsonArray SampleCatalog::templateRecords(const QList<SampleMeme>& memes, const QString& origin) const
{
    QJsonArray records;
    for (const SampleMeme& meme : memes) {
        QJsonObject record{
            {"id", meme.id},
            {"title", meme.title},
            {"image_url", origin + "/media/" + meme.slug + ".jpg"},
            {"thumb_url", origin + "/media/" + meme.slug + "-thumb.jpg"},
            {"width", meme.size.width()},
            {"height", meme.size.height()},
            {"use_count", meme.id * 7 % 300},
        };
        if (!meme.textBoxes.isEmpty())
            record.insert("textboxes", meme.textBoxes);
        records.append(record);
    }
    return records;
}

QList<SampleMeme> SampleCatalog::searchMemes(const QString& query) const
{
    // The query is trimmed before matching, so a blank query matches every title.
    const QString text = query.trimmed();
    QList<SampleMeme> found;
    std::copy_if(m_memes.cbegin(), m_memes.cend(), std::back_inserter(found),
                 [&](const SampleMeme& meme) { return meme.title.contains(text, Qt::CaseInsensitive); });
    return found;
}

QList<SampleGIF> SampleCatalog::searchGIFs(const QString& query) const
{
    const QString text = query.trimmed();
    QList<SampleGIF> found;
    std::copy_if(m_gifs.cbegin(), m_gifs.cend(), std::back_inserter(found),
                 [&](const SampleGIF& gif) { return gif.title.contains(text, Qt::CaseInsensitive); });
    return found;
}

QJsonObject SampleCatalog::gifPage(const QList<SampleGIF>& gifs, int offset, int limit, const QString& origin) const
{
    QJsonArray data;
    // offset is clamped to 0 through count and a negative limit counts as zero, so a page out of
    // range comes back empty. Example: 5 GIFs, offset 3 and limit 10 give items 3 and 4, with a
    // count of 2.
    const int first = std::clamp(offset, 0, int(gifs.size()));
    const int end = std::clamp(first + std::max(limit, 0), first, int(gifs.size()));
    for (int i = first; i < end; ++i) {
        const SampleGIF& gif = gifs[i];
        // The small rendition is 200 wide, with its height scaled to match: 320×240 gives 150. max
        // keeps a zero width from dividing by zero.
        const QSize small(200, gif.size.height() * 200 / std::max(gif.size.width(), 1));
        data.append(QJsonObject{
            {"id", gif.id},
            {"title", gif.title},
            {"slug", gif.slug},
            {"images",
             QJsonObject{{"original", rendition(origin + "/media/" + gif.slug + ".gif", gif.size)},
                         {"fixed_width", rendition(origin + "/media/" + gif.slug + "-small.gif", small)}}},
        });
    }
    // total_count is the size of the whole filtered list, count is the number of items on this
    // page, and offset is the clamped start.
    return QJsonObject{
        {"data", data},
        {"pagination", QJsonObject{{"total_count", gifs.size()}, {"count", end - first}, {"offset", first}}},
    };
}

} // namespace SampleServer
