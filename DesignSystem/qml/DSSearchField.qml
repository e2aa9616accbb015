import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import DesignSystem

// A rounded search field. `text` is the typed text (bind it both ways); the clear button shows only while
// there is text and empties it.
Rectangle {
    id: root

    property alias text: field.text
    property string prompt
    readonly property TextField field: field

    implicitWidth: 240
    implicitHeight: Math.max(DSMetrics.minimumTapTarget, row.implicitHeight)
    radius: DSMetrics.radius.medium
    color: DSPalette.surface
    border.width: 1
    border.color: DSPalette.separator

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: DSMetrics.spacing.medium
        anchors.rightMargin: DSMetrics.spacing.medium
        spacing: DSMetrics.spacing.small

        DSSymbol {
            objectName: "searchFieldSymbol"
            name: "magnifyingglass"
            color: DSPalette.textSecondary
            pointSize: Math.round(DSTypography.body.pixelSize * 1.1)
            Accessible.ignored: true
        }

        TextField {
            id: field
            objectName: "searchFieldText"
            Layout.fillWidth: true
            placeholderText: root.prompt
            placeholderTextColor: DSPalette.textSecondary
            font: DSTypography.body
            color: DSPalette.textPrimary
            selectByMouse: true
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            EnterKey.type: Qt.EnterKeySearch
            leftPadding: 0
            rightPadding: 0
            background: Item {}
        }

        AbstractButton {
            id: clear
            objectName: "searchFieldClear"
            visible: field.text.length > 0
            implicitWidth: icon.implicitWidth
            implicitHeight: icon.implicitHeight
            Accessible.name: qsTranslate("Daduzed", "Clear search")
            Accessible.role: Accessible.Button
            contentItem: DSSymbol {
                id: icon
                name: "xmark.circle.fill"
                color: DSPalette.textSecondary
                pointSize: Math.round(DSTypography.body.pixelSize * 1.1)
                opacity: clear.down ? 0.6 : 1
            }
            background: Item {}
            // clear() keeps a binding the caller put on `text`, unlike an assignment.
            onClicked: field.clear()
        }
    }
}
