// The floor of the start-up benchmark: the smallest Qt Quick program that draws something,
// linking only the modules the program cannot start without (Gui, Qml, Quick). Like the
// program under HALVIX_EXIT_AFTER_FIRST_FRAME=1, it prints "first_frame_ms=<ms since the
// process started>" after its first frame and exits with status 0.
#include "floor_first_frame.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    // Hidden until its content exists, as the program's window is.
    engine.loadData(R"(import QtQuick
Window {
    width: 390
    height: 800
    Rectangle {
        anchors.fill: parent
        color: "white"
        Text { anchors.centerIn: parent; text: "Halvix"; font.pixelSize: 24 }
    }
})");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    return showAndReportFirstFrame(window);
}
