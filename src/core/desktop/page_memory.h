#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <chrono>

// Gives back what a large page took once it has closed. A page of thousands of rows with flag
// images and text in many scripts fills caches that outlive it (compiled components, decoded
// images, glyph textures, script objects waiting for a collection) and leaves the heap with
// freed memory the allocator keeps; none of it is needed on the home screen. After the page
// has gone and the program has been idle for a moment, the caches are dropped and the free
// memory returned to the system. Reopening the page builds what it needs again.
class PageMemory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // How long after the page has gone the release waits: longer than a transition, so that
    // a page opened again at once finds its caches still there.
    static constexpr std::chrono::milliseconds kIdleDelay{600};
    // Between dropping the caches and handing the heap back: a frame is drawn meanwhile, at
    // which the render thread frees the page's nodes and textures, and the objects the
    // collection let go are deleted.
    static constexpr std::chrono::milliseconds kTrimDelay{200};

    explicit PageMemory(QObject* parent = nullptr);

    // Called as a page that fills such caches is destroyed; calls close together give one
    // release.
    Q_INVOKABLE void pageClosed();
    // Releases now, with `engine` (may be null) and the program's window.
    static void release(QQmlEngine* engine);
    // Hands the heap's free memory back to the system.
    static void trimHeap();

    bool isPending() const { return m_idle.isActive() || m_trim.isActive(); }

private:
    QTimer m_idle;
    QTimer m_trim;
};
