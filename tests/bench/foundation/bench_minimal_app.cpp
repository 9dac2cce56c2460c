// The start-up benchmark's main floor: a minimal Qt Quick application with the same kinds of
// parts as the program (an ApplicationWindow in a control style, an SVG image, a 200-row list
// and a tray icon), linking only what those parts need. Like the program under
// HALVIX_EXIT_AFTER_FIRST_FRAME=1, it prints "first_frame_ms=<ms since the process started>"
// after its first frame and exits with status 0.
#include "floor_first_frame.h"

#include <QApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QUrl>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QString svg = QStringLiteral(HALVIX_MINIMAL_APP_SVG);

    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("svgPath"), QUrl::fromLocalFile(svg));
    engine.loadData(R"(import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 390
    height: 800
    header: ToolBar {
        Label { anchors.centerIn: parent; text: "Halvix"; font.pixelSize: 20 }
    }
    Image {
        id: logo
        anchors.horizontalCenter: parent.horizontalCenter
        source: svgPath
        sourceSize: Qt.size(96, 96)
    }
    ListView {
        anchors.top: logo.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: 200
        delegate: ItemDelegate { width: ListView.view.width; text: "Row " + index }
    }
})");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window)
        return 1;

    QSystemTrayIcon tray{QIcon(svg)};
    tray.show();

    return showAndReportFirstFrame(window);
}
