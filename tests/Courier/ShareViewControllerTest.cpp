/*
 * Checks ShareViewController, which builds the QML view and a ShareModel from the extension
 * context's input items, the application object and the platform paths. settle() runs viewDidLoad
 * and waits for the model to leave loading. FakeExtensionContext records each completion request,
 * and FakeApplication records each opened URL and answers with its takes flag. The tests cover a
 * usable share handed over to the app, shares that cannot be used, and opening the app with or
 * without an application.
 */
#include "Courier/Fixtures/FakeHost.h"
#include "Courier/Fixtures/FakeItemProvider.h"
#include "Courier/Fixtures/Media.h"
#include "Courier/Share/ShareModel.h"
#include "Courier/Share/ShareViewController.h"
#include "Support/Kit/TemporaryFolder.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

using namespace Courier;
using namespace CourierTesting;
using State = ShareModel::State;

namespace {

class ShareViewControllerTest : public ::testing::Test {
protected:
    std::shared_ptr<ExtensionItem> gifItem()
    {
        // Each provider gets its own log, which these tests never read.
        auto provider = std::make_shared<FakeItemProvider>(QStringLiteral("p"), QStringList{QStringLiteral("image/gif")},
                                                           std::make_shared<QStringList>());
        provider->data[QStringLiteral("image/gif")] = gifBytes();
        return std::make_shared<ExtensionItem>(QList<std::shared_ptr<ItemProvider>>{provider});
    }

    // Loads the sheet and waits until it has read the share.
    State settle(ShareViewController& controller)
    {
        controller.viewDidLoad();
        EXPECT_NE(controller.view()->rootObject(), nullptr);
        ShareModel* model = controller.model();
        EXPECT_NE(model, nullptr);
        if (!model)
            return State::loading;
        // qWaitFor keeps the event loop running until the model leaves loading or the wait times
        // out; after a timeout the returned state is still loading.
        EXPECT_TRUE(QTest::qWaitFor([model] { return model->state() != State::loading; }));
        return model->state();
    }

    TestKit::TemporaryFolder root;
    // Paths::inside places every folder, the group's shared folder among them, under the temporary
    // root.
    Platform::Paths paths = Platform::Paths::inside(root.path());
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
};

} // namespace

TEST_F(ShareViewControllerTest, TheShareOfExtensionItemsIsReadAndHandedOver)
{
    auto context = std::make_shared<FakeExtensionContext>(QList<std::shared_ptr<InputItem>>{gifItem()});
    // The controller keeps the context and the application, whose records the test checks after
    // choosing.
    ShareViewController controller(context, application, paths);
    ASSERT_EQ(settle(controller), State::ready);

    controller.model()->go(Domain::SharedDestination::chat);
    ASSERT_EQ(application->opened.size(), 1);
    EXPECT_TRUE(application->opened.first().toString().startsWith(QStringLiteral("daduzed://share/")));
    // The request ends with nothing returned to the sharing program.
    EXPECT_EQ(context->completions, (QList<FakeExtensionContext::Completion>{{0, false}}));
}

// Each case breaks one thing: an input item that is not an extension item, a null context, or a
// group folder that cannot be created.
TEST_F(ShareViewControllerTest, UnusableSharesEndUnsupported)
{
    const struct {
        const char* name;
        bool withContext;
        bool foreignItem;
        bool container;
    } cases[] = {
        {"an input item of another kind", true, true, true},
        {"no extension context", false, false, true},
        {"no shared container", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own root, so a blocker file from one case cannot affect the next.
        TestKit::TemporaryFolder folder;
        Platform::Paths where = Platform::Paths::inside(folder.path());
        // The group folder is moved under "blocker", which is a plain file, so the shared
        // container cannot be created; the other four folders stay usable.
        if (!c.container) {
            // The group's folder cannot be made under a file.
            QFile blocker(folder.filePath(QStringLiteral("blocker")));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            where = Platform::Paths(Platform::Paths::Folders{folder.filePath(QStringLiteral("support")),
                                                             folder.filePath(QStringLiteral("caches")),
                                                             folder.filePath(QStringLiteral("tmp")),
                                                             folder.filePath(QStringLiteral("documents")),
                                                             folder.filePath(QStringLiteral("blocker/group"))});
        }
        QList<std::shared_ptr<InputItem>> items{gifItem()};
        // A foreign item next to a valid GIF item still makes the whole share unusable and leaves
        // no attachment.
        if (c.foreignItem)
            items.append(std::make_shared<ForeignInputItem>());
        // With no context the controller has no input items and nothing to complete.
        auto context = c.withContext ? std::make_shared<FakeExtensionContext>(items) : nullptr;
        ShareViewController controller(context, application, where);
        EXPECT_EQ(settle(controller), State::unsupported);
        // An attachment is read only when there is a context and every item is an extension item;
        // a missing container does not stop the reading.
        EXPECT_EQ(controller.model()->hasAttachment(), !c.foreignItem && c.withContext);

        // Finishing without a context does nothing.
        controller.model()->finish();
        // With a context, finishing completes the request exactly once.
        if (context) {
            EXPECT_EQ(context->completions.size(), 1);
        }
    }
}

// openApp needs an application, and returns what the application answers; the declined second call
// is still recorded, so both links appear.
TEST_F(ShareViewControllerTest, OpeningTheAppNeedsAnApplicationThatTakesTheRequest)
{
    const QUrl link(QStringLiteral("daduzed://share/ID?to=meme"));
    auto context = std::make_shared<FakeExtensionContext>(QList<std::shared_ptr<InputItem>>{});

    ShareViewController withoutApplication(context, nullptr, paths);
    EXPECT_FALSE(withoutApplication.openApp(link));

    ShareViewController controller(context, application, paths);
    EXPECT_TRUE(controller.openApp(link));
    application->takes = false;
    EXPECT_FALSE(controller.openApp(link));
    EXPECT_EQ(application->opened, (QList<QUrl>{link, link}));
}
