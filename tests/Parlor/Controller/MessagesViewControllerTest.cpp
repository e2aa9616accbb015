/*
 * Tests MessagesViewController over FakeHost and the fake composer services. The controller builds
 * its composer lazily through a factory and hosts a QML root view in the host's pane. Its expand
 * and send actions talk to the host: asking for a presentation style, and inserting the rendered
 * file into the active conversation. When the host reports a change of presentation style, the
 * composer goes back to the grid only in the case the test below allows. Renders are held on a
 * gate so states while rendering, and choices made during a render, can be checked.
 */
#include "../Fakes/FakeComposerServices.h"
#include "DesignSystem/DesignSystemModule.h"
#include "Parlor/Controller/MessagesViewController.h"
#include "Parlor/Quick/ParlorViews.h"
#include "Platform/Http.h"
#include "DesignSystem/Images/ImagePipeline.h"
#include "Support/Async/Spawn.h"
#include "Support/Kit/RunSync.h"
#include "Support/Kit/TemporaryFolder.h"
#include "Support/Kit/TestClock.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace ParlorTesting;
using Parlor::PresentationStyle;

// Inserts by recording; completes on a thread of its own, with `failure` when set.
class FakeConversation final : public Parlor::Conversation {
public:
    // One recorded call: the file handed over and its optional alternate name.
    struct Insertion {
        QUrl file;
        std::optional<QString> alternateFilename;
    };
    QList<Insertion> insertions;
    std::optional<QString> failure;

    // The call is recorded before completing, so a failing insertion still shows up. The failure
    // text is copied into the worker so the thread never reads the member. Joining the worker
    // means the completion has run, off the calling thread, before this returns.
    void insertAttachment(QUrl file, std::optional<QString> alternateFilename, Completion completion) override
    {
        insertions.append({file, alternateFilename});
        const std::optional<QString> failing = failure;
        std::thread worker([completion, failing] {
            completion(failing ? std::make_exception_ptr(Support::Error(*failing)) : std::exception_ptr());
        });
        worker.join();
    }
};

// Owns a QML engine set up with the design system and Parlor views, so the controller can build
// its root view, and a 390×320 pane that stands as the host's view.
class FakeHost final : public Parlor::MessagesAppHost {
public:
    FakeHost()
    {
        DesignSystem::install(qml, {nullptr, std::make_shared<DesignSystem::ImagePipeline>(
                                                    std::make_shared<Platform::NetworkHttp>(), std::nullopt)});
        Parlor::installViews(qml, {std::make_shared<TestKit::TestClock>()});
        pane.setSize(QSizeF(390, 320));
    }

    std::shared_ptr<FakeConversation> conversation = std::make_shared<FakeConversation>();
    bool hasConversation = true;
    PresentationStyle style = PresentationStyle::compact;
    QList<PresentationStyle> requests;
    QQmlEngine qml;
    QQuickItem pane;

    // Returns no conversation when hasConversation is false, for the case of sending with nowhere
    // to insert.
    std::shared_ptr<Parlor::Conversation> activeConversation() override
    {
        return hasConversation ? conversation : nullptr;
    }
    PresentationStyle presentationStyle() const override { return style; }
    // Requests are only recorded. The reported style changes only when a test sets style.
    void requestPresentationStyle(PresentationStyle requested) override { requests.append(requested); }
    QQmlEngine& engine() override { return qml; }
    QQuickItem* view() override { return &pane; }
};

class MessagesViewControllerTest : public testing::Test {
protected:
    // The factory counts its calls in built, so tests can see when the composer is made and that
    // it is made once. The output folder URL ends in "/".
    std::unique_ptr<Parlor::MessagesViewController> makeController()
    {
        return std::make_unique<Parlor::MessagesViewController>(host, [this] {
            ++built;
            return std::make_unique<Presentation::MessagesComposerViewModel>(
                templates, editor, renderer, QUrl::fromLocalFile(output.path() + "/"));
        });
    }

    // The caption screen's send: render, then hand the file to the send action.
    static Support::Task<void> renderAndSend(Presentation::MessagesComposerViewModel* composer,
                                             std::function<void(QUrl)> send)
    {
        const std::optional<QUrl> file = co_await composer->render();
        if (file)
            send(*file);
    }

    // Runs choose to completion, then puts the caption on the first layer. If no template was
    // chosen, the ASSERT ends this helper but not the calling test.
    void chooseAndCaption(Presentation::MessagesComposerViewModel& composer, qint64 id, const QString& caption)
    {
        TestKit::runSync(composer.choose(sampleTemplate(id)));
        ASSERT_TRUE(composer.chosen());
        composer.setCaption(0, caption);
    }

