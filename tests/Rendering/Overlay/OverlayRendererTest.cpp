/*
 * Tests OverlayRenderer by rendering small meme documents over a 400 × 300 picture and checking
 * the slices and layout of the result. The fixture's render helper builds a fresh renderer for
 * each call and gives it the temporary asset folder as the place to find local layer files. It
 * then blocks on the asynchronous render with runSync. A loopback server answers the GIF and
 * remote sticker requests, so tests can check both what was drawn and how many requests were made.
 * opaquePixels counts pixels with any alpha and tells drawn ink from transparency in most
 * assertions.
 */
#include "Rendering/Overlay/OverlayRenderer.h"

#include "Platform/Files.h"
#include "Rendering/Media/DocumentFixtures.h"
#include "Rendering/Media/MediaFixtures.h"
#include "Rendering/QtPrinters.h"
#include "Rendering/RenderingError.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Rendering;
using namespace DocumentFixtures;
using Domain::MemeLayer;
using Domain::MemeStyle;
using Domain::StickerSource;

namespace {

class OverlayRendererTest : public ::testing::Test {
protected:
    OverlayRenderer::Result render(const Domain::MemeDocument& document, bool watermark = false,
                                   QSizeF pictureSize = QSizeF(400, 300))
    {
        // The loader gets std::nullopt as its first argument and a new NetworkHttp as its client,
        // so any sticker URL it fetches goes to the loopback server.
        const OverlayRenderer renderer(LayerImageLoader(std::nullopt, std::make_shared<Platform::NetworkHttp>()));
        // runSync waits for the render's result and returns it, so a RenderingError or FileError
        // from the render comes out of this helper as an exception, as
        // FailuresToFetchOrReadEndTheRender expects.
        return TestKit::runSync(renderer.render(document, assets.path(), watermark, pictureSize));
    }

    // A GIF of 40 × 20 pixels served at /sticker.gif: red for 0.2 s, then blue for 0.3 s.
    QUrl servedGif()
    {
        TestKit::ServedAnswer answer;
        answer.headers = {{"Content-Type", "image/gif"}};
        // The delays 20 and 30 are GIF hundredths of a second, which the renderer reports back as
        // 0.2 and 0.3 seconds in GifStickerBetweenCaptionsSplitsTheStack.
        answer.body = MediaFixtures::gifBytes(QSize(40, 20), {Qt::red, Qt::blue}, {20, 30});
        // The answer is scripted only for this path, and server.requests() later shows whether the
        // renderer fetched it at all.
        server.script("GET", "/sticker.gif", answer);
        return server.url("/sticker.gif");
    }

    static int opaquePixels(const QImage& image, const QRect& area)
    {
        int count = 0;
        // QRect's bottom() and right() are inclusive, so the loops use <= to count every pixel of
        // the area, for example 40 × 40 = 1600 pixels for QRect(80, 130, 40, 40).
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        return count;
    }

    // Image layers are saved here by name, and render passes this folder's path so that names such
    // as "layer.png" are looked up in it.
    TestKit::TemporaryFolder assets;
    TestKit::LoopbackServer server;
};

} // namespace

TEST_F(OverlayRendererTest, EmptyDocumentGivesOneTransparentStillSlice)
{
    const OverlayRenderer::Result result = render(document(MemeStyle::freeform));
    // With no layers there is no band caption to measure, so the layout must be exactly the one
    // MemeLayout::make gives for a band height of 0.
    EXPECT_EQ(result.layout, MemeLayout::make(MemeStyle::freeform, QSizeF(400, 300), 0));
    EXPECT_EQ(result.timeline.canvasSize, QSizeF(400, 300));
    ASSERT_EQ(result.timeline.slices.size(), 1);
    const QImage* still = result.timeline.slices.first().still();
    ASSERT_TRUE(still);
    EXPECT_EQ(still->size(), QSize(400, 300));
    // A document with no layers still yields a full-size still slice, and every pixel of it has
    // zero alpha.
    EXPECT_EQ(opaquePixels(*still, still->rect()), 0);
}

