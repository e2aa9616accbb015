/*
 * Drives the QML caption screen through `ViewFixture`. Each test sets the fake editor's line count
 * or capitals, shows the root view, opens the caption screen, and then types, clicks, drags or
 * scrolls with synthetic input. Results are read back from the fixture's composer, sent-actions
 * log and renderer log. Several tests save named screenshots of the states they reach.
 * `CaptionScreenLines` uses the same fixture but opens the screen itself to vary settings between
 * cases.
 */
#include "ViewFixture.h"

#include "Support/Kit/EmojiPixels.h"
#include "Support/Kit/RunSync.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QTest>
#include <QWheelEvent>

namespace {

using namespace std::chrono_literals;
using ParlorTesting::ViewFixture;

class CaptionScreen : public ViewFixture {
protected:
    // The line count must be set on the fake editor before the view is shown, so the chosen
    // template offers that many caption fields.
    void open(int lines, QSize size = QSize(390, 900))
    {
        editor->lines = lines;
        ASSERT_TRUE(showRoot(size));
        openCaptionScreen();
    }

    // Caption fields are found by object name with their zero-based line index.
    QQuickItem* field(int line) const { return item(QStringLiteral("messages-caption-%1").arg(line)); }
};

TEST_F(CaptionScreen, ReturnMovesFromLineToLineThenSends)
{
    open(3);
    // The first line's field takes the focus on arrival.
    ASSERT_TRUE(waitUntil([this] { return field(0)->hasActiveFocus(); }));
    typeText("ONE");
    pressReturn();
    EXPECT_TRUE(field(1)->hasActiveFocus());
    // Return moves the composer's selected line along with the focus.
    EXPECT_EQ(composer->selectedLine(), 1);
    typeText("TWO");
    pressReturn();
    EXPECT_TRUE(field(2)->hasActiveFocus());
    // Return on any line but the last only moves on; nothing is sent before the last line.
    EXPECT_TRUE(actions.sent.isEmpty());
    screenshot("captions-three-lines");
    pressReturn();
    // Sending goes through a render first, so the test waits for it to arrive.
    ASSERT_TRUE(waitUntil([this] { return !actions.sent.isEmpty(); }));
    EXPECT_EQ(actions.sent.size(), 1);
    EXPECT_TRUE(actions.sent.constFirst().toLocalFile().startsWith(output.path()));
    // The untouched third line is kept as an empty caption, not dropped.
    EXPECT_EQ(composer->captions(), (QStringList{"ONE", "TWO", ""}));
}

TEST_F(CaptionScreen, ReturnOnTheLastBlankLineSendsNothing)
{
    open(1);
    ASSERT_TRUE(waitUntil([this] { return field(0)->hasActiveFocus(); }));
    // The only line is the last: its return key sends.
    EXPECT_EQ(QQmlProperty::read(field(0), QStringLiteral("EnterKey.type"), qmlContext(field(0))).toInt(),
              int(Qt::EnterKeySend));
    // The single line is empty, so this return must neither render nor send.
    pressReturn();
    // Pending events are processed so that any render the return queued would show up before the
    // checks.
    TestKit::drainEvents();
    EXPECT_TRUE(renderer->rendered.isEmpty());
    EXPECT_TRUE(actions.sent.isEmpty());
}

TEST_F(CaptionScreen, ASwatchTapPassesItsExactColour)
{
    open(2);
    const auto& palette = Domain::RGBAColor::swatches();
    for (const int swatch : {2, 5}) {
        SCOPED_TRACE(swatch);
        click(item(QStringLiteral("messages-swatch-%1").arg(swatch)));
        ASSERT_EQ(composer->styles().size(), 2);
        EXPECT_EQ(composer->styles()[0].fill, palette[swatch]);
        EXPECT_EQ(composer->styles()[1].fill, Domain::TextStyle::classic().fill);
    }
    screenshot("captions-swatch");
}

TEST_F(CaptionScreen, AWheelOverTheColourStripScrollsTheStripNotTheScreen)
{
    open(2);
    QQuickItem* strip = item(QStringLiteral("messages-swatches"));
    QQuickItem* screen = item(QStringLiteral("messages-caption-screen"));
    ASSERT_TRUE(strip && screen);
    const double screenTop = screen->property("contentY").toDouble();
    const QPointF centre = strip->mapToScene(QPointF(strip->width() / 2, strip->height() / 2));
    // A downward notch of −120 is sent to the window at the strip's centre, so the scene delivers
    // it to whatever item lies under that point.
    QWheelEvent wheel(centre, window->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.get(), &wheel);
    settle();
    EXPECT_GT(strip->property("contentX").toDouble(), 0);
    // The screen's vertical offset is unchanged: the strip took the wheel event, and the screen
    // did not scroll.
    EXPECT_EQ(screen->property("contentY").toDouble(), screenTop);
}

TEST_F(CaptionScreen, EmojiOnTheButtonAndInTheFieldsComeInColour)
{
    open(2);
    QQuickItem* field = item(QStringLiteral("messages-caption-0"));
    composer->setCaption(0, QStringLiteral("\U0001F525 HOT"));
    settle();
    QList<QObject*> texts{field};
    // Text items inside the send button are found by class; together with the field, exactly two
    // must be found.
    for (QQuickItem* candidate : item(QStringLiteral("messages-send"))->findChildren<QQuickItem*>()) {
        if (candidate->inherits("QQuickText"))
            texts.append(candidate);
    }
    ASSERT_EQ(texts.size(), 2);
    // Both colour schemes are checked, since the text colour changes with the scheme while emoji
    // must stay coloured.
    for (const auto scheme : {DesignSystem::DisplaySettings::Light, DesignSystem::DisplaySettings::Dark}) {
        settings.setColorScheme(scheme);
        for (QObject* text : texts) {
            SCOPED_TRACE(text->property("text").toString().toStdString());
            // The grab callback settles the view before each capture, so every comparison sees a
            // finished frame.
            const auto glyphs = TestKit::colourGlyphs(*text, [this] {
                settle();
                return window->grabWindow();
            });
            EXPECT_GT(glyphs.coloured, 20) << "changed " << glyphs.changed;
        }
    }
}

TEST_F(CaptionScreen, TheColourDialogFitsTheWindowAndPicksAnOpaqueColour)
{
    // A short window of 640 points tests that the dialog still fits vertically.
    open(2, QSize(390, 640));
    // The picker ends the strip: scroll there first.
    QQuickItem* strip = item(QStringLiteral("messages-swatches"));
    // Sets the horizontal offset to `contentWidth − width`, which scrolls the strip to its end
    // where the picker button sits.
    strip->setProperty("contentX", strip->property("contentWidth").toDouble() - strip->width());
    settle();
    click(item(QStringLiteral("messages-color-picker")));
    QQuickItem* choose = nullptr;
    // Waits until the dialog's choose button is visible and fully faded in, so the positions
    // measured below are final.
    ASSERT_TRUE(waitUntil([&] {
        choose = item(QStringLiteral("messages-color-choose"));
        return choose && choose->isVisible() && choose->opacity() == 1;
    }));
    settle();
    for (const char* name : {"messages-color-preview", "messages-color-hue", "messages-color-saturation",
                             "messages-color-brightness", "messages-color-cancel", "messages-color-choose"}) {
        SCOPED_TRACE(name);
        QQuickItem* part = item(QString::fromLatin1(name));
        ASSERT_TRUE(part);
        // Each part's bounds in scene coordinates must lie within the window's height.
        const QRectF area = part->mapRectToScene(QRectF(0, 0, part->width(), part->height()));
        EXPECT_GE(area.top(), 0);
        EXPECT_LE(area.bottom(), window->height());
    }
    screenshot("captions-colour-dialog");

    // From white: full saturation at hue 0 is red, always opaque.
    QQuickItem* saturation = item(QStringLiteral("messages-color-saturation"));
    // Clicks one point inside the saturation bar's right end, close to full saturation.
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier,
                      saturation->mapToScene(QPointF(saturation->width() - 1, saturation->height() / 2)).toPoint());
    click(choose);
    settle();
    const Domain::RGBAColor fill = composer->styles()[0].fill;
    EXPECT_GT(fill.red, 0.9);
    EXPECT_LT(fill.green, 0.15);
    EXPECT_LT(fill.blue, 0.15);
    EXPECT_EQ(fill.alpha, 1);
}

