/*
 * Drives the RemoteImage and LocalImage QML components and the AnimatedImageView item. Pictures
 * come either from the fixture's loopback server or as raw bytes. Each remote test scripts answers
 * on server, shows remoteImageQml and sets the url property. It then waits on the loader's phase
 * or on the load signal, reaching the loader through the root's loader property. The tests pin the
 * order of visible states: placeholder, failure look, picture. They also pin that each finished
 * load emits load once with the picture's size. Finally, stale work (a replaced URL, older bytes,
 * an unfinished filter, a destroyed component) never replaces what is currently shown.
 */
#include "DesignSystem/Fixtures/Pictures.h"
#include "DesignSystem/Images/ImageDecoding.h"
#include "DesignSystem/Quick/AnimatedImageView.h"
#include "DesignSystem/Quick/ImageFilterObject.h"
#include "DesignSystem/Quick/LocalImageLoader.h"
#include "DesignSystem/Quick/QuickFixture.h"
#include "DesignSystem/Quick/RemoteImageLoader.h"
#include "Support/Kit/RunSync.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QSignalSpy>
#include <QTest>

using namespace DesignSystem;
using DesignSystemFixtures::gif;
using DesignSystemFixtures::picture;
using TestKit::ServedAnswer;

namespace {

// A maxPixelSize of 240 is larger than every picture served in these tests, so the sizes reported
// by load are the source sizes.
const QByteArray remoteImageQml = R"(
import QtQuick
import DesignSystem
RemoteImage {
    maxPixelSize: 240
    contentMode: AnimatedImageView.Fill
}
)";

// Fills only body and delay, leaving the other answer fields at their defaults. A nonzero delay
// keeps the request in flight long enough to observe the Loading phase.
ServedAnswer pictureAnswer(QByteArray body, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
{
    ServedAnswer answer;
    answer.body = std::move(body);
    answer.delay = delay;
    return answer;
}

// These helpers need a shown RemoteImage root, because root() is null before show and after
// destroyRoot.
class ImageViewsTest : public QuickFixture {
protected:
    RemoteImageLoader* loader() const { return root()->property("loader").value<RemoteImageLoader*>(); }
    AnimatedImageView* view(const char* name = "remoteImageView") const { return child<AnimatedImageView>(name); }
    int phase() const { return loader()->phase(); }
};

} // namespace

TEST_F(ImageViewsTest, RemoteImageShowsThePlaceholderThenThePictureAndReportsEachLoadOnce)
{
    server.script("GET", "/a.png", pictureAnswer(picture(QSize(40, 20), "PNG", Qt::red)));
    // The second picture answers late, so its loading state can be seen.
    server.script("GET", "/b.png", pictureAnswer(picture(QSize(30, 60), "PNG", Qt::blue), std::chrono::milliseconds(300)));
    QQuickItem* image = show(remoteImageQml);
    ASSERT_TRUE(image);
    QSignalSpy loadSpy(image, SIGNAL(load(QSizeF)));

    // The loader is in the Loading phase before any URL is set, so the placeholder is the starting
    // state.
    EXPECT_EQ(phase(), RemoteImageLoader::Loading);
    image->setProperty("url", server.url("/a.png"));
    ASSERT_TRUE(waitUntil([&] { return phase() == RemoteImageLoader::Loaded; }));
    EXPECT_TRUE(shown(view()));
    EXPECT_FALSE(shown(child("remoteImagePlaceholder")));
    ASSERT_EQ(loadSpy.count(), 1);
    // The first argument of the first emission is the picture's size: 40 by 20, as served.
    EXPECT_EQ(loadSpy.at(0).at(0).toSizeF(), QSizeF(40, 20));
    EXPECT_EQ(view()->image()->bitmap().pixelColor(1, 1), QColor(Qt::red));

    image->setProperty("url", server.url("/b.png"));
    // The phase returns to Loading as soon as url changes, without waiting for the 300 ms answer.
    // The previous picture is hidden rather than kept on screen.
    EXPECT_EQ(phase(), RemoteImageLoader::Loading);
    EXPECT_TRUE(shown(child("remoteImagePlaceholder")));
    EXPECT_FALSE(shown(view()));
    EXPECT_FALSE(shown(child("remoteImageFailure")));
    ASSERT_TRUE(waitUntil([&] { return phase() == RemoteImageLoader::Loaded; }));
    EXPECT_EQ(view()->image()->bitmap().pixelColor(1, 1), QColor(Qt::blue));
    ASSERT_EQ(loadSpy.count(), 2);
    EXPECT_EQ(loadSpy.at(1).at(0).toSizeF(), QSizeF(30, 60));
    // contentMode is set once in QML and is expected to stay Fill across the URL change.
    EXPECT_EQ(view()->contentMode(), AnimatedImageView::Fill);
}

