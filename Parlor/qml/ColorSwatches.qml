import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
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
                if (current)
                    colorDialog.selectedColor = Qt.rgba(current.red, current.green, current.blue, current.alpha)
                colorDialog.open()
            }
        }
    }

    ColorDialog {
        id: colorDialog
        objectName: "messages-color-dialog"
        title: qsTranslate("Daduzed", "Any colour")
        // No opacity control: a picked colour is always opaque.
        onAccepted: swatches.pick(selectedColor)
    }

    // A colour from the picker: its sRGB components, alpha 1.
    function pick(color) {
        select({ red: color.r, green: color.g, blue: color.b, alpha: 1 })
    }
}