    // host is declared first, so it outlives the fakes and folders declared after it. Controllers
    // are made inside each test.
    FakeHost host;
    std::shared_ptr<FakeTemplates> templates = std::make_shared<FakeTemplates>();
    std::shared_ptr<FakeEditor> editor = std::make_shared<FakeEditor>();
    std::shared_ptr<FakeRenderer> renderer = std::make_shared<FakeRenderer>();
    TestKit::TemporaryFolder output;
    int built = 0;
};

TEST_F(MessagesViewControllerTest, BuildsTheComposerOnceOnItsFirstRead)
{
    auto controller = makeController();
    // Creating the controller does not build the composer. Only the first read of composer() does.
    EXPECT_FALSE(controller->hasComposer());
    EXPECT_EQ(built, 0);
    auto* first = &controller->composer();
    auto* second = &controller->composer();
    EXPECT_EQ(first, second);
    EXPECT_EQ(built, 1);
}

TEST_F(MessagesViewControllerTest, LoadingTheViewHostsTheRootViewInThePane)
{
    auto controller = makeController();
    // Loading the view builds the composer to serve as the root view's view model.
    controller->viewDidLoad();
    QQuickItem* root = controller->rootView();
    ASSERT_TRUE(root);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(root->parentItem(), &host.pane);
    EXPECT_EQ(root->size(), host.pane.size());
    EXPECT_EQ(root->property("viewModel").value<QObject*>(), &controller->composer());
    // The root view goes with the controller.
    const QPointer<QQuickItem> watched(root);
    // The root view is destroyed with the controller, and the QPointer turns null.
    controller.reset();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(MessagesViewControllerTest, TheViewsExpandActionAsksForTheExpandedStyle)
{
    auto controller = makeController();
    // The controller asks for the expanded style even when the host already reports it.
    controller->expandAction()();
    host.style = PresentationStyle::expanded;
    controller->expandAction()();
    EXPECT_EQ(host.requests, (QList<PresentationStyle>{PresentationStyle::expanded, PresentationStyle::expanded}));
}

TEST_F(MessagesViewControllerTest, SendingInsertsTheFileGoesBackAndAsksForCompact)
{
    const struct {
        const char* name;
        bool hasConversation;
        int insertions;
    } cases[] = {{"with a conversation", true, 1}, {"without a conversation", false, 0}};
    // Each case resets the host's records and makes a new controller, so counts do not carry over
    // between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.hasConversation = c.hasConversation;
        host.conversation->insertions.clear();
        host.requests.clear();
        auto controller = makeController();
        chooseAndCaption(controller->composer(), 1, QStringLiteral("HELLO"));

        const QUrl file = QUrl::fromLocalFile(output.filePath("meme.jpg"));
        // Standard output is captured to show that a successful send prints nothing.
        testing::internal::CaptureStdout();
        controller->sendAction()(file);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

        ASSERT_EQ(host.conversation->insertions.size(), c.insertions);
        if (c.insertions) {
            EXPECT_EQ(host.conversation->insertions[0].file, file);
            EXPECT_EQ(host.conversation->insertions[0].alternateFilename, std::nullopt);
        }
        // Whether or not a conversation existed, the composer is back on the grid with its
        // captions cleared, and compact is asked for exactly once.
        EXPECT_FALSE(controller->composer().chosen());
        EXPECT_TRUE(controller->composer().captions().isEmpty());
        EXPECT_EQ(host.requests, QList<PresentationStyle>{PresentationStyle::compact});
    }
}

TEST_F(MessagesViewControllerTest, AFailedInsertionPrintsOneLine)
{
    host.conversation->failure = QStringLiteral("The disk is full");
    auto controller = makeController();
    chooseAndCaption(controller->composer(), 1, QStringLiteral("HELLO"));
    testing::internal::CaptureStdout();
    controller->sendAction()(QUrl::fromLocalFile(output.filePath("meme.jpg")));
    const std::string printed = testing::internal::GetCapturedStdout();
    // A failed insertion prints one line: "insertAttachment: " followed by the error text.
    EXPECT_EQ(printed, "insertAttachment: The disk is full\n");
    // The screen went back all the same.
    EXPECT_FALSE(controller->composer().chosen());
    EXPECT_EQ(host.requests, QList<PresentationStyle>{PresentationStyle::compact});
}