TEST_F(ImageViewsTest, RemoteImageShowsTheFailureLookAndKeepsItUntilAPictureLoads)
{
    // The first field is the status, so this URL fails with 404.
    server.script("GET", "/gone.png", ServedAnswer{404, {}, "gone"});
    server.script("GET", "/a.png", pictureAnswer(picture(QSize(40, 20))));
    QQuickItem* image = show(remoteImageQml);
    QSignalSpy loadSpy(image, SIGNAL(load(QSizeF)));

    image->setProperty("url", server.url("/gone.png"));
    ASSERT_TRUE(waitUntil([&] { return phase() == RemoteImageLoader::Failed; }));
    // In the Failed phase the failure look is shown together with the placeholder, and no load is
    // emitted.
    EXPECT_TRUE(shown(child("remoteImagePlaceholder")));
    EXPECT_TRUE(shown(child("remoteImageFailure")));
    EXPECT_FALSE(shown(view()));
    EXPECT_EQ(loadSpy.count(), 0);
    screenshot(QStringLiteral("RemoteImage-failed"));

    image->setProperty("url", server.url("/a.png"));
    // A later good URL replaces the failure look. The load count reaches only 1 because the
    // failure emitted nothing.
    ASSERT_TRUE(waitUntil([&] { return phase() == RemoteImageLoader::Loaded; }));
    EXPECT_EQ(loadSpy.count(), 1);
    screenshot(QStringLiteral("RemoteImage-loaded"));
}

TEST_F(ImageViewsTest, ALateFailureOfAReplacedURLDoesNotCoverTheNewPicture)
{
    // /old.png fails only after 300 ms while /new.png answers at once, so the failure arrives
    // after the new picture is in place.
    server.script("GET", "/old.png", ServedAnswer{404, {}, {}, std::chrono::milliseconds(300)});
    server.script("GET", "/new.png", pictureAnswer(picture(QSize(40, 20))));
    QQuickItem* image = show(remoteImageQml);
    QSignalSpy loadSpy(image, SIGNAL(load(QSizeF)));
    image->setProperty("url", server.url("/old.png"));
    // Setting url twice in a row still sends both requests, as the wait for two server requests
    // below shows.
    image->setProperty("url", server.url("/new.png"));
    // Both loads end: the replaced one fails after the new one has loaded.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2 && pipeline->inFlightCount() == 0; }));
    // The late failure of the replaced URL must leave the phase at Loaded and emit no second load.
    EXPECT_EQ(phase(), RemoteImageLoader::Loaded);
    EXPECT_EQ(loadSpy.count(), 1);
    EXPECT_TRUE(shown(view()));
}

