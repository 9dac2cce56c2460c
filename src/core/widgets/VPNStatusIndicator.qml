import QtQuick
import Halvix

// The tunnel status image: connected, disconnected (tinted), or connecting for the other states.
AppImage {
    id: root

    // A VPNStatus (its index or name).
    property var status: 1

    objectName: "vpnStatusIndicator"
    path: AppImagePaths.vpnStatusImage(status)
    useThemeColor: false
    color: AppImagePaths.vpnStatusTinted(status) ? Theme.scheme.statusDisconnectedIcon : "transparent"
    width: 24
    height: 24
}
