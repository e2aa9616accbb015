import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import DesignSystem

// The playful button: its label on a sun-to-orange capsule, the full available width and at least 58 points
// tall; it shrinks to 94 % while pressed and springs back on release.
Button {
    id: control

    Layout.fillWidth: true
    implicitWidth: Math.max(DSMetrics.funButtonHeight * 2, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(DSMetrics.funButtonHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: DSMetrics.spacing.xLarge
    rightPadding: DSMetrics.spacing.xLarge
    font: DSTypography.headline
    scale: press.value

    DSSpring {
        id: press
        target: control.down ? 0.94 : 1
        response: control.pressSpring.response
        dampingFraction: control.pressSpring.dampingFraction
    }
    readonly property var pressSpring: DSMotion.pressSpring()

    contentItem: Text {
        text: control.text
        font: control.font
        color: DSPalette.funInk
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: height / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: DSPalette.funSun }
            GradientStop { position: 1; color: DSPalette.funOrange }
        }
    }
}