TEST_F(CaptionScreen, ThePanelEditsTheSelectedLine)
{
    open(2);
    click(field(1));
    EXPECT_EQ(composer->selectedLine(), 1);
    click(item(QStringLiteral("messages-swatch-3")));
    EXPECT_EQ(composer->styles()[1].fill, Domain::RGBAColor::swatches()[3]);
    EXPECT_EQ(composer->styles()[0].fill, Domain::TextStyle::classic().fill);
}

TEST_F(CaptionScreen, TheSliderSpansTheCaptionSizes)
{
    open(2);
    QQuickItem* slider = item(QStringLiteral("messages-size"));
    ASSERT_TRUE(slider);
    // Presses one point inside each end and drags 40 points past it, so the slider clamps at its
    // minimum of 0.0125 and its maximum of 0.3.
    const QPointF left = slider->mapToScene(QPointF(1, slider->height() / 2));
    const QPointF right = slider->mapToScene(QPointF(slider->width() - 1, slider->height() / 2));
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, left.toPoint());
    QTest::mouseMove(window.get(), (left + QPointF(-40, 0)).toPoint());
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, (left + QPointF(-40, 0)).toPoint());
    EXPECT_DOUBLE_EQ(composer->styles()[0].size, 0.0125);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, right.toPoint());
    QTest::mouseMove(window.get(), (right + QPointF(40, 0)).toPoint());
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, (right + QPointF(40, 0)).toPoint());
    EXPECT_DOUBLE_EQ(composer->styles()[0].size, 0.3);
}

