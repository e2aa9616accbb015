import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import DesignSystem

// A message in the middle of a screen: a symbol, a title, an optional message and an optional prominent
// action. The button shows only when both `actionTitle` and `action` are set. Texts are shown as given.
Item {
    id: root

    property string symbol
    property string title
    property var message: null
    property var actionTitle: null
    property var action: null
    readonly property bool hasAction: typeof actionTitle === "string" && typeof action === "function"

    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding
    readonly property real padding: DSMetrics.spacing.xLarge

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: root.padding
        spacing: DSMetrics.spacing.medium

        DSSymbol {
            objectName: "messageViewSymbol"
            Layout.alignment: Qt.AlignHCenter
            name: root.symbol
            pointSize: 0.7 * DSMetrics.placeholderIconSize
            color: DSPalette.textSecondary
            Accessible.ignored: true
        }

        Text {
            objectName: "messageViewTitle"
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            font: DSTypography.headline
            color: DSPalette.textPrimary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Text {
            objectName: "messageViewMessage"
            Layout.fillWidth: true
            visible: typeof root.message === "string"
            text: visible ? root.message : ""
            textFormat: Text.PlainText
            font: DSTypography.callout
            color: DSPalette.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Button {
            id: button
            objectName: "messageViewAction"
            Layout.alignment: Qt.AlignHCenter
            visible: root.hasAction
            text: root.hasAction ? root.actionTitle : ""
            font: DSTypography.headline
            leftPadding: DSMetrics.spacing.large
            rightPadding: DSMetrics.spacing.large
            topPadding: DSMetrics.spacing.small
            bottomPadding: DSMetrics.spacing.small
            contentItem: Text {
                text: button.text
                font: button.font
                color: DSPalette.onAccent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
            }
            background: Rectangle {
                implicitHeight: DSMetrics.minimumTapTarget
                radius: height / 2
                color: DSPalette.accent
                opacity: button.down ? 0.75 : 1
            }
            onClicked: if (root.hasAction) root.action()
        }
    }
}
