import QtQuick
import Halvix

// A tile that opens a link: the outside-browser mark on the right and the link as tooltip.
// A tap calls `open` with the url when given; otherwise it asks for the url to be opened
// through `linkRequested`, which the caller connects to the program's link opener.
AppTile {
    id: root

    property string url
    property var open: null
    signal linkRequested(string url)

    objectName: "appLinkTile"
    tooltip: url
    whenPressed: function() {
        if (typeof root.open === "function")
            root.open(root.url)
        else
            root.linkRequested(root.url)
    }
    trailing: Component {
        AppImage { path: "assets/images/outside_brower.svg"; width: 20; height: 20 }
    }
}
