import QtQuick
import Halvix

// A text button of the censored-region dialog: on its light background in both themes, so it
// is highlighted with the light theme's hover colour.
DialogTextButton {
    id: button
    focusRingColor: Theme.scheme.censoredDialogFocusRing

    background: Rectangle {
        radius: 8
        color: button.pressed || button.hovered ? Theme.scheme.censoredDialogHover : "transparent"
    }
}
