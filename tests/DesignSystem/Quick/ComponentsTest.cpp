/*
 * Tests the QML components by loading snippets into the fixture's window and driving them with
 * simulated keys and mouse clicks. The fixture's child() finds items by objectName, shown() tells
 * whether an item is showing, and settings switches reduce motion and the colour scheme. waitUntil
 * polls until layout or animation catches up. A test that loads several snippets calls destroyRoot
 * before the next show so that lookups find only the new items.
 */
#include "DesignSystem/Playful/LoadingTile.h"
#include "DesignSystem/Quick/ConfettiCanvas.h"
#include "DesignSystem/Quick/LoadingTileCanvas.h"
#include "DesignSystem/Quick/QuickFixture.h"
#include "DesignSystem/Quick/SpringValue.h"

#include <QTest>
#include <algorithm>

using namespace DesignSystem;

namespace {
class ComponentsTest : public QuickFixture {
protected:
    // Sends one key click per character to the window, so the focused item receives the text.
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(&window(), *c);
    }
};
} // namespace

TEST_F(ComponentsTest, SearchFieldShowsItsClearButtonOnlyWithTextAndClearsIt)
{
    show(R"(
import QtQuick
import DesignSystem
Item {
    property string query: ""
    DSSearchField { objectName: "search"; width: 300; prompt: "Search"; text: parent.query }
}
)");
    QQuickItem* search = child("search");
    // These names belong to items inside DSSearchField, not to the snippet.
    QQuickItem* clear = child("searchFieldClear");
    QQuickItem* field = child("searchFieldText");
    ASSERT_TRUE(search && clear && field);
    EXPECT_FALSE(shown(clear));

    // Focus is needed so the key clicks reach the text input.
    field->forceActiveFocus();
    type("c");
    EXPECT_EQ(search->property("text").toString(), QStringLiteral("c"));
    EXPECT_TRUE(shown(clear));
    // Backspace removes the only character; with the text empty, the clear button hides again.
    QTest::keyClick(&window(), Qt::Key_Backspace);
    EXPECT_FALSE(shown(clear));

    type("cat");
    ASSERT_TRUE(shown(clear));
    screenshot(QStringLiteral("DSSearchField-typed"));
    click(clear);
    EXPECT_EQ(search->property("text").toString(), QString());
    EXPECT_FALSE(shown(clear));
    EXPECT_EQ(clear->property("Accessible.name"), QVariant());

    // Clearing keeps the caller's binding.
    root()->setProperty("query", QStringLiteral("dog"));
    EXPECT_EQ(search->property("text").toString(), QStringLiteral("dog"));
    EXPECT_TRUE(shown(clear));
}

TEST_F(ComponentsTest, BannerAndMessageViewShowTheirButtonOnlyWithBothTitleAndAction)
{
    struct Case {
        const char* bindings;
        bool button;
    };
    // The button appears only when both actionTitle and action are set.
    const Case cases[] = {
        {"actionTitle: \"Try again\"; action: () => tapped = true", true},
        {"actionTitle: \"Try again\"", false},
        {"action: () => tapped = true", false},
        {"", false},
    };
    struct Component {
        const char* type;
        const char* button;
    };
    for (const Component component : {Component{"DSBanner", "bannerAction"}, Component{"DSMessageView", "messageViewAction"}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << component.type << " " << c.bindings);
            // Removes the previous snippet so that child() finds the button of this one.
            destroyRoot();
            const QByteArray qml = QByteArray("import QtQuick\nimport DesignSystem\nItem {\n property bool tapped: false\n ") +
                                   component.type + " { width: 300; message: \"No connection\"; title: \"Couldn't load\"; " +
                                   c.bindings + " }\n}\n";
            // DSBanner has no title; give it one only where it exists.
            QByteArray source = qml;
            // The message view also gets a symbol, added next to its message.
            if (QByteArray(component.type) == "DSBanner")
                source.replace("title: \"Couldn't load\"; ", "");
            else
                source.replace("message: \"No connection\"; ", "symbol: \"wifi.exclamationmark\"; message: \"No connection\"; ");
            ASSERT_TRUE(show(source, QSize(320, 240)));
            QQuickItem* button = child(component.button);
            ASSERT_TRUE(button);
            EXPECT_EQ(shown(button), c.button);
            if (c.button) {
                // The action sets the root's tapped, so clicking proves it was called.
                click(button);
                EXPECT_TRUE(root()->property("tapped").toBool());
            }
        }
    }
}

