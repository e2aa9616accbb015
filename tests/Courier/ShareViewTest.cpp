/*
 * Drives the share sheet's QML view through each of its states with real mouse clicks. For each
 * state it checks which named items show, their text and the preview's accessible name, and saves
 * a light and a dark screenshot. Each ViewCase gives a provider factory, the expected state, the
 * items that must and must not show, an optional button to press, and flags for an app that
 * refuses the link or a store that cannot write. open() builds a Sheet, which holds a temporary
 * root, a fake context and application, and the controller, and shows its view at 390 by 700
 * pixels. Each test then ends the request with Cancel, a destination button or Done, and checks
 * the context's completions.
 */
#include "Courier/Fixtures/FakeHost.h"
#include "Courier/Fixtures/FakeItemProvider.h"
#include "Courier/Fixtures/Media.h"
#include "Courier/Share/ShareModel.h"
#include "Courier/Share/ShareViewController.h"
#include "DesignSystem/DesignSystemModule.h"
#include "DesignSystem/Quick/DisplaySettings.h"
#include "Support/Kit/EmojiPixels.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

using namespace Courier;
using namespace CourierTesting;
using State = ShareModel::State;

namespace {

// One item that must be visible, found by its QML objectName.
struct Shown {
    const char* objectName;
    // The text it shows; none when not checked.
    std::optional<QString> text = std::nullopt;
};

// Filled positionally in the case tables, so the field order decides what each value in a row
// means.
struct ViewCase {
    const char* name;
    // The share's one provider.
    std::function<std::shared_ptr<FakeItemProvider>(std::shared_ptr<QStringList>)> provider;
    // The state expected once the optional press has happened.
    State state;
    QList<Shown> shown;
    // Not shown: missing, or present but invisible.
    QStringList hidden;
    // Pressed once the sheet has read the share, before the checks.
    const char* press = nullptr;
    // Copied into FakeApplication::takes; false makes opening the app fail.
    bool appOpens = true;
    // Blocks the shared folder so storing the item fails.
    bool storeFails = false;
    // The accessible name expected on sharePreview; when set, the test also waits for the decoded
    // picture to show.
    std::optional<QString> previewLabel = std::nullopt;
};

// A 320 by 240 orange PNG with a 120 by 120 purple square at x 100–219, y 60–179. Its 4:3 shape is
// what the preview frame test measures.
std::shared_ptr<FakeItemProvider> pictureProvider(std::shared_ptr<QStringList> log)
{
    auto p = std::make_shared<FakeItemProvider>(QStringLiteral("p"), QStringList{QStringLiteral("image/png")}, log);
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(250, 170, 40));
    for (int y = 60; y < 180; ++y) {
        for (int x = 100; x < 220; ++x)
            image.setPixelColor(x, y, QColor(90, 40, 160));
    }
    QByteArray bytes;
    // The picture is encoded into memory through a QBuffer, so the provider returns real PNG
    // bytes.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    p->data[QStringLiteral("image/png")] = bytes;
    return p;
}

std::shared_ptr<FakeItemProvider> gifProvider(std::shared_ptr<QStringList> log)
{
    auto p = std::make_shared<FakeItemProvider>(QStringLiteral("p"), QStringList{QStringLiteral("image/gif")}, log);
    p->data[QStringLiteral("image/gif")] = gifBytes();
    return p;
}

std::shared_ptr<FakeItemProvider> movieProvider(std::shared_ptr<QStringList> log)
{
    auto p = std::make_shared<FakeItemProvider>(QStringLiteral("p"), QStringList{QStringLiteral("video/mp4")}, log);
    p->movieBytes = movieBytes();
    return p;
}

std::shared_ptr<FakeItemProvider> textProvider(std::shared_ptr<QStringList> log)
{
    return std::make_shared<FakeItemProvider>(QStringLiteral("p"), QStringList{QStringLiteral("text/plain")}, log);
}

// A GIF provider that holds its answer until answerPending, which keeps the sheet loading.
std::shared_ptr<FakeItemProvider> silentProvider(std::shared_ptr<QStringList> log)
{
    auto p = gifProvider(log);
    p->answering = FakeItemProvider::Answering::onRequest;
    return p;
}

