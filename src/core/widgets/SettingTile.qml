import QtQuick
import QtQuick.Templates as T
import Halvix

// A settings block: icon and label, the value below (shrinking from 16 to 14 to fit) with
// the actions, and an optional subtitle. A tap anywhere calls `whenTapped`.
T.AbstractButton {
    id: root

    property string label
    property string subtitle
    property string value
    property Component valueWidget: null
    property var leadingIcon: null
    // The icon and the value made by the caller as objects, for parts that bind to the
    // caller's own ids (see PartHolder).
    property Item leadingPart: null
    property Item valuePart: null
    property alias actions: actionRow.children
    property var whenTapped: null
    // What a screen reader says as the tile's value; a caller that shows its value through
    // `valueWidget` names it here.
    property string accessibleValue: value

    objectName: "settingTile"
    enabled: typeof whenTapped === "function"
    hoverEnabled: true
    leftPadding: 16
    rightPadding: 16
    topPadding: 10
    bottomPadding: 10
    implicitWidth: 390
    implicitHeight: column.implicitHeight + topPadding + bottomPadding
    Accessible.role: Accessible.Button
    Accessible.name: accessibleValue.length > 0 ? label + ": " + accessibleValue : label
    Accessible.description: subtitle

    // Keyboard and screen reader reach the same action as a click.
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.onPressAction: if (root.enabled) root.clicked()

    onClicked: root.whenTapped.call(null)

    // A plain child in the padding rather than the contentItem: the parts have ids, which a
    // deferred contentItem cannot hold.
    Column {
        id: column
        x: root.leftPadding
        y: root.topPadding
        width: root.availableWidth
        spacing: 0

        Row {
            width: column.width
            spacing: 8
            Item {
                width: 24
                height: 24
                Loader {
                    anchors.fill: parent
                    active: root.leadingIcon instanceof Component
                    sourceComponent: active ? root.leadingIcon : null
                }
                PartHolder {
                    anchors.fill: parent
                    stretch: true
                    part: root.leadingPart
                }
                AppImage {
                    visible: root.leadingPart === null && typeof root.leadingIcon === "string" && root.leadingIcon.length > 0
                    path: visible ? root.leadingIcon : ""
                    width: 24
                    height: 24
                }
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                // Beside the icon, wrapping when long. A label may be a name the user chose (a
                // server's nickname): past two lines it is cut, so it never runs past the tile.
                width: column.width - 32
                text: root.label
                font: Theme.text.labelLarge
                color: Theme.colors.textSecondary
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Row {
            // Indented past the icon, on the side the icon is on in either reading direction.
            x: LayoutMirroring.enabled ? 0 : 32
            width: column.width - 32
            spacing: 4
            Loader {
                width: parent.width - actionRow.width - (actionRow.width > 0 ? parent.spacing : 0)
                anchors.verticalCenter: parent.verticalCenter
                active: root.valueWidget !== null
                visible: active
                sourceComponent: root.valueWidget
            }
            PartHolder {
                width: parent.width - actionRow.width - (actionRow.width > 0 ? parent.spacing : 0)
                anchors.verticalCenter: parent.verticalCenter
                stretch: true
                part: root.valuePart
            }
            AppText {
                objectName: "settingValue"
                width: parent.width - actionRow.width - (actionRow.width > 0 ? parent.spacing : 0)
                anchors.verticalCenter: parent.verticalCenter
                visible: root.valueWidget === null && root.valuePart === null
                text: root.value
                font: Theme.text.titleMedium
                color: Theme.colors.textPrimary
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 14
                height: 24
                verticalAlignment: Text.AlignVCenter
            }
            Row {
                id: actionRow
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        AppText {
            x: LayoutMirroring.enabled ? 0 : 32
            width: column.width - 32
            visible: root.subtitle.length > 0
            text: KitText.capitalized(root.subtitle)
            font: Theme.text.labelLarge
            color: Theme.colors.textSecondary
        }
    }

    background: Rectangle {
        radius: 16
        color: root.pressed ? Theme.colors.bgCallout : root.hovered && root.enabled ? Theme.scheme.hover : "transparent"
    }

    FocusRing { shown: root.visualFocus; controlRadius: 16 }
}
