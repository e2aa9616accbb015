/*
 * Renders each QML snippet in the samples table through QuickFixture and saves a light and a dark
 * screenshot of it as artifacts. Nothing is compared against a reference image. For each sample
 * the previous root is deleted, and the snippet gets the QtQuick and DesignSystem imports
 * prepended. It is then shown in a window of the sample's size, and screenshot writes one picture
 * per colour scheme. When the shown tree holds a ConfettiCanvas, its time is pinned first so the
 * burst is drawn at the same moment on every run. The only check is that the light file exists
 * afterwards.
 */
#include "DesignSystem/Quick/ConfettiCanvas.h"
#include "DesignSystem/Quick/QuickFixture.h"

#include <QDir>
#include <QFileInfo>

// Pictures of every component in the light and the dark look, saved as artifacts to look at (never compared).
namespace {

// One gallery entry. name serves both as the trace label and as the artifact file stem. size is
// passed to show, which uses it for both the window and the root item. qml is the body without
// imports.
struct Sample {
    const char* name;
    QSize size;
    const char* qml;
};

// Each body must produce a single QQuickItem-derived root, since show fails the test otherwise.
// That is why several components are wrapped in an Item, a Row or a Column.
const Sample samples[] = {
    {"DSMessageView", QSize(360, 300), R"(
DSMessageView {
    symbol: "wifi.exclamationmark"; title: "Couldn't load memes"; message: "Check your connection."
    actionTitle: "Try again"; action: () => {}
})"},
    {"DSMessageView-plain", QSize(360, 220), R"(
DSMessageView { symbol: "magnifyingglass"; title: "Nothing for that"; message: "Try another word" })"},
    {"DSBanner", QSize(360, 120), R"(
Item {
    DSBanner { x: 12; y: 12; width: 336; message: "You're offline. Showing saved memes."; actionTitle: "Retry"; action: () => {} }
    DSBanner { x: 12; y: 72; width: 336; message: "Couldn't refresh." }
})"},
    {"DSSearchField", QSize(360, 80), R"(
Item { DSSearchField { x: 12; y: 18; width: 336; prompt: "Search" } })"},
    {"DSFunButton", QSize(360, 200), R"(
Item {
    DSFunBackdrop {}
    DSFunButton { x: 24; y: 70; width: 312; text: "Send it" }
})"},
    {"DSConfetti", QSize(360, 360), R"(
Item {
    DSConfetti { objectName: "confetti"; anchors.fill: parent; pieces: ["🎉", "😂", "🔥", "🐸"]; count: 60; duration: 2 }
})"},
    {"DSLoadingTile", QSize(360, 130), R"(
Row {
    x: 6; y: 10; spacing: 6
    Repeater { model: 3; DSLoadingTile { index: modelData; width: 110; height: 110 } }
})"},
    {"DSFlowLayout", QSize(360, 140), R"(
DSFlowLayout {
    x: 12; y: 12; width: 336; spacing: 8
    Repeater {
        model: ["cats", "dogs", "reaction", "wholesome", "gaming", "monday", "frogs", "sports", "cursed"]
        Rectangle {
            implicitWidth: label.implicitWidth + 24; implicitHeight: 32; radius: 16; color: DSPalette.surface
            border.color: DSPalette.separator
            Text { id: label; anchors.centerIn: parent; text: "#" + modelData; font: DSTypography.callout; color: DSPalette.textPrimary }
        }
    }
})"},
    {"DSFadingBars", QSize(360, 320), R"(
Row {
    DSFadingTopBar {
        width: 180; height: 320; flickable: topList
        bar: Text { width: 180; height: 44; text: "Top bar"; font: DSTypography.headline; color: DSPalette.textPrimary
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
        Flickable { id: topList; anchors.fill: parent; contentHeight: column.height; contentY: 40
            Column { id: column; Repeater { model: 20; Rectangle { width: 180; height: 36; color: index % 2 ? DSPalette.accent : DSPalette.danger } } } }
    }
    DSFadingBottomBar {
        width: 180; height: 320; flickable: bottomList
        Flickable { id: bottomList; anchors.fill: parent; contentHeight: column2.height
            Column { id: column2; Repeater { model: 20; Rectangle { width: 180; height: 36; color: index % 2 ? DSPalette.accent : DSPalette.danger } } } }
        bar: Text { width: 180; height: 44; text: "Bottom bar"; font: DSTypography.headline; color: DSPalette.textPrimary
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
    }
})"},
    {"DSReadableWidth", QSize(900, 80), R"(
DSReadableWidth {
    Rectangle { width: parent.width; height: 60; y: 10; radius: 14; color: DSPalette.surface; border.color: DSPalette.separator
        Text { anchors.centerIn: parent; text: "At most 640 points wide, centred"; font: DSTypography.body; color: DSPalette.textPrimary } }
})"},
    {"Typography", QSize(360, 300), R"(
Column {
    x: 12; y: 8; spacing: 4
    Text { text: "Large title"; font: DSTypography.largeTitle; color: DSPalette.textPrimary }
    Text { text: "Title"; font: DSTypography.title; color: DSPalette.textPrimary }
    Text { text: "Headline"; font: DSTypography.headline; color: DSPalette.textPrimary }
    Text { text: "Body text"; font: DSTypography.body; color: DSPalette.textPrimary }
    Text { text: "Callout text"; font: DSTypography.callout; color: DSPalette.textSecondary }
    Text { text: "Caption text"; font: DSTypography.caption; color: DSPalette.textSecondary }
    Text { text: "Hero"; font: DSTypography.heroTitle(DSMetrics.heroTitleSize); color: DSPalette.funGrapeText }
})"},
    {"Symbols", QSize(360, 60), R"(
Row {
    x: 12; y: 12; spacing: 10
    Repeater {
        model: ["photo", "wifi.exclamationmark", "magnifyingglass", "xmark.circle.fill", "chevron.left",
                "textformat.size.smaller", "textformat.size.larger", "photo.badge.exclamationmark",
                "arrow.up.forward.app", "film"]
        DSSymbol { name: modelData; pointSize: 24; color: DSPalette.textPrimary }
    }
})"},
};

// Adds nothing to QuickFixture; it only gives TEST_F a fixture name for this suite.
class GalleryTest : public QuickFixture {};

} // namespace

TEST_F(GalleryTest, SavesAPictureOfEveryComponentInLightAndDark)
{
    // All samples run inside one test. A failure is tagged with the sample's name by SCOPED_TRACE
    // rather than by a separate test name.
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        // show assigns the new root without deleting the old one, so the previous sample's root is
        // deleted here. On the first pass the root is null and this does nothing.
        destroyRoot();
        // ASSERT ends the whole loop at the first snippet that fails to compile or has no item
        // root.
        ASSERT_TRUE(show(QByteArray("import QtQuick\nimport DesignSystem\n") + sample.qml, sample.size));
        // A burst caught mid-fall, held still.
        if (auto* confetti = root()->findChild<DesignSystem::ConfettiCanvas*>()) {
            // Both the DSConfetti object's startTime property and the canvas's elapsed time are
            // fixed. The frame then depends on 1.2 s, which is inside the sample's 2-second
            // duration, rather than on when the grab happens.
            root()->findChild<QObject*>(QStringLiteral("confetti"))->setProperty("startTime", -1);
            confetti->setElapsed(1.2);
        }
        // Switches the colour scheme to light, then to dark, grabbing each time, and restores the
        // previous scheme afterwards.
        screenshot(QString::fromLatin1(sample.name));
        // Built the same way screenshot builds its path, so a failed save shows up here as a
        // missing file. Only the light file is checked.
        const QString light = QDir::currentPath() + QStringLiteral("/artifacts/%1-light.png").arg(QLatin1String(sample.name));
        EXPECT_TRUE(QFileInfo::exists(light));
    }
}
