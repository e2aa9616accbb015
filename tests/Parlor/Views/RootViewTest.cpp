/*
 * Checks the root view's alert and caption screen over a real composer. The alert's title shows
 * the composer's failure text unchanged, OK clears the failure and hides it, and only a new
 * failure brings it back. Choosing a template opens the caption screen at once. The editor's start
 * gate holds that screen in its preparing state until the test opens the gate.
 */
#include "ViewFixture.h"

#include "Support/Kit/RunSync.h"

namespace {

using namespace std::chrono_literals;
using ParlorTesting::ViewFixture;

class RootView : public ViewFixture {};

TEST_F(RootView, TheAlertShowsTheFailureVerbatimAndOKClearsIt)
{
    ASSERT_TRUE(showRoot());
    // Popups live in the window's overlay; the dialog's items are found once it opens.
    const QString text = QStringLiteral("<b>Couldn't</b> open %1 & that");
    composer->setFailure(text);
    ASSERT_TRUE(waitUntil([this] { return item(QStringLiteral("messages-alert-title")) != nullptr; }));
    QQuickItem* title = item(QStringLiteral("messages-alert-title"));
    EXPECT_EQ(title->property("text").toString(), text);
    EXPECT_TRUE(title->isVisible());
    screenshot("alert");

    click(item(QStringLiteral("messages-alert-ok")));
    EXPECT_TRUE(waitUntil([this] { return !composer->failure().has_value(); }));
    // The title item is kept and checked again below, so the test expects the dialog to reuse its
    // items rather than rebuild them.
    EXPECT_TRUE(waitUntil([title] { return !title->isVisible(); }));

    // Shown again only for a new failure.
    composer->setFailure(QStringLiteral("Couldn't make that meme. Try again."));
    EXPECT_TRUE(waitUntil([title] { return title->isVisible(); }));
    EXPECT_EQ(title->property("text").toString(), "Couldn't make that meme. Try again.");
}

TEST_F(RootView, ShowsTheCaptionScreenAsSoonAsATemplateIsChosen)
{
    // A closed gate keeps the editor's start pending, so the preparing state stays on screen long
    // enough to inspect.
    editor->startGate = std::make_shared<TestKit::Gate<>>();
    ASSERT_TRUE(showRoot());
    // The grid's first load must land before chooseAt(0) has a template to pick.
    advance(350ms);
    composer->chooseAt(0);
    ASSERT_TRUE(waitUntil([this] { return item(QStringLiteral("messages-caption-screen")) != nullptr; }));
    // Preparing: a spinner, no fields, no hint, the send button disabled.
    EXPECT_TRUE(item(QStringLiteral("messages-preparing"))->isVisible());
    EXPECT_EQ(item(QStringLiteral("messages-caption-0")), nullptr);
    EXPECT_FALSE(item(QStringLiteral("messages-hint"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("messages-send"))->isEnabled());
    // Opening the gate lets preparation finish, which brings in the caption fields and the hint.
    editor->startGate->open();
    EXPECT_TRUE(waitUntil([this] { return item(QStringLiteral("messages-caption-0")) != nullptr; }));
    EXPECT_TRUE(item(QStringLiteral("messages-hint"))->isVisible());
}

} // namespace