TEST_F(CaptionScreen, TappingALineInThePreviewFocusesItsField)
{
    open(2);
    QQuickItem* bottom = item(QStringLiteral("messages-preview-line-1"));
    ASSERT_TRUE(bottom);
    click(bottom);
    EXPECT_EQ(composer->selectedLine(), 1);
    EXPECT_TRUE(field(1)->hasActiveFocus());
    // The outline follows the selected line.
    QList<QQuickItem*> outlines;
    // Several items carry this object name; only visible ones count, and the single visible
    // outline must belong to the tapped line.
    for (QQuickItem* outline : items(QStringLiteral("messages-selection")))
        if (outline->isVisible())
            outlines.append(outline);
    ASSERT_EQ(outlines.size(), 1);
    EXPECT_EQ(outlines.constFirst()->parentItem(), bottom);
}

TEST_F(CaptionScreen, DraggingALineReportsItsNewCentre)
{
    // A screen that scrolls: the drag still moves the line, not the screen.
    open(2, QSize(390, 520));
    QQuickItem* screen = item(QStringLiteral("messages-caption-screen"));
    ASSERT_GT(screen->property("contentHeight").toDouble(), screen->height());
    QQuickItem* box = item(QStringLiteral("messages-preview-box"));
    QQuickItem* top = item(QStringLiteral("messages-preview-line-0"));
    ASSERT_TRUE(box && top);
    const double height = box->height();
    const double centerY = top->y() + top->height() / 2;
    const QPointF start = top->mapToScene(QPointF(top->width() / 2, top->height() / 2));
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, start.toPoint());
    // Six steps of 5 points move the pointer 30 points down in increments rather than in one jump;
    // the release lands at the same point.
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(window.get(), (start + QPointF(3, step * 5)).toPoint());
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, (start + QPointF(3, 30)).toPoint());
    ASSERT_TRUE(composer->positions()[0]);
    // The new centre is (centerY + 30) / height; the half-pixel tolerance absorbs rounding of the
    // points to whole pixels.
    EXPECT_NEAR(*composer->positions()[0], (centerY + 30) / height, 0.5 / height);
    EXPECT_FALSE(composer->positions()[1]);
    EXPECT_EQ(composer->selectedLine(), 0);
    // The screen's content offset stays at 0: the drag moved the line and not the screen.
    EXPECT_DOUBLE_EQ(screen->property("contentY").toDouble(), 0);
}

