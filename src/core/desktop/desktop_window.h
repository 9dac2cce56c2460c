#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>
#include <functional>
#include <vector>

class QQuickWindow;

// The program's one window: fixed width, limited height, centred, no title, and a close
// request that is reported to listeners instead of closing it.
class DesktopWindow : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kSize{390, 800};
    static constexpr QSize kMinimumSize{390, 750};
    static constexpr QSize kMaximumSize{390, 800};

    static DesktopWindow& instance();

    // When the configured window first shows.
    enum class FirstShow {
        whenIdle, // shown and focused once the event loop runs
        byCaller, // left hidden: the caller shows it when it has something to show
    };

    // Applies the window options and intercepts closing (the call itself returns at once).
    void configure(QQuickWindow* window, FirstShow firstShow = FirstShow::whenIdle);
    QQuickWindow* window() const { return m_window; }

    void show();
    void hide();
    void focus();
    bool isVisible() const;

    // Runs `work` in an event-loop turn of its own once the configured window has put its first
    // frame on screen (in the next turn when it already has), or after kFirstFrameWaitLimit
    // if no frame comes: for start-up work the first frame need not wait for. Dropped if
    // `context` is destroyed first.
    void afterFirstFrame(QObject* context, std::function<void()> work);
    static constexpr int kFirstFrameWaitLimit = 1500;
    bool firstFrameShown() const { return m_firstFrameShown; }

signals:
    // The user asked to close the window; it stays open until a listener acts.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFirstFrame();

    QPointer<QQuickWindow> m_window;
    QPointer<QObject> m_watched; // the same window, as the object the filter watches
    bool m_firstFrameShown = false;
    QMetaObject::Connection m_firstFrameWait;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_afterFirstFrame;
};
