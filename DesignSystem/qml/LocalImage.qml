import QtQuick
import DesignSystem

// Picture bytes already in memory, decoded off the main thread; the surface colour until (or unless) they
// decode. With reduce motion an animation shows its still first frame.
Item {
    id: root

    property alias imageData: loader.data
    property alias maxPixelSize: loader.maxPixelSize
    property int contentMode: AnimatedImageView.Fit
    readonly property LocalImageLoader loader: loader

    LocalImageLoader {
        id: loader
    }

    Rectangle {
        objectName: "localImagePlaceholder"
        anchors.fill: parent
        color: DSPalette.surface
        visible: !loader.hasImage
    }

    AnimatedImageView {
        objectName: "localImageView"
        anchors.fill: parent
        visible: loader.hasImage
        image: DSSettings.reduceMotion ? loader.still : loader.image
        contentMode: root.contentMode
    }
}
