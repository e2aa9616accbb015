import QtQuick
import DesignSystem

// Scrolling content with a bar above it. The content's top edge fades into the background (32 points) once
// its first element has moved more than 1 point up under the bar. Give it the `flickable`, and optionally the
// first element as `topMarker` (else the flickable's content start counts).
Item {
    id: root

    property Flickable flickable: null
    property Item topMarker: null
    default property alias content: contentArea.data
    property alias bar: barArea.data

    // The top edge of the first element in the visible area's coordinates.
    readonly property real firstElementTop: {
        if (!flickable)
            return 0
        if (topMarker)
            return flickable.contentY, topMarker.y, topMarker.mapToItem(flickable, 0, 0).y
        return flickable.originY - flickable.contentY
    }
    readonly property bool contentIsUnder: DSScrollFades.topFadeVisible(firstElementTop)
    readonly property Item fade: fade

    function faded(opacity) {
        const c = DSPalette.background
        return Qt.rgba(c.r, c.g, c.b, opacity)
    }

    implicitWidth: Math.max(contentArea.childrenRect.width, barArea.childrenRect.width)
    implicitHeight: contentArea.childrenRect.height + barBackground.height

    Rectangle {
        id: barBackground
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: barArea.childrenRect.height
        color: DSPalette.background

        Item {
            id: barArea
            anchors.fill: parent
        }
    }

    Item {
        id: contentArea
        // Scrolled content never draws over the bar.
        clip: true
        anchors.top: barBackground.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    Rectangle {
        id: fade
        objectName: "topFade"
        anchors.left: contentArea.left
        anchors.right: contentArea.right
        anchors.top: contentArea.top
        height: DSMetrics.barFadeHeight
        opacity: root.contentIsUnder ? 1 : 0
        enabled: false
        Accessible.ignored: true
        Behavior on opacity {
            NumberAnimation {
                duration: DSMotion.quick * 1000
                easing.type: Easing.BezierSpline
                easing.bezierCurve: DSMotion.easeOutCurve
            }
        }
        // Opaque at the bar (the top), clear at the bottom.
        gradient: Gradient {
            GradientStop { position: 0; color: root.faded(DSScrollFades.stops[0].opacity) }
            GradientStop { position: 0.25; color: root.faded(DSScrollFades.stops[1].opacity) }
            GradientStop { position: 0.5; color: root.faded(DSScrollFades.stops[2].opacity) }
            GradientStop { position: 0.75; color: root.faded(DSScrollFades.stops[3].opacity) }
            GradientStop { position: 1; color: root.faded(DSScrollFades.stops[4].opacity) }
        }
    }
}
