// Writes the seed inputs that are made by the app's own writers (archives as the old app laid them out, stored
// documents, settings files, pictures and movies) into the corpus folders:
//   cmake --build build/ci --target FuzzSeeds && build/ci/fuzz/FuzzSeeds fuzz/corpus
// The text inputs (server answers, links, payloads) are written by hand in the corpus itself.

#include "DataLayer/Archive/KeyedArchiveWriter.h"
#include "DataLayer/Creation/CreationPreferences.h"
#include "DataLayer/Creation/MediaFixtures.h"
#include "Domain/Accounts/Session.h"
#include "Domain/Memes/MemeDocument.h"
#include "Domain/Memes/MemeDocumentFactory.h"
#include "Domain/Memes/Template.h"
#include "Platform/Settings.h"
#include "Support/Json/JsonWriting.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>

#include <cstdio>

namespace {

// Set by main from its argument before any writer runs; every seed path is relative to it.
QDir corpus;

// Creates the target's folder as needed and overwrites a seed of the same name. Any failure to
// open or a short write ends the program with status 1 rather than leaving a corpus with gaps.
void put(const QString& target, const QString& name, const QByteArray& bytes)
{
    corpus.mkpath(target);
    QFile file(corpus.filePath(target + u'/' + name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

void putJson(const QString& target, const QString& name, const QJsonObject& object)
{
    put(target, name, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

void keyedArchives()
{
    using Writer = TestKit::KeyedArchiveWriter;
    // The same session object graph is written twice, once binary and once as XML: session.bplist
    // and session.xml.
    for (const bool binary : {true, false}) {
        Writer archive;
        const auto account = archive.object(QStringLiteral("JQAccount"),
            {{"_accountId", archive.string("17")}, {"_username", archive.string("ann")},
             {"_createdAt", archive.date(7.5e8)}, {"_isModerator", true}, {"_score", qint64(42)},
             {"_avatarUrl", archive.string("https://example.com/a.png")}, {"_accessToken", archive.string("t0k3n")}});
        // The account object is nested inside the user, and the user is the archive's root.
        const auto user = archive.object(QStringLiteral("JQUser"),
            {{"_userId", qint64(9)}, {"_acceptedEulaAgreement", true}, {"_deviceToken", archive.string("abc")},
             {"_account", account},
             {"_preferredLanguages", archive.set({archive.string("en"), archive.string("de")})}});
        put(QStringLiteral("keyed_archive"), binary ? QStringLiteral("session.bplist") : QStringLiteral("session.xml"),
            archive.finish(user, binary));
    }
    Writer archive;
    const auto first = archive.object(QStringLiteral("JQUploadMemeRequestContext"),
        {{"_identifier", archive.string("draft-1")}, {"_tagIds", archive.array({archive.integer(3), archive.integer(5)})},
         {"_isPrivate", true}, {"_creatableMemeId", qint64(12)}, {"_mediaType", archive.string("video")},
         {"_caption", archive.string("a caption")}, {"_memeText", archive.string("top\nbottom")},
         {"_mediaFileName", archive.string("media.mp4")}, {"_previewImageFileName", archive.string("preview.jpg")}});
    // The second draft has only three keys, so the reader also meets a context with most fields
    // missing.
    const auto second = archive.object(QStringLiteral("JQUploadMemeRequestContext"),
        {{"_identifier", archive.string("draft-2")}, {"_mediaType", archive.string("image")},
         {"_mediaFileName", archive.string("media.jpg")}});
    put(QStringLiteral("keyed_archive"), QStringLiteral("drafts.bplist"), archive.finish(archive.array({first, second})));
}

// Builds a library template, a document made from it with a sticker, an image and a soundtrack, a
// photo document with a caption, and a session. Each one is stored through its own toJson.
void storedDocuments()
{
    using namespace Domain;
    const Template library{
        .source = Template::Source::library(42),
        .title = QStringLiteral("Template 42"),
        .imageURL = QUrl(QStringLiteral("https://example.com/t/42.jpg")),
        .thumbnailURL = QUrl(QStringLiteral("https://example.com/t/42-small.jpg")),
        .pixelSize = PixelSize{400, 300},
        .useCount = 3,
        .textBoxes = {TemplateTextBox{.x = 0.1, .y = 0.1, .width = 0.8, .height = 0.2, .pointSize = 30,
                                      .text = QStringLiteral("top"), .fontName = QStringLiteral("Impact"),
                                      .textColorHex = QStringLiteral("#FFFFFF")}},
    };
    putJson(QStringLiteral("stored_json"), QStringLiteral("template.json"), library.toJson());

    // The factory is given the template and one text, the top line.
    MemeDocument fromTemplate = MemeDocumentFactory::make(MemeBackground::fromTemplate(library), {QStringLiteral("top")});
    fromTemplate.addSticker(StickerSource::remote(QUrl(QStringLiteral("https://example.com/s.png"))));
    fromTemplate.addImage(QStringLiteral("image.png"), 0.4);
    fromTemplate.soundtrack = MemeSoundtrack(MemeSoundtrack::Source::file(QStringLiteral("sound.m4a"), QStringLiteral("A sound")),
                                             20, 2, 0.5);
    putJson(QStringLiteral("stored_json"), QStringLiteral("document-template.json"), fromTemplate.toJson());

    MemeDocument photo = MemeDocumentFactory::make(MemeBackground::photo(QStringLiteral("photo.jpg")));
    photo.changeStyle(MemeStyle::topAndBottom);
    photo.addText(QStringLiteral("caption"));
    putJson(QStringLiteral("stored_json"), QStringLiteral("document-photo.json"), photo.toJson());

    const Session session{
        .userId = 9,
        .account = Account{.id = QStringLiteral("17"), .username = QStringLiteral("ann"), .score = 7},
        .acceptedEula = true,
        .deviceToken = QStringLiteral("abc"),
        .preferredLanguages = {QStringLiteral("en")},
    };
    putJson(QStringLiteral("stored_json"), QStringLiteral("session.json"), session.toJson());
}

void settingsFiles()
{
    // The old file is removed first so that Settings starts empty and the seed holds only the keys
    // set below.
    const QString path = corpus.filePath(QStringLiteral("settings/suite.json"));
    corpus.mkpath(QStringLiteral("settings"));
    QFile::remove(path);
    Platform::Settings settings(path);
    settings.setText(QStringLiteral("text"), QStringLiteral("value"));
    settings.setBoolean(QStringLiteral("flag"), true);
    settings.setInteger(QStringLiteral("count"), 3);
    settings.setReal(QStringLiteral("ratio"), 0.5);
    // A NaN real gives the reader a value that is not finite.
    settings.setReal(QStringLiteral("nothing"), std::nan(""));
    settings.setDate(QStringLiteral("when"), Support::Date{7.5e8});
    settings.setDictionary(QStringLiteral("map"), QVariantMap{{QStringLiteral("a"), qint64(1)}, {QStringLiteral("b"), QVariantList{QStringLiteral("x"), true}}});
    settings.setArray(QStringLiteral("list"), QVariantList{1.5, QByteArray("raw")});
    Domain::TextStyle style;
    style.size = 0.1;
    style.outline = Domain::RGBAColor{0, 0, 0, 1};
    // The same text style record is stored inside the settings file and, below, as its own seed.
    settings.setBytes(DataLayer::UserDefaultsTextStyleMemory::key,
                      QJsonDocument(DataLayer::UserDefaultsTextStyleMemory::record(style)).toJson(QJsonDocument::Compact));
    // Deleting the lock file leaves only the settings themselves in the corpus folder.
    QFile::remove(path + QStringLiteral(".lock"));
    put(QStringLiteral("settings"), QStringLiteral("style-record.json"),
        QJsonDocument(DataLayer::UserDefaultsTextStyleMemory::record(style)).toJson(QJsonDocument::Compact));
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Saves as PNG into memory, with no file in between.
    image.save(&buffer, "PNG");
    return bytes;
}

// Striped pictures larger than the targets' bound, so that the PNG reader that shrinks while reading is reached;
// stripes keep them small.
QImage stripes(QSize size, QImage::Format format)
{
    // Always drawn in ARGB32 and converted at the end. Red flips every 16 columns and green every
    // 8 rows. Alpha steps down by 60 every 32 columns through 255, 195, 135 and 75: at x = 40, red
    // is 0 and alpha is 195.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba((x / 16) % 2 * 255, (y / 8) % 2 * 200, 90, 255 - (x / 32) % 4 * 60));
    if (format != QImage::Format_Indexed8)
        return image.convertToFormat(format);
    // Indexed8 takes a threshold dither so the palette picture keeps flat stripes.
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

void pictures()
{
    // Both picture targets get the same seeds. Against ds_image's bound of 300, the 400 × 200 and
    // 700 × 20 pictures exceed it in width only, and 320 × 330 in both sides.
    for (const QString& target : {QStringLiteral("picture"), QStringLiteral("ds_image")}) {
        put(target, QStringLiteral("turned.jpg"), MediaFixtures::jpeg(40, 30, 6));
        put(target, QStringLiteral("three-frames.gif"), MediaFixtures::gif(3));
        put(target, QStringLiteral("small.png"), MediaFixtures::png(20, 10));
        put(target, QStringLiteral("shrinking-rgba.png"), pngOf(stripes({400, 200}, QImage::Format_ARGB32)));
        put(target, QStringLiteral("shrinking-palette.png"), pngOf(stripes({320, 330}, QImage::Format_Indexed8)));
        put(target, QStringLiteral("shrinking-gray16.png"), pngOf(stripes({700, 20}, QImage::Format_Grayscale16)));
    }
}

void media()
{
    const QString video = corpus.filePath(QStringLiteral("media/turned.mp4"));
    const QString sound = corpus.filePath(QStringLiteral("media/sound-only.m4a"));
    corpus.mkpath(QStringLiteral("media"));
    // Either writer failing ends the program with status 1.
    if (!MediaFixtures::writeVideo(video, 32, 16, 90) || !MediaFixtures::writeSoundOnly(sound)) {
        std::fprintf(stderr, "cannot write the media seeds\n");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: FuzzSeeds <corpus folder>\n");
        return 2;
    }
    // The platform is chosen before the application exists, and the application must exist before
    // the image and media writers run.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The corpus folder is set before any writer, since put resolves every path against it.
    corpus = QDir(QString::fromLocal8Bit(argv[1]));
    keyedArchives();
    storedDocuments();
    settingsFiles();
    pictures();
    media();
    return 0;
}
