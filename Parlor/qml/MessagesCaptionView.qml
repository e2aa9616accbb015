import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import DesignSystem
import Parlor

// The caption screen: the live preview, one field per caption line, the selected line's size and colour, and
// the send button. Everything but the keyboard focus lives in the composer.
Flickable {
    id: screen
    objectName: "messages-caption-screen"

    required property QtObject viewModel
    // The chosen template (the composer's map), handed on to the preview.
    required property var template
    // Takes the rendered meme's file URL.
    required property var send

    // The line whose field has the focus; null when none has. The first line's field takes it on arrival.
    property var focused: 0

    readonly property var captions: viewModel.captions
    readonly property var styles: viewModel.styles
    readonly property var placeholders: viewModel.placeholders
    readonly property int selectedLine: viewModel.selectedLine
    readonly property bool hasStylePanel: !viewModel.isPreparing && selectedLine >= 0 && selectedLine < styles.length

    contentWidth: width
    contentHeight: column.implicitHeight + 24
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    onFocusedChanged: if (focused !== null && focused !== undefined) viewModel.selectedLine = focused

    SendFlow {
        id: sendFlow
        composer: screen.viewModel
    }

    // Renders and hands the file on; render() itself refuses while one runs or when every caption is blank.
    function startSend() {
        sendFlow.start(screen.send)
    }

    function focusLine(line) {
        screen.focused = line
        const field = fields.itemAt(line)
        if (field)
            field.forceActiveFocus()
    }

    // Capitals unless the line has a style that says otherwise.
    function capitalizes(line) {
        return line >= screen.styles.length || screen.styles[line].allCaps
    }

    ColumnLayout {
        id: column
        x: (screen.width - width) / 2
        y: 12
        width: Math.max(0, Math.min(screen.width - 24, 640))
        spacing: 12

        RowLayout {
            Layout.fillWidth: true

            Button {
                objectName: "messages-back"
                flat: true
                text: qsTranslate("Daduzed", "Back")
                Accessible.name: text
                contentItem: Row {
                    spacing: 4
                    DSSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.left"
                        color: DSPalette.accent
                        pointSize: DSTypography.body.pixelSize
                        Accessible.ignored: true
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTranslate("Daduzed", "Back")
                        textFormat: Text.PlainText
                        font: DSTypography.body
                        color: DSPalette.accent
                    }
                }
                onClicked: screen.viewModel.back()
            }

            Item { Layout.fillWidth: true }

            Label {
                objectName: "messages-hint"
                visible: !screen.viewModel.isPreparing && screen.captions.length > 0
                text: qsTranslate("Daduzed", "Drag a line to move it")
                textFormat: Text.PlainText
                font: DSTypography.caption
                color: DSPalette.textSecondary
            }
        }

        MessagesMemePreview {
            id: preview
            Layout.fillWidth: true
            template: screen.template
            layers: screen.viewModel.previewLayers
            placeholders: screen.placeholders
            selectedLine: screen.focused !== null && screen.focused !== undefined ? screen.focused : screen.selectedLine
            onSelect: line => {
                screen.viewModel.selectedLine = line
                screen.focusLine(line)
            }
            onDrop: (line, centerY) => screen.viewModel.place(line, centerY)
        }

        BusyIndicator {
            objectName: "messages-preparing"
            Layout.alignment: Qt.AlignHCenter
            visible: screen.viewModel.isPreparing
            running: visible
        }

        Repeater {
            id: fields
            model: screen.viewModel.isPreparing ? 0 : screen.captions.length

            delegate: TextField {
                id: field
                required property int index
                readonly property bool isLast: index + 1 >= screen.captions.length
                objectName: "messages-caption-" + index
                Layout.fillWidth: true
                placeholderText: index < screen.placeholders.length ? screen.placeholders[index] : ""
                text: index < screen.captions.length ? screen.captions[index] : ""
                font: DSTypography.body
                color: DSPalette.textPrimary
                placeholderTextColor: DSPalette.textSecondary
                selectByMouse: true
                inputMethodHints: screen.capitalizes(index) ? Qt.ImhUppercaseOnly : Qt.ImhNone
                EnterKey.type: isLast ? Qt.EnterKeySend : Qt.EnterKeyNext
                background: Rectangle {
                    implicitHeight: 36
                    radius: 8
                    color: DSPalette.surface
                    border.width: field.activeFocus ? 2 : 1
                    border.color: field.activeFocus ? DSPalette.accent : DSPalette.separator
                }
                onTextEdited: {
                    // A line in capitals gets capitals as they are typed, wherever the cursor is. The field
                    // follows the composer's caption, so the cursor is put back after the new text arrives.
                    const typed = screen.capitalizes(index) ? text.toUpperCase() : text
                    const cursor = typed === text ? cursorPosition
                                                  : text.substring(0, cursorPosition).toUpperCase().length
                    screen.viewModel.setCaption(index, typed)
                    cursorPosition = Math.min(cursor, length)
                }
                onAccepted: {
                    if (!isLast)
                        screen.focusLine(index + 1)
                    else
                        screen.startSend()
                }
                onActiveFocusChanged: {
                    if (activeFocus)
                        screen.focused = index
                    else if (screen.focused === index)
                        screen.focused = null
                }
                Component.onCompleted: if (screen.focused === index) forceActiveFocus()
            }
        }

        Loader {
            objectName: "messages-style-panel"
            Layout.fillWidth: true
            active: screen.hasStylePanel
            visible: active
            sourceComponent: Rectangle {
                readonly property int line: screen.selectedLine
                readonly property var style: screen.styles[line]
                implicitHeight: panel.implicitHeight + 24
                radius: 14
                color: DSPalette.surface

                ColumnLayout {
                    id: panel
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 4

                    Label {
                        objectName: "messages-style-heading"
                        Layout.fillWidth: true
                        text: (line < screen.placeholders.length ? screen.placeholders[line] : "").toUpperCase()
                        textFormat: Text.PlainText
                        font.family: DSTypography.caption.family
                        font.pixelSize: DSTypography.caption.pixelSize
                        font.weight: Font.ExtraBold
                        color: DSPalette.textSecondary
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        DSSymbol {
                            name: "textformat.size.smaller"
                            color: DSPalette.textSecondary
                            pointSize: DSTypography.body.pixelSize
                            Accessible.ignored: true
                        }
                        Slider {
                            objectName: "messages-size"
                            Layout.fillWidth: true
                            from: screen.viewModel.smallestCaptionSize
                            to: screen.viewModel.largestCaptionSize
                            stepSize: 0
                            value: style.size
                            Accessible.name: qsTranslate("Daduzed", "Size")
                            onMoved: screen.viewModel.setStyleSize(line, value)
                        }
                        DSSymbol {
                            name: "textformat.size.larger"
                            color: DSPalette.textSecondary
                            pointSize: DSTypography.body.pixelSize
                            Accessible.ignored: true
                        }
                    }

                    ColorSwatches {
                        Layout.fillWidth: true
                        selected: style.fill
                        onSelect: color => screen.viewModel.setStyleFill(line, color.red, color.green, color.blue,
                                                                        color.alpha)
                    }
                }
            }
        }

        DSFunButton {
            id: sendButton
            objectName: "messages-send"
            Layout.fillWidth: true
            enabled: screen.viewModel.canSend
            opacity: enabled || screen.viewModel.isRendering ? 1 : 0.5
            text: qsTranslate("Daduzed", "Put it in the message 😂")
            Accessible.name: text
            contentItem: Item {
                implicitHeight: label.implicitHeight
                Text {
                    id: label
                    anchors.fill: parent
                    visible: !screen.viewModel.isRendering
                    text: sendButton.text
                    font: sendButton.font
                    color: DSPalette.funInk
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                }
                BusyIndicator {
                    objectName: "messages-rendering"
                    anchors.centerIn: parent
                    height: parent.height
                    width: height
                    visible: screen.viewModel.isRendering
                    running: visible
                }
            }
            onClicked: screen.startSend()
        }
    }
}
