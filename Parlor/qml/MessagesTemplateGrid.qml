import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import DesignSystem
import Parlor

// The template grid: the kind picker and the search field over the templates of the composer's list, page by
// page. Loads 0.35 s after it appears and after each change of kind or search text.
Item {
    id: grid
    objectName: "messages-grid"

    required property QtObject viewModel
    required property var expand

    readonly property string stateKind: viewModel.stateKind

    DebouncedLoad {
        id: debounce
        composer: grid.viewModel
        // The raw text: a trailing space is a change too.
        key: grid.viewModel.kind + "|" + grid.viewModel.query
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            spacing: 8

            Rectangle {
                id: kindPicker
                objectName: "messages-kind"
                // Shares the row with the search field, never wider than 200 points.
                Layout.fillWidth: true
                Layout.preferredWidth: 200
                Layout.maximumWidth: 200
                implicitHeight: 32
                radius: 8
                color: DSPalette.surface
                border.width: 1
                border.color: DSPalette.separator
                Accessible.role: Accessible.PageTabList
                Accessible.name: qsTranslate("Daduzed", "Kind")

                Row {
                    anchors.fill: parent
                    anchors.margins: 2
                    Repeater {
                        model: [
                            { kind: "memes", title: qsTranslate("Daduzed", "😂 Memes") },
                            { kind: "gifs", title: qsTranslate("Daduzed", "🎞️ GIFs") }
                        ]
                        delegate: AbstractButton {
                            required property var modelData
                            objectName: "messages-kind-" + modelData.kind
                            width: (kindPicker.width - 4) / 2
                            height: kindPicker.height - 4
                            checkable: true
                            checked: grid.viewModel.kind === modelData.kind
                            text: modelData.title
                            Accessible.role: Accessible.PageTab
                            Accessible.name: text
                            Accessible.selected: checked
                            onClicked: grid.viewModel.kind = modelData.kind
                            background: Rectangle {
                                radius: 6
                                color: parent.checked ? DSPalette.accent : "transparent"
                            }
                            contentItem: Text {
                                text: parent.text
                                textFormat: Text.PlainText
                                font: DSTypography.callout
                                color: parent.checked ? DSPalette.onAccent : DSPalette.textPrimary
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            TextField {
                id: search
                objectName: "messages-search"
                Layout.fillWidth: true
                Layout.preferredWidth: 200
                placeholderText: qsTranslate("Daduzed", "Search")
                text: grid.viewModel.query
                font: DSTypography.body
                color: DSPalette.textPrimary
                placeholderTextColor: DSPalette.textSecondary
                selectByMouse: true
                inputMethodHints: Qt.ImhNoPredictiveText
                EnterKey.type: Qt.EnterKeySearch
                background: Rectangle {
                    implicitHeight: 32
                    radius: 8
                    color: DSPalette.surface
                    border.width: 1
                    border.color: DSPalette.separator
                }
                onTextEdited: grid.viewModel.query = text
                // Return only ends editing; the debounced load follows the text.
                onAccepted: grid.forceActiveFocus()
                onActiveFocusChanged: if (activeFocus) grid.expand()
            }
        }

        Item {
            id: results
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "messages-loading"
                anchors.centerIn: parent
                running: visible
                visible: grid.stateKind === "loading"
            }

            DSMessageView {
                objectName: "messages-empty"
                anchors.fill: parent
                visible: grid.stateKind === "empty"
                symbol: "magnifyingglass"
                title: qsTranslate("Daduzed", "Nothing for that")
                message: qsTranslate("Daduzed", "Try another word")
            }

            DSMessageView {
                objectName: "messages-failed"
                anchors.fill: parent
                visible: grid.stateKind === "failed"
                symbol: "wifi.exclamationmark"
                title: qsTranslate("Daduzed", "Couldn't load memes")
                message: qsTranslate("Daduzed", "Check your connection.")
                actionTitle: qsTranslate("Daduzed", "Try again")
                // At once, without the debounce.
                action: function () { grid.viewModel.loadFirstPage() }
            }

            GridView {
                id: templates
                objectName: "messages-templates"
                anchors.fill: parent
                visible: grid.stateKind === "ready"
                clip: true
                // The columns' spacing rides on the right of every cell, so the last one's sits in the margin.
                leftMargin: 12
                rightMargin: 12 - columns.spacing
                bottomMargin: 12
                cellWidth: columns.columnWidth + columns.spacing
                cellHeight: columns.columnWidth + columns.spacing
                // Cells exist only while on screen: each appearance asks for the next page near the end.
                cacheBuffer: 0
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                TemplateGridLayout {
                    id: columns
                    availableWidth: templates.width - 24
                }

                model: TemplateListModel {
                    id: rows
                    templates: grid.viewModel.templates
                    loadingTiles: grid.viewModel.isLoadingMore ? 3 : 0
                }

                delegate: Item {
                    id: cell
                    required property int index
                    required property bool isTile
                    required property int templateIndex
                    required property string title
                    required property url thumbnailURL
                    width: columns.columnWidth
                    height: columns.columnWidth

                    Rectangle {
                        objectName: "messages-loading-tile"
                        anchors.fill: parent
                        visible: cell.isTile
                        radius: 8
                        color: DSPalette.skeleton
                        Accessible.ignored: true
                    }

                    AbstractButton {
                        objectName: "messages-template"
                        anchors.fill: parent
                        visible: !cell.isTile
                        enabled: !cell.isTile
                        Accessible.role: Accessible.Button
                        Accessible.name: cell.title.length > 0 ? cell.title : qsTranslate("Daduzed", "Template")
                        // The whole square takes taps, loaded or not.
                        background: Item {}
                        contentItem: Item {
                            RemoteImage {
                                anchors.fill: parent
                                url: cell.isTile ? "" : cell.thumbnailURL
                                maxPixelSize: 240
                                contentMode: AnimatedImageView.Fill
                                clip: true
                            }
                            DSCornerMask {
                                anchors.fill: parent
                                radius: 8
                                color: DSPalette.background
                            }
                        }
                        onClicked: {
                            grid.expand()
                            grid.viewModel.chooseAt(cell.templateIndex)
                        }
                    }

                    Component.onCompleted: if (!cell.isTile) grid.viewModel.templateAppearedAt(cell.templateIndex)
                }
            }
        }
    }
}