TEST_F(MessagesViewControllerTest, CollapsingGoesBackOnlyFromAnIdleCaptionScreen)
{
    // Covers each screen the composer can be on, with each style the host might report.
    enum class Screen { grid, captions, rendering };
    const struct {
        const char* name;
        Screen screen;
        PresentationStyle style;
        bool backToGrid;
    } cases[] = {
        {"grid, compact", Screen::grid, PresentationStyle::compact, false},
        {"captions, compact", Screen::captions, PresentationStyle::compact, true},
        {"rendering, compact", Screen::rendering, PresentationStyle::compact, false},
        {"captions, expanded", Screen::captions, PresentationStyle::expanded, false},
        {"rendering, expanded", Screen::rendering, PresentationStyle::expanded, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new gate holds the render, so isRendering stays true while the style change is
        // handled.
        renderer->gate = std::make_shared<TestKit::Gate<>>();
        auto controller = makeController();
        auto& composer = controller->composer();
        if (c.screen != Screen::grid)
            chooseAndCaption(composer, 1, QStringLiteral("HELLO"));
        if (c.screen == Screen::rendering) {
            Support::spawn(composer.render());
            ASSERT_TRUE(composer.isRendering());
        }
        // Only the caption screen, when idle and going to compact, goes back to the grid. A render
        // in progress, or the expanded style, keeps the choice.
        controller->didTransitionToPresentationStyle(c.style);
        EXPECT_EQ(!composer.chosen(), c.screen == Screen::grid || c.backToGrid);
        if (c.screen != Screen::grid && !c.backToGrid)
            EXPECT_EQ(composer.captions(), QStringList({"HELLO", ""}));
        // Letting the render finish asks for no style change. It was spawned directly, not through
        // the send action.
        renderer->gate->open();
        TestKit::drainEvents();
        EXPECT_TRUE(host.requests.isEmpty());
    }
}

TEST_F(MessagesViewControllerTest, ActionsDoNothingOnceTheControllerIsGone)
{
    auto controller = makeController();
    // The actions are copied out before the controller goes. Calling them afterwards neither asks
    // for a style nor inserts anything.
    const auto expand = controller->expandAction();
    const auto send = controller->sendAction();
    controller.reset();
    expand();
    send(QUrl::fromLocalFile(output.filePath("meme.jpg")));
    EXPECT_TRUE(host.requests.isEmpty());
    EXPECT_TRUE(host.conversation->insertions.isEmpty());
}

TEST_F(MessagesViewControllerTest, AFinishedRenderLeavesANewerChoiceAlone)
{
    renderer->gate = std::make_shared<TestKit::Gate<>>();
    auto controller = makeController();
    auto& composer = controller->composer();
    chooseAndCaption(composer, 1, QStringLiteral("FIRST"));
    // The send action is the render's continuation, so the insertion happens only once the gate
    // opens.
    Support::spawn(renderAndSend(&composer, controller->sendAction()));
    ASSERT_TRUE(composer.isRendering());

    // The user goes back and starts on another template while the first meme renders.
    composer.back();
    chooseAndCaption(composer, 2, QStringLiteral("SECOND"));
    renderer->gate->open();
    TestKit::drainEvents();
    ASSERT_FALSE(composer.isRendering());

    // The first meme goes in; the second template and its caption stay, and the pane keeps its size.
    ASSERT_EQ(host.conversation->insertions.size(), 1);
    // Only the first choice was rendered. The second was never sent to the renderer.
    EXPECT_EQ(renderer->rendered.size(), 1);
    ASSERT_TRUE(composer.chosen());
    EXPECT_EQ(*composer.chosen(), sampleTemplate(2));
    EXPECT_EQ(composer.captions(), QStringList({"SECOND", ""}));
    // No compact request is made, because a newer choice is open on the caption screen.
    EXPECT_TRUE(host.requests.isEmpty());
}

TEST_F(MessagesViewControllerTest, AFinishedRenderStillGoesBackFromTheSameChoiceOrTheGrid)
{
    const struct {
        const char* name;
        bool userWentBack;
    } cases[] = {{"the same caption screen", false}, {"the grid after Back", true}};
    // Both when still on the first choice and when back on the grid, the finished render inserts
    // once, leaves the grid showing and asks for compact.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.requests.clear();
        host.conversation->insertions.clear();
        renderer->gate = std::make_shared<TestKit::Gate<>>();
        auto controller = makeController();
        auto& composer = controller->composer();
        chooseAndCaption(composer, 1, QStringLiteral("FIRST"));
        Support::spawn(renderAndSend(&composer, controller->sendAction()));
        if (c.userWentBack)
            composer.back();
        renderer->gate->open();
        TestKit::drainEvents();
        EXPECT_EQ(host.conversation->insertions.size(), 1);
        EXPECT_FALSE(composer.chosen());
        EXPECT_EQ(host.requests, QList<PresentationStyle>{PresentationStyle::compact});
    }
}

} // namespace
