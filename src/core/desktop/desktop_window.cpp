#include "core/desktop/desktop_window.h"

#include "core/widgets/focus_in_view.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <utility>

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
    FocusInView::install(window);
    // A window of its own has its own first frame.
    m_firstFrameShown = false;
    disconnect(m_firstFrameWait);
    m_firstFrameWait =
        connect(window, &QQuickWindow::frameSwapped, this, &DesktopWindow::onFirstFrame, Qt::SingleShotConnection);
    if (firstShow == FirstShow::byCaller)
        return;
    QTimer::singleShot(0, this, [this] {
        show();
        focus();
    });
}

void DesktopWindow::afterFirstFrame(QObject* context, std::function<void()> work)
{
    if (m_firstFrameShown) {
        QTimer::singleShot(0, context, std::move(work));
        return;
    }
    // Whichever comes first, the frame or the time limit, runs it; the other finds it gone.
    auto pending = std::make_shared<std::function<void()>>(std::move(work));
    const auto runOnce = [pending] {
        if (auto todo = std::exchange(*pending, {}))
            todo();
    };
    m_afterFirstFrame.emplace_back(context, runOnce);
    QTimer::singleShot(kFirstFrameWaitLimit, context, runOnce);
}

void DesktopWindow::onFirstFrame()
{
    m_firstFrameShown = true;
    // Each piece in a turn of its own, after the frame: none of them holds up the next event.
    for (auto& [context, work] : std::exchange(m_afterFirstFrame, {}))
        if (context)
            QTimer::singleShot(0, context, std::move(work));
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