TEST_F(OverlayRendererTest, GifStickerBetweenCaptionsSplitsTheStack)
{
    const QUrl gif = servedGif();
    const Domain::MemeDocument doc =
        document(MemeStyle::freeform, {caption(QStringLiteral("below"), MemeLayer::Placement::free(placed(0.5, 0.5, 0.8))),
                                       sticker(giphy(gif), MemeLayer::Placement::free(placed(0.5, 0.5, 0.5, 0.3))),
                                       caption(QStringLiteral("above"), MemeLayer::Placement::free(placed(0.5, 0.5, 0.8)))});
    const OverlayRenderer::Result result = render(doc);

    // Caption, GIF sticker and caption are expected to become three slices: the still layers below
    // the GIF, the GIF on its own, and the still layers above it.
    ASSERT_EQ(result.timeline.slices.size(), 3);
    EXPECT_TRUE(result.timeline.slices[0].still());
    EXPECT_TRUE(result.timeline.slices[2].still());
    const OverlayTimeline::MovingLayer* moving = result.timeline.slices[1].moving();
    ASSERT_TRUE(moving);
    EXPECT_EQ(moving->frames.size(), 2);
    // Two GIF frames with their delays turned from hundredths of a second into seconds: 20 → 0.2
    // and 30 → 0.3.
    EXPECT_EQ(moving->delays, (QList<double>{0.2, 0.3}));
    // 0.5 of a 400-pixel picture wide, as tall as the GIF's aspect asks, centred on the picture.
    EXPECT_EQ(moving->rect, QRectF(100, 100, 200, 100));
    // The fourth value given to placed comes back unchanged as the moving layer's rotation.
    EXPECT_DOUBLE_EQ(moving->rotation, 0.3);
    // The timeline lasts as long as the one moving layer's frames: 0.2 + 0.3 = 0.5 s.
    EXPECT_DOUBLE_EQ(result.timeline.duration(), 0.5);
    // The second caption lies above the sticker: its own slice has ink in the middle.
    EXPECT_GT(opaquePixels(*result.timeline.slices[2].still(), QRect(100, 120, 200, 60)), 0);
}