TEST_F(CaptionScreen, MoveActionsShiftALineByATenthOfThePicture)
{
    open(2);
    QQuickItem* box = item(QStringLiteral("messages-preview-box"));
    QQuickItem* top = item(QStringLiteral("messages-preview-line-0"));
    ASSERT_TRUE(box && top);
    const double centerY = top->y() + top->height() / 2;
    // `moveDown` shifts the centre by a tenth of the box height, passed on as a fraction of that
    // height.
    QMetaObject::invokeMethod(top, "moveDown");
    ASSERT_TRUE(composer->positions()[0]);
    EXPECT_DOUBLE_EQ(*composer->positions()[0], (centerY + 0.1 * box->height()) / box->height());
    // The moved line is now free; moving it up from the top edge is clamped by the composer.
    settle();
    for (int i = 0; i < 3; ++i) {
        // The item is looked up again on each step because the line is now free and the preview
        // rebuilds its items.
        QMetaObject::invokeMethod(item(QStringLiteral("messages-preview-line-0")), "moveUp");
        settle();
    }
    // Three moves up would pass the top edge, and the composer clamps the centre at 0.04.
    EXPECT_DOUBLE_EQ(*composer->positions()[0], 0.04);
}

TEST_F(CaptionScreen, BackReturnsToTheGrid)
{
    open(2);
    // Back clears the chosen template, and the grid appears again after the transition.
    click(item(QStringLiteral("messages-back")));
    EXPECT_FALSE(composer->chosen());
    EXPECT_TRUE(waitUntil([this] { return item(QStringLiteral("messages-grid")) != nullptr; }));
}

} // namespace

namespace {

class CaptionScreenLines : public ParlorTesting::ViewFixture {};

TEST_F(CaptionScreenLines, CapitalsFollowTheLinesStyle)
{
    const struct {
        bool allCaps;
        int hints;
    } cases[] = {{true, Qt::ImhUppercaseOnly}, {false, Qt::ImhNone}};
    // The root is shown only once. Each case goes back and reopens the caption screen so the new
    // `allCaps` setting takes effect.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allCaps);
        editor->allCaps = c.allCaps;
        if (!root)
            ASSERT_TRUE(showRoot(QSize(390, 900)));
        composer->back();
        settle();
        openCaptionScreen();
        QQuickItem* field = item(QStringLiteral("messages-caption-0"));
        EXPECT_EQ(field->property("inputMethodHints").toInt(), c.hints);

        // Typed in the middle of the line: capitals as typed (or not), the cursor stays after the new letter.
        field->forceActiveFocus();
        typeText(QStringLiteral("ab"));
        // Left puts the cursor between a and b, so c is inserted in the middle, and the cursor
        // must stay after it at position 2.
        QTest::keyClick(window.get(), Qt::Key_Left);
        typeText(QStringLiteral("c"));
        const QString expected = c.allCaps ? QStringLiteral("ACB") : QStringLiteral("acb");
        EXPECT_EQ(field->property("text").toString(), expected);
        EXPECT_EQ(composer->captions().value(0), expected);
        EXPECT_EQ(field->property("cursorPosition").toInt(), 2);
    }
}

TEST_F(CaptionScreenLines, ATemplateWithoutCaptionLinesCannotBeSent)
{
    // A template with zero caption lines gives the screen no field to type in.
    editor->lines = 0;
    ASSERT_TRUE(showRoot(QSize(390, 900)));
    // Advances the fixture's clock by 350 ms before choosing the first template from the
    // composer's state.
    advance(std::chrono::milliseconds(350));
    TestKit::runSync(composer->choose(composer->state().value()->constFirst()));
    settle();
    ASSERT_TRUE(item(QStringLiteral("messages-caption-screen")));
    // No caption field exists, and the hint, style panel and send button are hidden or disabled,
    // so nothing can be sent.
    EXPECT_EQ(item(QStringLiteral("messages-caption-0")), nullptr);
    EXPECT_FALSE(item(QStringLiteral("messages-hint"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("messages-style-panel"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("messages-send"))->isEnabled());
}

} // namespace
