import QtQuick
import Halvix

// The root view. The stored settings decide the theme, the language and the layout
// direction (RootViewState); the application sits inside its wrappers, from the outside in:
// busy overlay, window wrapper, tray wrapper, screen-size scaler, translation wrapper.
Item {
    id: root
    objectName: "halvixApp"

    // Persian, Arabic, Urdu and Pashto lay the whole view out right to left.
    LayoutMirroring.enabled: RootViewState.rightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        objectName: "screenBackground"
        anchors.fill: parent
        color: Theme.scheme.screenBackground
    }

    WindowWrapper {
        id: windowWrapper
        objectName: "windowWrapper"
        anchors.fill: parent

        SystemTrayWrapper {
            id: trayWrapper
            objectName: "trayWrapper"
            anchors.fill: parent

            Item {
                id: screenScaler
                // Sizes are designed for 390 by 800; the theme scales them to this view.
                objectName: "screenScaler"
                anchors.fill: parent

                Binding {
                    target: Theme
                    property: "viewSize"
                    value: Qt.size(screenScaler.width, screenScaler.height)
                    when: screenScaler.width > 0 && screenScaler.height > 0
                }

                Item {
                    id: translationWrapper
                    // Texts follow the stored language: qsTrId bindings are evaluated again
                    // whenever RootViewState changes the current locale code.
                    objectName: "translationWrapper"
                    anchors.fill: parent

                    Item {
                        id: routeHost
                        objectName: "routeHost"
                        anchors.fill: parent

                        RouteStack {
                            anchors.fill: parent
                        }
                    }

                    // Built with the first snack bar, not with the first frame, and kept.
                    Loader {
                        id: snackBars
                        anchors.fill: parent
                        z: 1000
                        active: false
                        sourceComponent: Component { SnackBarHost {} }

                        function host() {
                            snackBars.active = true
                            return snackBars.item
                        }
                        Connections {
                            target: SnackBar
                            function onShowSnackBar(text) { snackBars.host().showSnackBar(text) }
                            function onShowSnackBarError(text) { snackBars.host().showSnackBarError(text) }
                        }
                    }
                }
            }
        }
    }

    // A change between the light and the dark theme fades over 200 ms.
    ThemeFade {
        objectName: "themeFade"
        anchors.fill: parent
        z: 999
    }

    Item {
        id: busyOverlayHost
        // Covers every screen and both wrappers; laid out left to right whatever the language.
        objectName: "busyOverlayHost"
        anchors.fill: parent
        z: 1000
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        // Loaded by path: the overlay's QML singleton shares its name. Built the first time a
        // screen asks for it, not with the first frame, and kept from then on.
        Loader {
            id: busyOverlay
            anchors.fill: parent
            active: false
            source: "qrc:/qt/qml/Halvix/core/widgets/BusyOverlay.qml"

            Component.onCompleted: {
                if (RootViewState.busy)
                    busyOverlay.active = true
            }
            Connections {
                target: RootViewState
                function onBusyChanged() {
                    if (RootViewState.busy)
                        busyOverlay.active = true
                }
            }
        }
        Binding {
            target: busyOverlay.item
            property: "shown"
            value: RootViewState.busy
            when: busyOverlay.status === Loader.Ready
        }
    }
}
