import QtQuick
import Halvix

// The busy spinner of the loading overlay.
ProgressArc {
    objectName: "loadingIndicator"
    color: Theme.scheme.loadingIndicator
}