TEST_F(OverlayRendererTest, PicturesOnlyDrawWherePlacedFreely)
{
    const QUrl gif = servedGif();
    QImage square(30, 30, QImage::Format_ARGB32);
    square.fill(Qt::magenta);
    ASSERT_TRUE(square.save(assets.filePath(QStringLiteral("layer.png"))));
    const QList<MemeLayer> layers = {
        sticker(giphy(gif), MemeLayer::Placement::top()),
        image(QStringLiteral("layer.png"), MemeLayer::Placement::bottom()),
        image(QStringLiteral("layer.png"), MemeLayer::Placement::free(placed(0.25, 0.5, 0.1))),
    };
    // The top-placed GIF and the bottom-placed image add nothing, and no moving slice appears, so
    // a single still slice holds everything.
    const OverlayRenderer::Result result = render(document(MemeStyle::freeform, layers));
    ASSERT_EQ(result.timeline.slices.size(), 1);
    const QImage* still = result.timeline.slices.first().still();
    ASSERT_TRUE(still);
    // Only the free picture: 40 × 40 around (100, 150).
    EXPECT_EQ(still->pixelColor(100, 150).rgba(), QColor(Qt::magenta).rgba());
    // Width 0.1 × 400 = 40 and the square picture makes it 40 tall; centred on (0.25 × 400, 0.5 ×
    // 300) = (100, 150), it spans 80–119 by 130–169. Every opaque pixel must lie inside that box.
    EXPECT_EQ(opaquePixels(*still, still->rect()), opaquePixels(*still, QRect(80, 130, 40, 40)));
    // The GIF placed at the top is never fetched, so a picture that is not placed freely is passed
    // over before any download.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(OverlayRendererTest, StickersWithoutAPictureAreSkipped)
{
    TestKit::ServedAnswer errorPage;
    errorPage.status = 500;
    errorPage.body = "<html>oops</html>";
    server.script("GET", "/remote.png", errorPage);
    const QList<MemeLayer> layers = {
        sticker(StickerSource::bundled(QStringLiteral("cat")), MemeLayer::Placement::free(placed(0.5, 0.5, 0.3))),
        sticker(StickerSource::remote(server.url("/remote.png")), MemeLayer::Placement::free(placed(0.5, 0.5, 0.3))),
    };
    // Neither the bundled "cat" sticker nor the remote one, whose server answers 500 with an HTML
    // page, stops the render; both simply draw nothing.
    const OverlayRenderer::Result result = render(document(MemeStyle::freeform, layers));
    ASSERT_EQ(result.timeline.slices.size(), 1);
    EXPECT_EQ(opaquePixels(*result.timeline.slices.first().still(), QRect(0, 0, 400, 300)), 0);
    // The remote sticker was still requested exactly once before it was skipped.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(OverlayRendererTest, FailuresToFetchOrReadEndTheRender)
{
    TestKit::ServedAnswer errorPage;
    errorPage.status = 404;
    errorPage.body = "not found";
    server.script("GET", "/missing.gif", errorPage);
    const Domain::MemeDocument gifError = document(
        MemeStyle::freeform, {sticker(giphy(server.url("/missing.gif")), MemeLayer::Placement::free(placed(0.5, 0.5, 0.3)))});
    // A 404 for a GIF sticker must end the render with an error, unlike the 500 for a plain remote
    // sticker in the previous test.
    try {
        render(gifError);
        // Reached only if render returned normally instead of throwing.
        ADD_FAILURE() << "rendered";
    } catch (const RenderingError& error) {
        // The expected error names the GIF by its file name as a local-file URL, not by the server
        // URL it was fetched from.
        EXPECT_EQ(error, RenderingError::cannotRead(QUrl::fromLocalFile(QStringLiteral("sticker.gif"))));
    }

    // Neither image file exists in the asset folder in this test. Both names must make the render
    // throw Platform::FileError rather than skip the layer.
    for (const QString& name : {QStringLiteral("absent.png"), QStringLiteral("../layer.png")}) {
        SCOPED_TRACE(name.toStdString());
        const Domain::MemeDocument missing =
            document(MemeStyle::freeform, {image(name, MemeLayer::Placement::free(placed(0.5, 0.5, 0.3)))});
        EXPECT_THROW(render(missing), Platform::FileError);
    }
}

// Renders the same document with and without a watermark, so the only difference between the two
// results is the watermark.
TEST_F(OverlayRendererTest, WatermarkLiesOverEveryLayerInTheMiddleOfThePicture)
{
    const QUrl gif = servedGif();
    const Domain::MemeDocument doc = document(
        MemeStyle::bottomOnly, {sticker(giphy(gif), MemeLayer::Placement::free(placed(0.2, 0.2, 0.2)))});
    const OverlayRenderer::Result plain = render(doc, false);
    const OverlayRenderer::Result stamped = render(doc, true);
    ASSERT_EQ(plain.timeline.slices.size(), 1);
    // The free GIF sticker gives the single moving slice; the watermark adds a second still slice
    // above it.
    ASSERT_EQ(stamped.timeline.slices.size(), 2);
    const QImage* stamp = stamped.timeline.slices[1].still();
    ASSERT_TRUE(stamp);
    const QRect picture = stamped.layout.pictureRect.toRect();
    // A 120 × 40 box centred on the picture must hold more than 100 inked pixels of the watermark
    // slice.
    EXPECT_GT(opaquePixels(*stamp, QRect(picture.center() - QPoint(60, 20), QSize(120, 40))), 100);
    // Nothing of it reaches the band below the picture.
    EXPECT_EQ(opaquePixels(*stamp, stamped.layout.bandRect->toRect().adjusted(0, 1, 0, -1)), 0);
}

TEST_F(OverlayRendererTest, BandCaptionSizesTheBand)
{
    // measured says whether bandTextHeight should report a height above zero for this style and
    // these layers.
    struct Case {
        const char* name;
        MemeStyle style;
        QList<MemeLayer> layers;
        bool measured;
    };
    // The cases expect a height only for a non-blank, band-styled caption that is the first band
    // layer of a style with a band. A blank caption, a style without a band, or a sticker first in
    // the band all give 0.
    const Case cases[] = {
        {"band caption", MemeStyle::topOnly, {caption(QStringLiteral("when the band speaks"), MemeLayer::Placement::band(), Domain::TextStyle::band())}, true},
        {"blank band caption", MemeStyle::topOnly, {caption(QStringLiteral("   "), MemeLayer::Placement::band(), Domain::TextStyle::band())}, false},
        {"no band style", MemeStyle::freeform, {caption(QStringLiteral("words"), MemeLayer::Placement::band())}, false},
        {"first band layer is a sticker", MemeStyle::bottomOnly,
         {sticker(StickerSource::bundled(QStringLiteral("cat")), MemeLayer::Placement::band()),
          caption(QStringLiteral("words"), MemeLayer::Placement::band())},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 400 is the picture width the text is measured against, the same width render uses by
        // default.
        const double height = OverlayRenderer::bandTextHeight(document(c.style, c.layers), 400);
        EXPECT_EQ(height > 0, c.measured);
        const OverlayRenderer::Result result = render(document(c.style, c.layers));
        // The render's layout must be the one built from the same measured height, so
        // bandTextHeight and render size the band the same way.
        EXPECT_EQ(result.layout, MemeLayout::make(c.style, QSizeF(400, 300), height));
        if (c.measured) {
            // The caption is drawn centred in the band.
            const QImage* still = result.timeline.slices.last().still();
            ASSERT_TRUE(still);
            EXPECT_GT(opaquePixels(*still, result.layout.bandRect->toRect()), 0);
            EXPECT_EQ(opaquePixels(*still, result.layout.pictureRect.toRect()), 0);
        }
    }
}
