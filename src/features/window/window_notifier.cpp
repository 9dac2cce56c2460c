/*
 * Shows, hides and ends the program's window, and decides what a close request does. attach()
 * connects to the window's close signal and detach() undoes that. quit() detaches for good,
 * because it first clears m_closePrevented, which attach() checks.
 */
#include "features/window/window_notifier.h"

#include "core/desktop/desktop_window.h"
#include "features/system_tray/system_tray_notifier.h"

#include <QCoreApplication>
#include <QQuickWindow>

namespace {
// Counted across instances so that anyAttached() can answer without one; m_attached lets an
// instance add at most one.
int attachedWrappers = 0;
}

WindowNotifier::WindowNotifier()
    : WindowNotifier(&DesktopWindow::instance(), [](int code) { QCoreApplication::exit(code); })
{
}

WindowNotifier::WindowNotifier(DesktopWindow* window, std::function<void(int)> exit)
    : m_window(window)
    , m_exit(std::move(exit))
{
    m_window->afterFirstFrame(this, [this] {
        m_firstFrameShown = true;
        emit firstFrameShownChanged();
    });
}

WindowNotifier::~WindowNotifier() { detach(); }

void WindowNotifier::open()
{
    m_window->show();
    m_window->focus();
}

void WindowNotifier::closeToTray() { m_window->hide(); }

void WindowNotifier::quit()
{
    m_closePrevented = false;
    detach();
    if (QQuickWindow* window = m_window->window()) {
        // The filter goes first, so m_window does not see the events that destroying the window
        // sends.
        window->removeEventFilter(m_window);
        // Nothing the window does on its way out may keep the program from ending.
        try {
            window->destroy();
        } catch (...) {
        }
    }
    m_exit(0);
}

void WindowNotifier::attach()
{
    if (m_attached || !m_closePrevented)
        return;
    m_attached = true;
    ++attachedWrappers;
    m_closeConnection = connect(m_window, &DesktopWindow::closeRequested, this, &WindowNotifier::onCloseRequested);
}

void WindowNotifier::detach()
{
    if (!m_attached)
        return;
    m_attached = false;
    --attachedWrappers;
    disconnect(m_closeConnection);
}

void WindowNotifier::onCloseRequested()
{
    if (!m_closePrevented)
        return;
    SystemTrayNotifier* tray = StateContainer::instance().read<SystemTrayNotifier>();
    // Hiding the window without a tray would leave the user no icon to bring it back with.
    if (tray->isTrayAvailable())
        closeToTray();
    else
        tray->quit();
}

bool WindowNotifier::anyAttached() { return attachedWrappers > 0; }
