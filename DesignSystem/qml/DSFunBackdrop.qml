import QtQuick
import DesignSystem

// The full-screen playful backdrop: grape at the top fading to pink at the bottom.
Rectangle {
    anchors.fill: parent
    gradient: Gradient {
        GradientStop { position: 0; color: DSPalette.funGrape }
        GradientStop { position: 1; color: DSPalette.funPink }
    }
}