class ShareViewTest : public ::testing::Test {
protected:
    // Owns everything for one sheet. root is declared first, so it is destroyed after the
    // controller that uses its folders.
    struct Sheet {
        TestKit::TemporaryFolder root;
        std::shared_ptr<FakeExtensionContext> context;
        std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
        std::shared_ptr<FakeItemProvider> provider;
        std::unique_ptr<ShareViewController> controller;

        QQuickView* view() const { return controller->view(); }
        ShareModel* model() const { return controller->model(); }
        QQuickItem* item(const char* objectName) const
        {
            // Searches the whole QML tree from the root object; returns null when no item has that
            // objectName.
            return view()->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(objectName));
        }
        // False for a missing or an invisible item, which is what ViewCase::hidden accepts.
        bool shows(const char* objectName) const
        {
            QQuickItem* found = item(objectName);
            return found && found->isVisible();
        }
    };

    std::unique_ptr<Sheet> open(const ViewCase& c)
    {
        auto sheet = std::make_unique<Sheet>();
        // A plain file named Caches under the group's Library folder stops the shared folder from
        // being created.
        if (c.storeFails) {
            // The shared folder cannot be made under a file.
            QDir().mkpath(sheet->root.filePath(QStringLiteral("group.lumeri.meme/Library")));
            QFile blocker(sheet->root.filePath(QStringLiteral("group.lumeri.meme/Library/Caches")));
            EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        // Every provider shares the fixture's log.
        sheet->provider = c.provider(log);
        sheet->context = std::make_shared<FakeExtensionContext>(QList<std::shared_ptr<InputItem>>{
            std::make_shared<ExtensionItem>(QList<std::shared_ptr<ItemProvider>>{sheet->provider})});
        // Decides whether the fake application accepts the link when a destination is chosen.
        sheet->application->takes = c.appOpens;
        sheet->controller = std::make_unique<ShareViewController>(sheet->context, sheet->application,
                                                                  Platform::Paths::inside(sheet->root.path()));
        // viewDidLoad creates the view and the model, so it must run before view() or model() is
        // used.
        sheet->controller->viewDidLoad();
        sheet->view()->resize(390, 700);
        sheet->view()->show();
        // Waits until the window is on screen, so clicks and grabs reach a rendered scene.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet->view()));
        return sheet;
    }

    // Clicks the centre of the item, mapped into scene coordinates. A null item fails the test,
    // and the ASSERT returns only from this helper.
    static void press(QQuickView* view, QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    static void screenshot(QQuickView* view, const char* name)
    {
        // COURIER_SCREENSHOTS is a build-time macro that names the output folder; it is created if
        // missing.
        const QString folder = QStringLiteral(COURIER_SCREENSHOTS);
        QDir().mkpath(folder);
        // Light and dark, as the engine's display settings say.
        DesignSystem::DisplaySettings* display = DesignSystem::settings(*view->engine());
        // The scheme in force before the screenshots is put back afterwards, so the next checks
        // see the same colours.
        const auto previous = display->colorScheme();
        for (const auto scheme : {DesignSystem::DisplaySettings::Light, DesignSystem::DisplaySettings::Dark}) {
            display->setColorScheme(scheme);
            // A short wait lets the scene repaint in the new scheme before the window is grabbed.
            QTest::qWait(30);
            const QString suffix =
                scheme == DesignSystem::DisplaySettings::Dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
            // Writes <name>-light.png and <name>-dark.png.
            EXPECT_TRUE(view->grabWindow().save(folder + u'/' + QString::fromLatin1(name) + suffix));
        }
        display->setColorScheme(previous);
    }

    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
};

} // namespace

