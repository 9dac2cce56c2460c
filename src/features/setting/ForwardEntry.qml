import QtQuick
import Halvix

// An entry that opens another page: icon, label and a forward arrow at the end.
AppTile {
    width: parent ? parent.width : 358
    trailing: Component {
        AppImage { path: "assets/images/arrow_forward.svg"; width: 20; height: 20 }
    }
}
