import QtQuick
import DesignSystem

// A picture from a URL, loaded through the engine's image pipeline: the skeleton while loading, the picture
// once loaded (its still first frame with reduce motion), the skeleton with a "photo" symbol on failure.
Item {
    id: root

    property url url
    property int maxPixelSize: 0
    property int contentMode: AnimatedImageView.Fit
    property ImageFilter filter: null
    readonly property int phase: loader.phase
    readonly property RemoteImageLoader loader: loader

    // After each successful load, with the image's size in points.
    signal load(size imageSize)

    RemoteImageLoader {
        id: loader
        url: root.url
        maxPixelSize: root.maxPixelSize
        filter: root.filter
        onLoad: imageSize => root.load(imageSize)
    }

    Rectangle {
        objectName: "remoteImagePlaceholder"
        anchors.fill: parent
        color: DSPalette.skeleton
        visible: loader.phase !== RemoteImageLoader.Loaded
    }

    DSSymbol {
        objectName: "remoteImageFailure"
        anchors.centerIn: parent
        name: "photo"
        color: DSPalette.textSecondary
        pointSize: Math.round(DSTypography.body.pixelSize * 1.3)
        visible: loader.phase === RemoteImageLoader.Failed
        Accessible.ignored: true
    }

    AnimatedImageView {
        objectName: "remoteImageView"
        anchors.fill: parent
        visible: loader.phase === RemoteImageLoader.Loaded
        image: DSSettings.reduceMotion ? loader.still : loader.image
        contentMode: root.contentMode
    }
}
