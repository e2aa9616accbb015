import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import DesignSystem

// An inline failure banner: a symbol, the message and an optional action. The button shows only when both
// `actionTitle` and `action` are set. Read as one element by accessibility.
Rectangle {
    id: root

    property string message
    property var actionTitle: null
    property var action: null
    readonly property bool hasAction: typeof actionTitle === "string" && typeof action === "function"

    implicitWidth: row.implicitWidth + 2 * DSMetrics.spacing.large
    implicitHeight: row.implicitHeight + 2 * DSMetrics.spacing.small
    radius: DSMetrics.radius.medium
    color: DSPalette.dangerBackground

    Accessible.role: Accessible.StaticText
    Accessible.name: hasAction ? message + ", " + actionTitle : message

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: DSMetrics.spacing.large
        anchors.rightMargin: DSMetrics.spacing.large
        anchors.topMargin: DSMetrics.spacing.small
        anchors.bottomMargin: DSMetrics.spacing.small
        spacing: DSMetrics.spacing.medium

        DSSymbol {
            objectName: "bannerSymbol"
            name: "wifi.exclamationmark"
            color: DSPalette.danger
            pointSize: Math.round(DSTypography.callout.pixelSize * 1.25)
            Accessible.ignored: true
        }

        Text {
            objectName: "bannerMessage"
            Layout.fillWidth: true
            text: root.message
            textFormat: Text.PlainText
            font: DSTypography.callout
            color: DSPalette.textPrimary
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }

        Button {
            id: button
            objectName: "bannerAction"
            visible: root.hasAction
            flat: true
            text: root.hasAction ? root.actionTitle : ""
            font: DSTypography.headline
            implicitHeight: Math.max(DSMetrics.minimumTapTarget, implicitContentHeight + topPadding + bottomPadding)
            contentItem: Text {
                text: button.text
                font: button.font
                color: DSPalette.accent
                opacity: button.down ? 0.6 : 1
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
            }
            background: Item {}
            onClicked: if (root.hasAction) root.action()
        }
    }
}
