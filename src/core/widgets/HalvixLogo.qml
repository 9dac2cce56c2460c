import QtQuick
import Halvix

// The product logo: 0.27 of the view width (counted as at most 430), 5.282 times as wide as high.
AppImage {
    objectName: "halvixLogo"
    path: "assets/images/halvix_logo.svg"
    color: Theme.scheme.logoDefault
    fit: Image.PreserveAspectFit
    width: 0.27 * Math.min(Theme.viewSize.width, 430)
    height: width / 5.282
}
