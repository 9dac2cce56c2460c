#include "core/desktop/page_memory.h"

#include "core/desktop/desktop_window.h"

#include <QQuickWindow>
#include <QtGui/private/qfontengine_p.h>
#include <QtQuick/private/qquickpixmapcache_p.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

PageMemory::PageMemory(QObject* parent) : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleDelay);
    m_trim.setSingleShot(true);
    m_trim.setInterval(kTrimDelay);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        release(qmlEngine(this));
        m_trim.start();
    });
    connect(&m_trim, &QTimer::timeout, this, &PageMemory::trimHeap);
}

void PageMemory::pageClosed()
{
    m_trim.stop();
    m_idle.start();
}

void PageMemory::release(QQmlEngine* engine)
{
    if (engine) {
        // Script objects first: they hold the page's last items and the components they came from.
        engine->collectGarbage();
        engine->trimComponentCache();
    }
    // Images no item shows any more.
    QQuickPixmap::purgeCache();
    if (QQuickWindow* window = DesktopWindow::instance().window()) {
        window->releaseResources();
        // The glyph caches of faces only the page drew with (its weights, the faces its texts
        // fell back to), each with its texture and its face: the scene graph keeps them for
        // the window's life unless told that the fonts changed, and then drops at the next
        // synchronisation those no text on screen draws with. The texts on screen keep theirs.
        QMetaObject::invokeMethod(window, "handleFontDatabaseChanged");
        // The scene graph's share of the page (its nodes, their glyph runs and textures) goes
        // at the next frame's synchronisation, and nothing on screen may ask for one.
        window->update();
    }
    // Faces the page's texts fell back to (other scripts, symbols) that no shown text uses.
    QFontCache::instance()->clear();
}

void PageMemory::trimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
