#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>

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

signals:
    // The user asked to close the window; it stays open until a listener acts.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickWindow> m_window;
    QPointer<QObject> m_watched; // the same window, as the object the filter watches
};
