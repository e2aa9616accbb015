import QtQuick
import QtQuick.Window
import DesignSystem
import Parlor

// The chosen template's picture with every caption line drawn as the rendered meme will show it. A tap selects
// a line; a vertical drag moves it (reported as the new centre, a fraction of the picture height).
Item {
    id: preview
    objectName: "messages-preview"

    // The composer's chosen template: imageURL, and width and height when it has a pixel size.
    required property var template
    // The composer's preview layers; only text layers are drawn.
    required property var layers
    required property var placeholders
    required property int selectedLine

    signal select(int line)
    signal drop(int line, real centerY)

    // The line being dragged and how far, in points; null at rest.
    property var dragging: null

    readonly property MemePreviewLayout layout: layout

    // As wide as it is given; as high as the picture shown in that width.
    implicitHeight: layout.pictureHeight

    MemePreviewLayout {
        id: layout
        layers: preview.layers
        placeholders: preview.placeholders
        pixelWidth: preview.template ? preview.template.width : null
        pixelHeight: preview.template ? preview.template.height : null
        offeredWidth: preview.width
        // The column scrolls: its height is no limit, the preview's own maximum is.
        offeredHeight: Number.POSITIVE_INFINITY
        scale: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
    }

    Item {
        id: box
        objectName: "messages-preview-box"
        anchors.centerIn: parent
        width: layout.pictureWidth
        height: layout.pictureHeight
        clip: true

        RemoteImage {
            objectName: "messages-preview-picture"
            anchors.fill: parent
            url: preview.template ? preview.template.imageURL : ""
            maxPixelSize: 800
            contentMode: AnimatedImageView.Fill
        }

        Repeater {
            objectName: "messages-preview-lines"
            // By count, so that a keystroke updates the lines in place instead of making them anew.
            model: layout.lines.length

            delegate: Item {
                id: lineView
                required property int index
                readonly property var line: layout.lines[index] ?? ({})
                readonly property real dragOffset: preview.dragging !== null && preview.dragging.line === index
                                                   ? preview.dragging.offset : 0
                property real lastTranslation: 0

                objectName: "messages-preview-line-" + index
                width: line.width ?? 0
                height: line.frameHeight ?? 0
                x: (line.centerX ?? 0) - width / 2
                y: (line.centerY ?? 0) + dragOffset - height / 2

                Accessible.role: Accessible.Button
                Accessible.name: line.text ?? ""
                Accessible.onScrollUpAction: moveUp()
                Accessible.onScrollDownAction: moveDown()

                // "Move up" and "Move down": a tenth of the picture height.
                function moveUp() { report(layout.movedCenter(line.centerY, true)) }
                function moveDown() { report(layout.movedCenter(line.centerY, false)) }
                function report(centerY) {
                    if (centerY !== null && centerY !== undefined)
                        preview.drop(index, centerY)
                }

                CaptionImageView {
                    objectName: "messages-caption-image"
                    anchors.fill: parent
                    text: lineView.line.text ?? ""
                    style: lineView.line.style
                    boxWidth: lineView.line.width ?? 0
                    maxHeight: lineView.line.maxHeight ?? null
                    pictureWidth: layout.pictureWidth
                    opacity: lineView.line.opacity ?? 1
                    // Decorative: the line around it carries the text for assistive technologies.
                    Accessible.ignored: true
                }

                SelectionOutline {
                    objectName: "messages-selection"
                    anchors.fill: parent
                    visible: lineView.index === preview.selectedLine
                }

                TapHandler {
                    onTapped: preview.select(lineView.index)
                }

                DragHandler {
                    id: drag
                    target: null
                    xAxis.enabled: false
                    dragThreshold: 4
                    // Once moving a line, the scrolling screen around it does not take the drag over.
                    grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.CanTakeOverFromHandlersOfDifferentType
                    onTranslationChanged: {
                        if (!active)
                            return
                        lineView.lastTranslation = translation.y
                        preview.dragging = { line: lineView.index, offset: translation.y }
                    }
                    onActiveChanged: {
                        if (active) {
                            lineView.lastTranslation = 0
                            return
                        }
                        const startY = lineView.line.centerY
                        const moved = lineView.lastTranslation
                        preview.dragging = null
                        preview.select(lineView.index)
                        lineView.report(layout.droppedCenter(startY, moved))
                    }
                }
            }
        }

        DSCornerMask {
            anchors.fill: parent
            radius: 14
            color: DSPalette.background
        }
    }
}
