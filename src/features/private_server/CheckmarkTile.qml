import QtQuick
import Halvix

// One feature line of a provider card: a check mark and a wrapping text.
Row {
    id: root

    property string text

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    AppImage {
        path: "assets/images/checkmark.svg"
        useThemeColor: false
        width: 24
        height: 24
    }
    AppText {
        width: root.width - 32
        text: root.text
        font: Theme.text.bodyMedium
        wrapMode: Text.Wrap
    }
}
