import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import DesignSystem
import Parlor

// The caption colours in a sideways strip of two rows, then a picker for any other colour. Reports a choice
// through `select` and keeps nothing itself: the ring follows `selected`.
Flickable {
    id: swatches
    objectName: "messages-swatches"

    // The line's colour: red, green, blue and alpha.
    required property var selected

    signal select(var color)

    readonly property real cell: 44

    height: 88
    implicitHeight: 88
    contentWidth: grid.width
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    // A mouse wheel turns vertically: over the strip it moves the strip sideways, not the screen around it.
    WheelHandler {
        objectName: "messages-swatches-wheel"
        target: null
        orientation: Qt.Vertical
        onWheel: event => {
            const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * swatches.cell
            const room = Math.max(0, swatches.contentWidth - swatches.width)
            swatches.contentX = Math.max(0, Math.min(room, swatches.contentX - step))
        }
    }

    function isSelected(color) {
        return selected !== undefined && selected !== null
            && color.red === selected.red && color.green === selected.green
            && color.blue === selected.blue && color.alpha === selected.alpha
    }

    Grid {
        id: grid
        rows: 2
        flow: Grid.TopToBottom
        spacing: 0
        verticalItemAlignment: Grid.AlignVCenter

        Repeater {
            model: CaptionColors.swatches

            delegate: AbstractButton {
                id: swatch
                required property var modelData
                required property int index
                readonly property bool chosen: swatches.isSelected(modelData)
                objectName: "messages-swatch-" + index
                width: swatches.cell
                height: swatches.cell
                Accessible.role: Accessible.Button
                Accessible.name: modelData.name
                Accessible.selected: chosen
                background: Item {}
                contentItem: Item {
                    Rectangle {
                        anchors.centerIn: parent
                        width: 30
                        height: 30
                        radius: 15
                        color: Qt.rgba(swatch.modelData.red, swatch.modelData.green, swatch.modelData.blue,
                                       swatch.modelData.alpha)
                        border.width: 1
                        border.color: DSPalette.separator
                    }
                    Rectangle {
                        objectName: "messages-swatch-ring"
                        anchors.centerIn: parent
                        width: 38
                        height: 38
                        radius: 19
                        color: "transparent"
                        border.width: 2
                        border.color: swatch.chosen ? DSPalette.accent : "transparent"
                    }
                }
                onClicked: swatches.select({
                    red: modelData.red, green: modelData.green, blue: modelData.blue, alpha: modelData.alpha
                })
            }
        }

        AbstractButton {
            id: picker
            objectName: "messages-color-picker"
            width: swatches.cell
            height: swatches.cell
            text: qsTranslate("Daduzed", "Any colour")
            Accessible.role: Accessible.Button
            Accessible.name: text
            background: Item {}
            contentItem: Item {
                Rectangle {
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    radius: 15
                    border.width: 1
                    border.color: DSPalette.separator
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: "#ff3b30" }
                        GradientStop { position: 0.25; color: "#ffcc00" }
                        GradientStop { position: 0.5; color: "#34c759" }
                        GradientStop { position: 0.75; color: "#007aff" }
                        GradientStop { position: 1.0; color: "#af52de" }
                    }
                }
            }
            onClicked: {
                const current = swatches.selected
                colorDialog.openWith(current ? Qt.rgba(current.red, current.green, current.blue, 1)
                                             : Qt.rgba(1, 1, 1, 1))
            }
        }
    }

    // Any other colour: hue, saturation and brightness, no opacity (a picked colour is always opaque). Our own
    // small dialog, laid out to fit the extension's pane, over the window's overlay.
    Popup {
        id: colorDialog
        objectName: "messages-color-dialog"

        property real hue: 0
        property real saturation: 0
        property real brightness: 1
        readonly property color chosen: Qt.hsva(hue, saturation, brightness, 1)

        function openWith(color) {
            hue = Math.max(0, color.hsvHue)
            saturation = color.hsvSaturation
            brightness = color.hsvValue
            open()
        }

        // Centred in the window, and kept 12 points inside its edges whatever the window's size.
        parent: T.Overlay.overlay
        margins: 12
        width: Math.min(parent ? parent.width - 24 : 320, 340)
        x: Math.round(((parent ? parent.width : width) - width) / 2)
        y: Math.round(((parent ? parent.height : height) - height) / 2)
        modal: true
        focus: true
        padding: 16
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        background: Rectangle {
            radius: 14
            color: DSPalette.surface
            border.width: 1
            border.color: DSPalette.separator
        }

        contentItem: ColumnLayout {
            spacing: 8
            Accessible.role: Accessible.Dialog
            Accessible.name: qsTranslate("Daduzed", "Any colour")

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Label {
                    Layout.fillWidth: true
                    text: qsTranslate("Daduzed", "Any colour")
                    textFormat: Text.PlainText
                    font: DSTypography.headline
                    color: DSPalette.textPrimary
                }
                Rectangle {
                    objectName: "messages-color-preview"
                    implicitWidth: 30
                    implicitHeight: 30
                    radius: 15
                    color: colorDialog.chosen
                    border.width: 1
                    border.color: DSPalette.separator
                }
            }

            Repeater {
                model: [
                    { key: "hue", title: qsTranslate("Daduzed", "Hue") },
                    { key: "saturation", title: qsTranslate("Daduzed", "Saturation") },
                    { key: "brightness", title: qsTranslate("Daduzed", "Brightness") }
                ]
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        Layout.preferredWidth: 84
                        text: modelData.title
                        textFormat: Text.PlainText
                        font: DSTypography.callout
                        color: DSPalette.textSecondary
                    }
                    Slider {
                        objectName: "messages-color-" + modelData.key
                        Layout.fillWidth: true
                        from: 0
                        to: 1
                        value: colorDialog[modelData.key]
                        Accessible.name: modelData.title
                        onMoved: colorDialog[modelData.key] = value
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 8
                Item { Layout.fillWidth: true }
                Repeater {
                    model: [
                        { name: "messages-color-cancel", title: qsTranslate("Daduzed", "Cancel"), choose: false },
                        { name: "messages-color-choose", title: qsTranslate("Daduzed", "Choose"), choose: true }
                    ]
                    delegate: Button {
                        id: dialogButton
                        required property var modelData
                        objectName: modelData.name
                        text: modelData.title
                        flat: true
                        font: modelData.choose ? DSTypography.headline : DSTypography.body
                        contentItem: Text {
                            text: dialogButton.text
                            font: dialogButton.font
                            color: DSPalette.accent
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Item { implicitHeight: DSMetrics.minimumTapTarget }
                        onClicked: {
                            if (modelData.choose)
                                swatches.pick(colorDialog.chosen)
                            colorDialog.close()
                        }
                    }
                }
            }
        }
    }

    // A colour from the picker: its sRGB components, alpha 1.
    function pick(color) {
        select({ red: color.r, green: color.g, blue: color.b, alpha: 1 })
    }
}
