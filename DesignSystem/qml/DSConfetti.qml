import QtQuick
import DesignSystem

// An emoji confetti burst that starts when the view appears and plays once: pieces fall over `duration`
// seconds and fade out together 0.5 to 1.5 s after it. With reduce motion on at appearance, nothing is drawn.
// Touches pass through it; hidden from accessibility.
Item {
    id: root

    property var pieces: []
    property real duration: 2
    property int count: 40
    // When the burst began (ms since the epoch), or -1 before it does.
    property real startTime: -1
    readonly property DSConfettiCanvas canvas: canvas

    enabled: false
    Accessible.ignored: true

    DSConfettiCanvas {
        id: canvas
        anchors.fill: parent
        pieces: root.pieces
        duration: root.duration
        count: root.count
    }

    FrameAnimation {
        running: root.startTime >= 0 && !DSSettings.reduceMotion && root.visible
        onTriggered: canvas.elapsed = (Date.now() - root.startTime) / 1000
    }

    Component.onCompleted: {
        if (!DSSettings.reduceMotion) {
            root.startTime = Date.now()
            canvas.elapsed = 0
        }
    }
}