TEST_F(ComponentsTest, MessageViewWithoutMessageShowsTheSymbolAndTitleTwelvePointsApart)
{
    show(R"(
import QtQuick
import DesignSystem
DSMessageView { symbol: "magnifyingglass"; title: "Nothing for that" }
)", QSize(320, 240));
    QQuickItem* symbol = child("messageViewSymbol");
    QQuickItem* title = child("messageViewTitle");
    ASSERT_TRUE(symbol && title);
    EXPECT_TRUE(shown(symbol));
    EXPECT_TRUE(shown(title));
    EXPECT_FALSE(shown(child("messageViewMessage")));
    EXPECT_FALSE(shown(child("messageViewAction")));
    // The title sits 12 points below the symbol, and the symbol's point size is 0.7 × 56.
    EXPECT_DOUBLE_EQ(title->y() - (symbol->y() + symbol->height()), 12);
    EXPECT_DOUBLE_EQ(symbol->property("pointSize").toDouble(), 0.7 * 56);
}

TEST_F(ComponentsTest, FunButtonShrinksWhilePressedAndSpringsBack)
{
    show(R"(
import QtQuick
import DesignSystem
Item { DSFunButton { objectName: "fun"; width: 280; text: "Make it" } }
)");
    QQuickItem* button = child("fun");
    auto* spring = button->findChild<SpringValue*>();
    ASSERT_TRUE(spring);
    EXPECT_EQ(button->height(), 58);
    EXPECT_EQ(spring->value(), 1);
    // 140 and 29 are half the button's width of 280 and height of 58.
    const QPoint centre = button->mapToScene(QPointF(140, 29)).toPoint();
    // Pressing aims the spring at 0.94 with a response of 0.18 and a damping fraction of 0.5, and
    // starts it.
    QTest::mousePress(&window(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(spring->target(), 0.94);
    EXPECT_EQ(spring->response(), 0.18);
    EXPECT_EQ(spring->dampingFraction(), 0.5);
    EXPECT_TRUE(spring->running());
    QTest::mouseRelease(&window(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(spring->target(), 1);
    // After release, the spring returns to 1, and once it stops the button's scale is back to 1.
    ASSERT_TRUE(waitUntil([&] { return !spring->running(); }));
    EXPECT_EQ(button->scale(), 1);
}

TEST_F(ComponentsTest, ConfettiDrawsNothingWithReduceMotionOrWithoutPieces)
{
    const QByteArray qml = R"(
import QtQuick
import DesignSystem
DSConfetti { pieces: ["🎉", "😂"]; duration: 2; count: 30 }
)";
    // With reduce motion on, the canvas has a negative elapsed time and draws nothing, and the
    // root is disabled.
    settings.setReduceMotion(true);
    show(qml);
    auto* canvas = root()->findChild<ConfettiCanvas*>();
    ASSERT_TRUE(canvas);
    EXPECT_LT(canvas->elapsed(), 0);
    EXPECT_EQ(canvas->drawnPieces(), 0);
    EXPECT_FALSE(root()->isEnabled());

    destroyRoot();
    settings.setReduceMotion(false);
    show(qml);
    canvas = root()->findChild<ConfettiCanvas*>();
    EXPECT_GE(canvas->elapsed(), 0);
    // 1.5 s is within the duration of 2, so some pieces are drawn. Emptying the pieces stops all
    // drawing.
    canvas->setElapsed(1.5);
    EXPECT_GT(canvas->drawnPieces(), 0);
    canvas->setPieces({});
    EXPECT_EQ(canvas->drawnPieces(), 0);
}

TEST_F(ComponentsTest, LoadingTileIsStillWithReduceMotionAndFaintInTheDark)
{
    // The tile reads the settings live: index −4 shows the emoji of 4, dark follows the colour
    // scheme, and animated follows reduce motion.
    settings.setReduceMotion(true);
    show(R"(
import QtQuick
import DesignSystem
DSLoadingTile { index: -4 }
)", QSize(108, 108));
    auto* canvas = root()->findChild<LoadingTileCanvas*>();
    ASSERT_TRUE(canvas);
    EXPECT_FALSE(canvas->animated());
    EXPECT_EQ(canvas->emoji(), LoadingTile::emoji(4));
    EXPECT_FALSE(canvas->dark());
    settings.setColorScheme(DisplaySettings::Dark);
    EXPECT_TRUE(canvas->dark());
    settings.setReduceMotion(false);
    EXPECT_TRUE(canvas->animated());
}

TEST_F(ComponentsTest, FlowLayoutWrapsItsChildren)
{
    show(R"(
import QtQuick
import DesignSystem
Item {
    DSFlowLayout {
        objectName: "flow"
        width: 100
        spacing: 8
        Rectangle { objectName: "a"; implicitWidth: 40; implicitHeight: 10 }
        Rectangle { objectName: "b"; implicitWidth: 40; implicitHeight: 20 }
        Rectangle { objectName: "c"; implicitWidth: 40; implicitHeight: 15 }
        Rectangle { objectName: "hidden"; visible: false; implicitWidth: 400; implicitHeight: 400 }
    }
}
)");
    QQuickItem* flow = child("flow");
    // Layout runs asynchronously, so the test waits until the height is computed.
    ASSERT_TRUE(waitUntil([&] { return flow->implicitHeight() > 0; }));
    // The height is 20 + 8 + 15. The implicit width is the unbounded single row 40+8+40+8+40 =
    // 136, and the hidden 400×400 child takes no part.
    EXPECT_EQ(flow->implicitHeight(), 43);
    EXPECT_EQ(flow->implicitWidth(), 136);
    EXPECT_EQ(child("a")->position(), QPointF(0, 5));
    EXPECT_EQ(child("b")->position(), QPointF(48, 0));
    EXPECT_EQ(child("c")->position(), QPointF(0, 28));
    EXPECT_EQ(child("c")->size(), QSizeF(40, 15));

    // Exactly fits: 40 + 8 + 40 + 8 + 4.
    child("c")->setImplicitWidth(4);
    ASSERT_TRUE(waitUntil([&] { return flow->implicitHeight() == 20; }));
}

TEST_F(ComponentsTest, FlowLayoutBreaksRowsAgainstItsWidthSpacingIncluded)
{
    // Children made by a Repeater (which is itself a child without size), 100 wide with spacing 8: a row takes
    // another child only while the child and the spacing before it still fit.
    const struct {
        const char* name;
        QList<int> widths;
        QList<QPointF> positions;
    } cases[] = {
        {"three of 40", {40, 40, 40}, {{0, 0}, {48, 0}, {0, 18}}},
        {"exactly the width", {40, 52}, {{0, 0}, {48, 0}}},
        {"one point over", {40, 53}, {{0, 0}, {0, 18}}},
        {"too wide alone", {150, 20}, {{0, 0}, {0, 18}}},
        {"tags", {30, 30, 24, 10}, {{0, 0}, {38, 0}, {76, 0}, {0, 18}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList widths;
        for (int width : c.widths)
            widths.append(QString::number(width));
        show(QStringLiteral(R"(
import QtQuick
import DesignSystem
Item {
    DSFlowLayout {
        objectName: "flow"; width: 100; spacing: 8
        Repeater { model: [%1]; Rectangle { objectName: "tag" + index; implicitWidth: modelData; implicitHeight: 10 } }
    }
})")
                 .arg(widths.join(u','))
                 .toUtf8());
        QQuickItem* flow = child("flow");
        ASSERT_TRUE(flow);
        ASSERT_TRUE(waitUntil([&] { return flow->implicitHeight() > 0; }));
        for (int index = 0; index < c.positions.size(); ++index) {
            // The Repeater is also among the children, so tags are found by objectName rather than
            // by position.
            const QList<QQuickItem*> laid = flow->childItems();
            const auto found = std::find_if(laid.cbegin(), laid.cend(), [&](QQuickItem* item) {
                return item->objectName() == QStringLiteral("tag%1").arg(index);
            });
            ASSERT_NE(found, laid.cend()) << index;
            QQuickItem* tag = *found;
            EXPECT_EQ(tag->position(), c.positions[index]) << index;
            // Nothing passes the right edge but a child wider than the layout on a row of its own.
            if (tag->width() <= flow->width())
                EXPECT_LE(tag->x() + tag->width(), flow->width()) << index;
        }
        // The layout's height is the last row's y plus the child height of 10.
        EXPECT_EQ(flow->implicitHeight(), c.positions.constLast().y() + 10);
        destroyRoot();
    }
}

TEST_F(ComponentsTest, ScrollFadesShowOnlyWhileContentRunsUnderTheBars)
{
    show(R"(
import QtQuick
import DesignSystem
Item {
    DSFadingBottomBar {
        objectName: "bottomBar"
        width: 200; height: 300
        flickable: bottomList
        Flickable { id: bottomList; objectName: "bottomList"; anchors.fill: parent; contentHeight: 1000
            Rectangle { width: 200; height: 1000; color: "steelblue" } }
        bar: Rectangle { width: 200; height: 40; color: "transparent" }
    }
    DSFadingTopBar {
        objectName: "topBar"
        x: 200; width: 200; height: 300
        flickable: topList
        topMarker: first
        bar: Rectangle { width: 200; height: 40; color: "transparent" }
        Flickable { id: topList; objectName: "topList"; anchors.fill: parent; contentHeight: 1000
            Column { Rectangle { id: first; width: 200; height: 50; color: "tomato" }
                     Rectangle { width: 200; height: 950; color: "gold" } } }
    }
}
)", QSize(400, 300));
    QQuickItem* bottomBar = child("bottomBar");
    QQuickItem* bottomList = child("bottomList");
    // With contentY at 0 and 1000 of content in a 300-high list, the content runs far under the
    // bottom bar.
    EXPECT_TRUE(bottomBar->property("fadeVisible").toBool());
    // Scrolled to the end: the content ends exactly at the bottom.
    bottomList->setProperty("contentY", 1000 - bottomList->height());
    EXPECT_FALSE(bottomBar->property("fadeVisible").toBool());
    bottomList->setProperty("contentY", 1000 - bottomList->height() - 1);
    EXPECT_FALSE(bottomBar->property("fadeVisible").toBool());
    bottomList->setProperty("contentY", 1000 - bottomList->height() - 2);
    EXPECT_TRUE(bottomBar->property("fadeVisible").toBool());

    QQuickItem* topBar = child("topBar");
    QQuickItem* topList = child("topList");
    EXPECT_FALSE(topBar->property("contentIsUnder").toBool());
    // Scrolling moves the first element's top to −1, which is not enough; at −2 the content counts
    // as under the top bar.
    topList->setProperty("contentY", 1);
    EXPECT_FALSE(topBar->property("contentIsUnder").toBool());
    topList->setProperty("contentY", 2);
    EXPECT_TRUE(topBar->property("contentIsUnder").toBool());
    topList->setProperty("contentY", 0);
    EXPECT_FALSE(topBar->property("contentIsUnder").toBool());
}