TEST_F(ShareViewTest, EachStateShowsItsControlsAndCancelFinishes)
{
    // The expected button texts, emoji included, compared exactly.
    const QString makeMeme = QStringLiteral("😂 Make a meme");
    const QString sendInChat = QStringLiteral("💬 Send in a chat");
    // In the later rows the trailing values are press, appOpens and storeFails. So "open-the-app"
    // presses Make a meme with an app that refuses the link, and "storing-failed" presses Send in
    // a chat with the store blocked; that ends unsupported with the same title as text.
    const ViewCase cases[] = {
        {"loading", silentProvider, State::loading,
         {{"shareLoading"}, {"shareCancel", QStringLiteral("Cancel")}, {"shareTitle", QStringLiteral("Daduzed")}},
         {"share-make-meme", "share-send-chat", "messageViewTitle", "sharePreview"}},
        {"ready-picture", pictureProvider, State::ready,
         {{"sharePreview"}, {"share-make-meme", makeMeme}, {"share-send-chat", sendInChat}},
         {"shareLoading", "shareVideoPlaceholder", "messageViewTitle"},
         nullptr, true, false, QStringLiteral("The picture you shared")},
        {"ready-gif", gifProvider, State::ready,
         {{"sharePreview"}, {"share-make-meme", makeMeme}, {"share-send-chat", sendInChat}},
         {"shareLoading", "shareVideoPlaceholder"},
         nullptr, true, false, QStringLiteral("The GIF you shared")},
        {"ready-video", movieProvider, State::ready,
         {{"shareVideoPlaceholder"}, {"shareVideoText", QStringLiteral("Your video")}, {"shareVideoSymbol"},
          {"share-make-meme", makeMeme}},
         {"share-send-chat", "sharePreview", "shareLoading"}},
        {"unsupported", textProvider, State::unsupported,
         {{"messageViewSymbol"},
          {"messageViewTitle", QStringLiteral("Couldn't open that")},
          {"messageViewMessage", QStringLiteral("Share a picture, a GIF or a video to make a meme with it.")}},
         {"messageViewAction", "share-make-meme", "share-send-chat", "shareLoading"}},
        {"open-the-app", gifProvider, State::openTheApp,
         {{"messageViewTitle", QStringLiteral("It's waiting in Daduzed")},
          {"messageViewMessage", QStringLiteral("Open Daduzed to carry on.")},
          {"messageViewAction", QStringLiteral("Done")}},
         {"share-make-meme", "share-send-chat"},
         "share-make-meme", false},
        {"storing-failed", gifProvider, State::unsupported,
         {{"messageViewTitle", QStringLiteral("Couldn't open that")}},
         {"messageViewAction", "share-make-meme", "share-send-chat"},
         "share-send-chat", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = open(c);
        ShareModel* model = sheet->model();
        ASSERT_NE(model, nullptr);
        // The loading case is not waited on, because its silent provider never answers until the
        // end.
        if (c.state != State::loading) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return model->state() != State::loading; }));
        }
        if (c.press) {
            // Buttons appear only after the state change reaches the view, so the test waits for
            // the button to show before clicking it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->shows(c.press); }));
            press(sheet->view(), sheet->item(c.press));
        }
        EXPECT_EQ(model->state(), c.state);
        // First waits until every expected item shows at the same time, then checks them one by
        // one below so any failure names the item.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (const Shown& shown : c.shown) {
                if (!sheet->shows(shown.objectName))
                    return false;
            }
            return true;
        }));

        for (const Shown& shown : c.shown) {
            EXPECT_TRUE(sheet->shows(shown.objectName)) << shown.objectName;
            // Text is compared only where the case gives it, and only if the item exists.
            if (shown.text && sheet->item(shown.objectName)) {
                EXPECT_EQ(sheet->item(shown.objectName)->property("text").toString(), *shown.text)
                    << shown.objectName;
            }
        }
        for (const QString& hidden : c.hidden) {
            // shows takes a Latin-1 C string, so each hidden name is converted back.
            EXPECT_FALSE(sheet->shows(hidden.toLatin1().constData())) << hidden.toStdString();
        }
        if (c.previewLabel) {
            // The preview must have an accessibility interface whose name describes the shared
            // picture.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(sheet->item("sharePreview"));
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->text(QAccessible::Name), *c.previewLabel);
            // The picture decodes away from the view; the screenshot waits for it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->shows("localImageView"); }));
        }
        screenshot(sheet->view(), c.name);

        // Nothing has completed the request before Cancel.
        ASSERT_TRUE(sheet->context->completions.isEmpty());
        // Cancel completes the request once, with no items returned, in every state, including
        // loading.
        press(sheet->view(), sheet->item("shareCancel"));
        EXPECT_EQ(sheet->context->completions, (QList<FakeExtensionContext::Completion>{{0, false}}));
        // A provider that answers after the sheet was cancelled changes nothing.
        sheet->provider->answerPending();
        // Processes any late answer before checking that it added no second completion.
        TestKit::drainEvents();
        EXPECT_EQ(sheet->context->completions, (QList<FakeExtensionContext::Completion>{{0, false}}));
    }
}