TEST_F(ImageViewsTest, ANewFilterKeepsTheOldPictureUntilTheFilteredOneIsReady)
{
    server.script("GET", "/a.png", pictureAnswer(picture(QSize(40, 20), "PNG", Qt::red)));
    QQuickItem* image = show(remoteImageQml);
    QSignalSpy loadSpy(image, SIGNAL(load(QSizeF)));
    image->setProperty("url", server.url("/a.png"));
    ASSERT_TRUE(waitUntil([&] { return loadSpy.count() == 1; }));
    // Kept for comparison: the view's image equals this until the filtered one arrives, and
    // differs afterwards.
    const ImageRef unfiltered = view()->image();

    // The filter runs off the main thread and holds until the test lets it finish.
    auto release = std::make_shared<QSemaphore>();
    // The lambda holds the semaphore through a shared_ptr, so it stays alive as long as the worker
    // thread uses it. acquire blocks the filter until release is called below.
    ImageFilterObject filter(ImageFilter{QStringLiteral("grey"), [release](const QImage& bitmap) {
                                             release->acquire();
                                             return bitmap.convertToFormat(QImage::Format_Grayscale8);
                                         }});
    image->setProperty("filter", QVariant::fromValue(&filter));
    // One pass of the event loop lets the filter change be handled while the filter is still
    // blocked. The view must therefore still show the unfiltered picture.
    QCoreApplication::processEvents();
    EXPECT_EQ(phase(), RemoteImageLoader::Loaded);
    EXPECT_TRUE(shown(view()));
    EXPECT_EQ(view()->image(), unfiltered);
    release->release();
    // Once released, the grey image arrives and load fires a second time for the same URL.
    ASSERT_TRUE(waitUntil([&] { return loadSpy.count() == 2; }));
    EXPECT_NE(view()->image(), unfiltered);
    EXPECT_EQ(view()->image()->bitmap().format(), QImage::Format_Grayscale8);
    // A single request shows that the new filter was applied to the picture already fetched,
    // without downloading again.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ImageViewsTest, ARemoteImageThatGoesAwayWhileLoadingReportsNothing)
{
    server.script("GET", "/slow.png", pictureAnswer(picture(QSize(10, 10)), std::chrono::milliseconds(200)));
    QQuickItem* image = show(remoteImageQml);
    int loads = 0;
    // Counts load emissions directly on the loader, since the root that would relay them is
    // deleted below.
    QObject::connect(loader(), &RemoteImageLoader::load, [&loads](QSizeF) { ++loads; });
    image->setProperty("url", server.url("/slow.png"));
    // The 200 ms delay keeps exactly one download in flight when the component is destroyed.
    ASSERT_EQ(pipeline->inFlightCount(), 1);
    destroyRoot();
    // The shared download still finishes and lands in the pipeline's cache.
    ASSERT_TRUE(waitUntil([&] { return pipeline->inFlightCount() == 0 && pipeline->memoryEntryCount() == 1; }));
    EXPECT_EQ(loads, 0);
}

TEST_F(ImageViewsTest, WithReduceMotionAnAnimationShowsItsStillFirstFrame)
{
    // A six-frame animation; the frame count is checked once reduce motion is switched off.
    server.script("GET", "/moving.gif", pictureAnswer(gif(QSize(20, 20), 6, 10)));
    settings.setReduceMotion(true);
    QQuickItem* image = show(remoteImageQml);
    image->setProperty("url", server.url("/moving.gif"));
    ASSERT_TRUE(waitUntil([&] { return phase() == RemoteImageLoader::Loaded; }));
    EXPECT_TRUE(view()->image()->frames().isEmpty());
    // With reduce motion on, the view holds the loaded image's still, which has no frames.
    EXPECT_EQ(view()->image(), loader()->loaded()->still());

    settings.setReduceMotion(false);
    // Turning reduce motion off switches the view to the animated image with no reload and no
    // wait.
    EXPECT_EQ(view()->image()->frames().size(), 6);
}

TEST_F(ImageViewsTest, AnimatedImageViewKeepsItsAnimationWhenGivenTheSameImage)
{
    show(R"(
import QtQuick
import DesignSystem
AnimatedImageView { objectName: "view" }
)");
    auto* view = qobject_cast<AnimatedImageView*>(root());
    ASSERT_TRUE(view);
    const ImageRef animation = decodeImage(gif(QSize(20, 10), 4, 2), 100);
    QSignalSpy changed(view, &AnimatedImageView::imageChanged);
    view->setImage(animation);
    view->setImage(animation);
    view->setImageVariant(QVariant::fromValue(animation));
    // The same ImageRef is given twice directly and once through the QVariant setter, yet
    // imageChanged fires once. Repeats therefore do not restart the animation.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(view->implicitWidth(), 20);
    EXPECT_EQ(view->implicitHeight(), 10);
    // currentFrame passing 0 shows the animation is running.
    ASSERT_TRUE(waitUntil([&] { return view->currentFrame() > 0; }));

    // For a 20x10 picture in a 100x100 rect, Fit scales by min(100/20, 100/10) = 5, giving 100x50
    // centred at y 25. Fill scales by max(5, 10) = 10, giving 200x100 centred at x -50.
    EXPECT_EQ(AnimatedImageView::placement(QSizeF(20, 10), QRectF(0, 0, 100, 100), AnimatedImageView::Fit),
              QRectF(0, 25, 100, 50));
    EXPECT_EQ(AnimatedImageView::placement(QSizeF(20, 10), QRectF(0, 0, 100, 100), AnimatedImageView::Fill),
              QRectF(-50, 0, 200, 100));
}

TEST_F(ImageViewsTest, LocalImageStaysOnTheSurfaceForBytesThatAreNoPicture)
{
    QQuickItem* image = show(R"(
import QtQuick
import DesignSystem
LocalImage { maxPixelSize: 100 }
)");
    auto* loader = root()->property("loader").value<LocalImageLoader*>();
    QSignalSpy decoded(loader, &LocalImageLoader::decoded);

    // Bytes that are not a picture still emit decoded once, but with no image, so the placeholder
    // stays up.
    image->setProperty("imageData", QByteArray("not a picture"));
    ASSERT_TRUE(waitUntil([&] { return decoded.count() == 1; }));
    EXPECT_FALSE(loader->hasImage());
    EXPECT_TRUE(shown(child("localImagePlaceholder")));
    EXPECT_FALSE(shown(child("localImageView")));

    image->setProperty("imageData", picture(QSize(300, 100), "PNG", QColor(30, 140, 90)));
    ASSERT_TRUE(waitUntil([&] { return loader->hasImage(); }));
    // Cleared so the count below covers only the next two decodes.
    decoded.clear();
    EXPECT_TRUE(shown(child("localImageView")));
    // maxPixelSize 100 bounds the longer side: 300x100 scales by 1/3 to 100x33.3, which is stored
    // as 100x33.
    EXPECT_EQ(child<AnimatedImageView>("localImageView")->image()->bitmap().size(), QSize(100, 33));
    screenshot(QStringLiteral("LocalImage"));

    // A slow decode of older bytes that ends last does not replace the newer picture.
    image->setProperty("imageData", picture(QSize(4000, 4000), "PNG", Qt::red));
    // The 4000x4000 red decode starts first and takes longest, so the 60x30 blue decode finishes
    // and emits decoded before it.
    image->setProperty("imageData", picture(QSize(60, 30), "PNG", Qt::blue));
    ASSERT_TRUE(waitUntil([&] { return decoded.count() == 1; }));
    // Waiting for the thread pool and draining events lets the red decode finish and deliver
    // anything it would. A count still at 1 and a blue pixel then show that its result was
    // dropped.
    QThreadPool::globalInstance()->waitForDone();
    TestKit::drainEvents();
    EXPECT_EQ(decoded.count(), 1);
    EXPECT_EQ(child<AnimatedImageView>("localImageView")->image()->bitmap().pixelColor(1, 1), QColor(Qt::blue));
}
