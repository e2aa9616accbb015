import QtQuick
import DesignSystem

// A skeleton tile shown while content loads: a highlight band sweeps across it every 1.6 s, neighbours a
// little later, so a wave runs across a grid; its emoji wobbles. Still with reduce motion. All tiles read one
// clock, so they stay in step. Hidden from accessibility.
Item {
    id: root

    property int index: 0
    property real cornerRadius: DSMetrics.radius.small
    property bool showsEmoji: true
    readonly property DSLoadingTileCanvas canvas: canvas

    implicitWidth: DSMetrics.templateCellMinimum
    implicitHeight: DSMetrics.templateCellMinimum
    Accessible.ignored: true

    DSLoadingTileCanvas {
        id: canvas
        anchors.fill: parent
        index: root.index
        cornerRadius: root.cornerRadius
        showsEmoji: root.showsEmoji
        animated: !DSSettings.reduceMotion
        dark: DSSettings.dark
        fill: DSPalette.skeleton
        time: DSLoadingTiles.now()
    }

    FrameAnimation {
        running: canvas.animated && root.visible
        onTriggered: canvas.time = DSLoadingTiles.now()
    }
}
