import QtQuick
import DesignSystem

// Scrolling content with a bar below it. The content's bottom edge fades into the background (32 points)
// only while content runs on under the bar: while its last element's bottom lies more than 1 point below the
// visible area. Give it the `flickable`, and optionally the last element as `bottomMarker` (else the
// flickable's content end counts).
Item {
    id: root

    property Flickable flickable: null
    property Item bottomMarker: null
    default property alias content: contentArea.data
    property alias bar: barArea.data

    // The bottom edge of the content in the visible area's coordinates.
    readonly property real contentBottom: {
        if (!flickable)
            return 0
        if (bottomMarker)
            return flickable.contentY, bottomMarker.height, flickable.contentHeight,
                bottomMarker.mapToItem(flickable, 0, bottomMarker.height).y
        return flickable.originY + flickable.contentHeight - flickable.contentY
    }
    readonly property real visibleHeight: flickable ? flickable.height : contentArea.height
    readonly property bool fadeVisible: DSScrollFades.bottomFadeVisible(visibleHeight, contentBottom)
    readonly property Item fade: fade

    function faded(opacity) {
        const c = DSPalette.background
        return Qt.rgba(c.r, c.g, c.b, opacity)
    }

    implicitWidth: Math.max(contentArea.childrenRect.width, barArea.childrenRect.width)
    implicitHeight: contentArea.childrenRect.height + barBackground.height

    Item {
        id: contentArea
        // Scrolled content never draws over the bar.
        clip: true
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: barBackground.top
    }

    Rectangle {
        id: fade
        objectName: "bottomFade"
        anchors.left: contentArea.left
        anchors.right: contentArea.right
        anchors.bottom: contentArea.bottom
        height: DSMetrics.barFadeHeight
        opacity: root.fadeVisible ? 1 : 0
        enabled: false
        Accessible.ignored: true
        Behavior on opacity {
            NumberAnimation {
                duration: DSMotion.quick * 1000
                easing.type: Easing.BezierSpline
                easing.bezierCurve: DSMotion.easeOutCurve
            }
        }
        // Opaque at the bar (the bottom), clear at the top.
        gradient: Gradient {
            GradientStop { position: 0; color: root.faded(DSScrollFades.stops[4].opacity) }
            GradientStop { position: 0.25; color: root.faded(DSScrollFades.stops[3].opacity) }
            GradientStop { position: 0.5; color: root.faded(DSScrollFades.stops[2].opacity) }
            GradientStop { position: 0.75; color: root.faded(DSScrollFades.stops[1].opacity) }
            GradientStop { position: 1; color: root.faded(DSScrollFades.stops[0].opacity) }
        }
    }

    Rectangle {
        id: barBackground
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: barArea.childrenRect.height
        color: DSPalette.background

        Item {
            id: barArea
            anchors.fill: parent
        }
    }
}
