import QtQuick
import QtQuick.Controls.Basic
import DesignSystem
import Parlor

// The extension's root: the template grid while no template is chosen, else the caption screen; the composer's
// failure messages as an alert over either.
Item {
    id: root
    objectName: "messages-root"

    required property QtObject viewModel
    // Asks the host for the expanded presentation.
    required property var expand
    // Takes the file URL of a rendered meme.
    required property var send

    readonly property bool hasFailure: viewModel.failure !== undefined && viewModel.failure !== null

    width: parent ? parent.width : implicitWidth
    height: parent ? parent.height : implicitHeight
    implicitWidth: 390
    implicitHeight: 320

    Rectangle {
        anchors.fill: parent
        color: DSPalette.background
    }

    Loader {
        id: screen
        objectName: "messages-screen"
        anchors.fill: parent
        sourceComponent: root.viewModel.chosen ? captionScreen : gridScreen
    }

    Component {
        id: gridScreen
        MessagesTemplateGrid {
            viewModel: root.viewModel
            expand: root.expand
        }
    }

    Component {
        id: captionScreen
        MessagesCaptionView {
            viewModel: root.viewModel
            template: root.viewModel.chosen
            send: root.send
        }
    }

    Dialog {
        id: alert
        objectName: "messages-alert"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 300)
        modal: true
        closePolicy: Popup.CloseOnEscape
        padding: 0
        // The composer's text exactly as given.
        readonly property string message: root.hasFailure ? root.viewModel.failure : ""

        header: Label {
            objectName: "messages-alert-title"
            text: alert.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: DSTypography.headline
            color: DSPalette.textPrimary
            padding: 16
        }
        footer: Button {
            objectName: "messages-alert-ok"
            text: qsTranslate("Daduzed", "OK")
            flat: true
            font: DSTypography.headline
            onClicked: alert.close()
        }
        background: Rectangle {
            radius: 14
            color: DSPalette.surface
        }
        // Dismissal alone clears the failure.
        onClosed: root.viewModel.failure = null
    }

    function showFailure() {
        if (root.hasFailure && !alert.opened && !alert.visible)
            alert.open()
    }

    Connections {
        target: root.viewModel
        function onFailureChanged() { root.showFailure() }
    }

    Component.onCompleted: showFailure()
}
