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

void DesktopWindow::configure(QQuickWindow* window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    window->setMinimumSize(kMinimumSize);
    window->setMaximumSize(kMaximumSize);
    window->resize(kSize);
    window->setTitle(QString());
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->setPosition(area.center() - QPoint(kSize.width() / 2, kSize.height() / 2));
    }
    window->installEventFilter(this);
    QTimer::singleShot(0, this, [this] {
        show();
        focus();
    });
}

bool DesktopWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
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
