import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import DesignSystem

// parlor-host's window: a conversation with its attachments above, the extension's pane below. The pane is
// short while compact and takes the window while expanded.
ApplicationWindow {
    id: window
    objectName: "host-window"

    required property QtObject hostState

    readonly property Item extensionPane: pane

    width: 420
    height: 860
    visible: true
    title: qsTranslate("Daduzed", "Messages")
    color: DSPalette.background
    // The stand-in's own controls follow the appearance too.
    palette.window: DSPalette.surface
    palette.windowText: DSPalette.textPrimary
    palette.base: DSPalette.surface
    palette.text: DSPalette.textPrimary
    palette.button: DSPalette.surface
    palette.buttonText: DSPalette.textPrimary
    palette.mid: DSPalette.separator

    header: ToolBar {
        objectName: "host-toolbar"
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            Label {
                Layout.fillWidth: true
                text: window.hostState.hasConversation ? qsTranslate("Daduzed", "Conversation")
                                                        : qsTranslate("Daduzed", "No conversation")
                font: DSTypography.headline
                elide: Text.ElideRight
            }
            CheckBox {
                objectName: "host-has-conversation"
                text: qsTranslate("Daduzed", "Conversation open")
                checked: window.hostState.hasConversation
                onToggled: window.hostState.hasConversation = checked
            }
            Button {
                objectName: "host-toggle-style"
                text: window.hostState.expanded ? qsTranslate("Daduzed", "Collapse") : qsTranslate("Daduzed", "Expand")
                onClicked: window.hostState.userSetsExpanded(!window.hostState.expanded)
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: conversation
            objectName: "host-conversation"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            topMargin: 8
            bottomMargin: 8
            model: window.hostState.attachments
            // The newest message stays in view when one arrives and when the pane below grows or shrinks.
            onCountChanged: positionViewAtEnd()
            onHeightChanged: if (count > 0) positionViewAtEnd()
            delegate: Item {
                required property url modelData
                width: ListView.view.width
                height: bubble.height
                Rectangle {
                    id: bubble
                    objectName: "host-attachment"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    width: Math.min(parent.width * 0.75, 280)
                    // The picture fills the bubble less 4 points on every side.
                    height: picture.status === Image.Ready
                            ? (width - 8) * picture.implicitHeight / Math.max(picture.implicitWidth, 1) + 8 : 60
                    radius: 14
                    color: DSPalette.accent
                    AnimatedImage {
                        id: picture
                        anchors.fill: parent
                        anchors.margins: 4
                        source: modelData
                        fillMode: Image.PreserveAspectFit
                        asynchronous: false
                    }
                }
            }
            Label {
                objectName: "host-notice"
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottomMargin: 8
                visible: text.length > 0
                text: window.hostState.notice
                color: DSPalette.danger
                background: Rectangle { color: DSPalette.dangerBackground; radius: 8 }
                padding: 8
            }
            Label {
                anchors.centerIn: parent
                visible: conversation.count === 0
                text: window.hostState.hasConversation ? qsTranslate("Daduzed", "Nothing sent yet")
                                                        : qsTranslate("Daduzed", "No conversation is open")
                color: DSPalette.textSecondary
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: DSPalette.separator
        }

        Item {
            id: pane
            objectName: "host-extension-pane"
            Layout.fillWidth: true
            Layout.preferredHeight: window.hostState.expanded ? Math.max(window.contentItem.height - 120, 320) : 320
            clip: true
        }
    }
}
