#include "core/desktop/desktop_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

DesktopWindow& DesktopWindow::instance()
{
    static DesktopWindow w;
    return w;
}

void DesktopWindow::configure(QQuickWindow* window, FirstShow firstShow)
{
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_window = window;
    m_watched = window;
    window->setMinimumSize(kMinimumSize);
    window->setMaximumSize(kMaximumSize);
    window->resize(kSize);
    window->setTitle(QString());
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->setPosition(area.center() - QPoint(kSize.width() / 2, kSize.height() / 2));
    }
    window->installEventFilter(this);
    if (firstShow == FirstShow::byCaller)
        return;
    QTimer::singleShot(0, this, [this] {
        show();
        focus();
    });
}

bool DesktopWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as plain objects: the filter also sees events while the window is being torn
    // down, when it is no longer a QQuickWindow and must not be treated as one.
    if (event->type() == QEvent::Close && watched == m_watched.data()) {
        event->ignore();
        emit closeRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DesktopWindow::show()
{
    if (m_window)
        m_window->show();
}

void DesktopWindow::hide()
{
    if (m_window)
        m_window->hide();
}

void DesktopWindow::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->requestActivate();
}

bool DesktopWindow::isVisible() const { return m_window && m_window->isVisible(); }
