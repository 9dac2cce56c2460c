#pragma once

#include "core/common/state_container.h"

#include <QObject>
#include <QQmlEngine>
#include <functional>

class DesktopWindow;

// The window operations of the tray and the window wrapper: bring the window back, hide it
// to the tray, and end the program. While a window wrapper is attached, a close request hides
// the window when the tray is there and quits the way the tray's quit does when it is not.
class WindowNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(WindowNotifier)

    // The window has put its first frame on screen, or stopped waiting for it: what that frame
    // does not show (the tray) is set up from then on.
    Q_PROPERTY(bool firstFrameShown READ firstFrameShown NOTIFY firstFrameShownChanged)

public:
    // For tests: another window and another way to end the program.
    WindowNotifier(DesktopWindow* window, std::function<void(int)> exit);
    ~WindowNotifier() override;

    // Shows the window, then gives it the focus.
    Q_INVOKABLE void open();
    Q_INVOKABLE void closeToTray();
    // Stops intercepting close requests, destroys the window and ends the program with 0.
    Q_INVOKABLE void quit();

    // The window wrapper's listener: called when it is shown and when it goes away.
    Q_INVOKABLE void attach();
    Q_INVOKABLE void detach();
    bool isAttached() const { return m_attached; }

    // Whether closing is intercepted: true until quit.
    bool isClosePrevented() const { return m_closePrevented; }

    // A close request of the window, while a wrapper is attached.
    void onCloseRequested();

    // Whether any window wrapper listens for close requests; start-up quits on a close
    // request until one does.
    static bool anyAttached();

    bool firstFrameShown() const { return m_firstFrameShown; }

signals:
    void firstFrameShownChanged();

private:
    // Made by the state container only: QML must reach the container's instance through
    // create(), which it ignores when a public default constructor exists.
    friend class StateContainer;
    // The program's window; the process ends through QCoreApplication::exit.
    WindowNotifier();

    DesktopWindow* m_window;
    std::function<void(int)> m_exit;
    QMetaObject::Connection m_closeConnection;
    bool m_attached = false;
    bool m_closePrevented = true;
    bool m_firstFrameShown = false;
};