TEST_F(ShareViewTest, TheButtonsChooseTheDestinationAndDoneFinishes)
{
    const struct {
        const char* button;
        const char* destination;
    } cases[] = {{"share-make-meme", "meme"}, {"share-send-chat", "chat"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Only the first five fields are given, so appOpens defaults to true and the store works.
        auto sheet = open({"choice", gifProvider, State::ready, {}, {}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->shows(c.button); }));
        press(sheet->view(), sheet->item(c.button));
        ASSERT_EQ(sheet->application->opened.size(), 1);
        EXPECT_TRUE(sheet->application->opened.first().toString().endsWith(
            QStringLiteral("?to=") + QString::fromLatin1(c.destination)));
        // A link the app accepts also completes the request once.
        EXPECT_EQ(sheet->context->completions.size(), 1);
    }

    // The eighth field, false, makes the app refuse the link, so choosing leads to openTheApp and
    // its Done button.
    auto waiting = open({"done", gifProvider, State::ready, {}, {}, nullptr, false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting->shows("share-make-meme"); }));
    press(waiting->view(), waiting->item("share-make-meme"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting->shows("messageViewAction"); }));
    // While waiting in openTheApp, the request is still open.
    EXPECT_TRUE(waiting->context->completions.isEmpty());
    // Done, shown as messageViewAction, completes it.
    press(waiting->view(), waiting->item("messageViewAction"));
    EXPECT_EQ(waiting->context->completions.size(), 1);
}

TEST_F(ShareViewTest, ThePreviewHasThePicturesShapeWhileItLoadsAndAfter)
{
    auto sheet = open({"preview", pictureProvider, State::ready, {}, {}});
    // The frame shows once the sheet is ready, while the picture may still be decoding.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->shows("sharePreviewFrame"); }));
    // The 320 × 240 picture fits the preview area whole, and its rounded frame is the picture's own shape:
    // both the placeholder and the picture fill exactly that frame.
    QQuickItem* frame = sheet->item("sharePreviewFrame");
    // The frame keeps the picture's 320 / 240 ≈ 1.333 ratio, within 0.01.
    EXPECT_NEAR(frame->width() / frame->height(), 320.0 / 240.0, 0.01);
    // Before decoding ends, the placeholder already fills the frame exactly.
    EXPECT_EQ(sheet->item("localImagePlaceholder")->size(), frame->size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->shows("localImageView"); }));
    // After decoding, the picture fills the same frame.
    EXPECT_EQ(sheet->item("localImageView")->size(), frame->size());
}

TEST_F(ShareViewTest, TheButtonsEmojiComeInColour)
{
    auto sheet = open({"emoji", gifProvider, State::ready, {}, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->shows("share-send-chat"); }));
    for (const char* button : {"share-make-meme", "share-send-chat"}) {
        SCOPED_TRACE(button);
        QObject* label = nullptr;
        // Takes the last QQuickText found among the button's descendants as its label.
        for (QQuickItem* candidate : sheet->item(button)->findChildren<QQuickItem*>()) {
            if (candidate->inherits("QQuickText"))
                label = candidate;
        }
        ASSERT_NE(label, nullptr);
        // colourGlyphs is given the label and a grab function that waits briefly before each
        // capture; the test reads the result's changed and coloured counts.
        const auto glyphs = TestKit::colourGlyphs(*label, [&] {
            QTest::qWait(20);
            return sheet->view()->grabWindow();
        });
        // The speech bubble is white and grey: it must draw, in more than the one grey of a text colour.
        EXPECT_GT(glyphs.changed, 40) << "coloured " << glyphs.coloured;
        // Only the meme button's emoji is also required to have more than 20 coloured results.
        if (QByteArray(button) == "share-make-meme")
            EXPECT_GT(glyphs.coloured, 20);
    }
}
