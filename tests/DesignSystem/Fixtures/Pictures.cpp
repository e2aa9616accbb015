/*
 * Builds picture bytes for the tests. GIFs come from TestKit::gif with one whole-screen frame per
 * delay. Single-colour stills are encoded by QImageWriter into memory, optionally with a stated
 * orientation.
 */
#include "DesignSystem/Fixtures/Pictures.h"

#include "Support/Kit/GifFixture.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace DesignSystemFixtures {

QByteArray gif(QSize size, const QList<std::optional<int>>& delays)
{
    QList<TestKit::GifFixtureFrame> frames;
    for (qsizetype frame = 0; frame < delays.size(); ++frame)
        frames.append({QRect(QPoint(0, 0), size), int(frame % 256), delays.at(frame)});
    return TestKit::gif(size, frames);
}

QByteArray gif(QSize size, int frames, int centiseconds)
{
    // Repeats the same delay once per frame.
    return gif(size, QList<std::optional<int>>(frames, centiseconds));
}

QByteArray picture(QSize size, const char* format, QColor colour, QImageIOHandler::Transformations orientation)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // The orientation is written as stated metadata, and the pixels are not rotated.
    writer.setTransformation(orientation);
    writer.write(image);
    return out;
}

} // namespace DesignSystemFixtures
