import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import DesignSystem
import Courier

// The share sheet: a spinner while the shared content is read, then its preview with the destinations, or a
// message when nothing usable was shared or the app could not be opened. It follows the model and holds no
// state of its own.
Page {
    id: root

    required property ShareModel model

    objectName: "shareView"
    padding: 0

    background: Rectangle {
        color: DSPalette.background
    }

    header: ToolBar {
        objectName: "shareNavigationBar"
        implicitHeight: DSMetrics.minimumTapTarget
        background: Rectangle {
            color: DSPalette.background
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: DSPalette.separator
            }
        }

        Button {
            id: cancel
            objectName: "shareCancel"
            anchors.left: parent.left
            anchors.leftMargin: DSMetrics.spacing.small
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            text: qsTranslate("Daduzed", "Cancel")
            font: DSTypography.body
            contentItem: Text {
                text: cancel.text
                font: cancel.font
                color: DSPalette.accent
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
            }
            background: Item {}
            onClicked: root.model.finish()
        }

        Text {
            objectName: "shareTitle"
            anchors.centerIn: parent
            text: "Daduzed"
            textFormat: Text.PlainText
            font: DSTypography.headline
            color: DSPalette.textPrimary
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        Loader {
            objectName: "shareContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: {
                switch (root.model.state) {
                case ShareModel.State.ready: return readyView
                case ShareModel.State.unsupported: return unsupportedView
                case ShareModel.State.openTheApp: return openTheAppView
                default: return loadingView
                }
            }
        }
    }

    Component {
        id: loadingView

        Item {
            BusyIndicator {
                objectName: "shareLoading"
                anchors.centerIn: parent
                running: true
            }
        }
    }

    Component {
        id: readyView

        ColumnLayout {
            spacing: 16

            Item {
                id: preview
                Layout.fillWidth: true
                Layout.fillHeight: true

                // The picture's own rectangle inside the preview area (fit: all of it shows, shape kept). The
                // placeholder while it decodes has the same rectangle, and both wear the rounded corners.
                Item {
                    id: frame
                    objectName: "sharePreviewFrame"
                    readonly property size picture: root.model.attachmentPixelSize
                    readonly property real fit: picture.width > 0 && picture.height > 0
                        ? Math.min(preview.width / picture.width, preview.height / picture.height) : 0
                    visible: root.model.attachmentHasData
                    // Whole pixels, so no edge of the picture peeks past the rounded corners.
                    width: Math.round(fit > 0 ? picture.width * fit : preview.width)
                    height: Math.round(fit > 0 ? picture.height * fit : preview.height)
                    x: Math.round((preview.width - width) / 2)
                    y: Math.round((preview.height - height) / 2)

                    LocalImage {
                        objectName: "sharePreview"
                        anchors.fill: parent
                        imageData: root.model.attachmentData
                        maxPixelSize: 900
                        contentMode: AnimatedImageView.Fit
                        Accessible.role: Accessible.Graphic
                        Accessible.name: root.model.attachmentKind === "gif"
                                         ? qsTranslate("Daduzed", "The GIF you shared")
                                         : qsTranslate("Daduzed", "The picture you shared")
                    }

                    DSCornerMask {
                        anchors.fill: parent
                        radius: 22
                        color: DSPalette.background
                    }
                }

                RowLayout {
                    objectName: "shareVideoPlaceholder"
                    anchors.centerIn: parent
                    visible: !root.model.attachmentHasData
                    spacing: DSMetrics.spacing.small

                    DSSymbol {
                        objectName: "shareVideoSymbol"
                        name: "film"
                        pointSize: DSTypography.title.pointSize
                        color: DSPalette.textSecondary
                    }

                    Text {
                        objectName: "shareVideoText"
                        text: qsTranslate("Daduzed", "Your video")
                        textFormat: Text.PlainText
                        font: DSTypography.title
                        color: DSPalette.textSecondary
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignHCenter
                spacing: 12

                DSFunButton {
                    objectName: "share-make-meme"
                    Layout.fillWidth: true
                    text: qsTranslate("Daduzed", "😂 Make a meme")
                    onClicked: root.model.goTo("meme")
                }

                Button {
                    id: chat
                    objectName: "share-send-chat"
                    Layout.fillWidth: true
                    visible: root.model.canSendInChat
                    text: qsTranslate("Daduzed", "💬 Send in a chat")
                    font: DSTypography.headline
                    implicitHeight: Math.max(44, implicitContentHeight + topPadding + bottomPadding)
                    contentItem: Text {
                        text: chat.text
                        font: chat.font
                        color: DSPalette.funGrapeText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                    }
                    background: Rectangle {
                        radius: DSMetrics.radius.medium
                        color: Qt.rgba(DSPalette.funGrapeText.r, DSPalette.funGrapeText.g, DSPalette.funGrapeText.b,
                                       chat.down ? 0.25 : 0.15)
                    }
                    onClicked: root.model.goTo("chat")
                }
            }
        }
    }

    Component {
        id: unsupportedView

        DSMessageView {
            objectName: "shareUnsupported"
            symbol: "photo.badge.exclamationmark"
            title: qsTranslate("Daduzed", "Couldn't open that")
            message: qsTranslate("Daduzed", "Share a picture, a GIF or a video to make a meme with it.")
        }
    }

    Component {
        id: openTheAppView

        DSMessageView {
            objectName: "shareOpenTheApp"
            symbol: "arrow.up.forward.app"
            title: qsTranslate("Daduzed", "It's waiting in Daduzed")
            message: qsTranslate("Daduzed", "Open Daduzed to carry on.")
            actionTitle: qsTranslate("Daduzed", "Done")
            action: function() { root.model.finish() }
        }
    }

    Component.onCompleted: root.model.startLoading()
}
