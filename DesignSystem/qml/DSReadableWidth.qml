import QtQuick
import DesignSystem

// Keeps its content centred and no wider than `maximumWidth` (the shared readable width by default). Children
// fill the centred column (width: parent.width).
Item {
    id: root

    property real maximumWidth: DSMetrics.readableWidth
    default property alias content: column.data
    readonly property Item column: column

    implicitWidth: Math.min(column.childrenRect.width, maximumWidth)
    implicitHeight: column.childrenRect.height

    Item {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(root.width, root.maximumWidth)
        height: root.height
    }
}
