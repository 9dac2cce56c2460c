#include "core/utils/window_class.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <cstdint>
#include <dlfcn.h>

namespace {
// xcb_change_property, bound from the library the xcb platform plugin has already loaded so
// the program does not link the X11 client library itself.
struct XcbVoidCookie {
    unsigned int sequence;
};
using ChangeProperty = XcbVoidCookie (*)(void*, uint8_t, uint32_t, uint32_t, uint32_t, uint8_t, uint32_t, const void*);
using Flush = int (*)(void*);
constexpr uint8_t kPropModeReplace = 0;
constexpr uint32_t kAtomString = 31;
constexpr uint32_t kAtomWmClass = 67;

void setClass(QWindow* window)
{
    static ChangeProperty changeProperty = nullptr;
    static Flush flush = nullptr;
    static const bool bound = [] {
        void* lib = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            return false;
        changeProperty = reinterpret_cast<ChangeProperty>(::dlsym(lib, "xcb_change_property"));
        flush = reinterpret_cast<Flush>(::dlsym(lib, "xcb_flush"));
        return changeProperty && flush;
    }();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    void* connection = x11 ? x11->connection() : nullptr;
    if (!bound || !connection)
        return;
    // The instance part stays what the toolkit sets: the resource name, else the program's file name.
    QByteArray instance = qgetenv("RESOURCE_NAME");
    if (instance.isEmpty())
        instance = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLocal8Bit();
    const QByteArray value = instance + '\0' + QByteArray(WindowClass::kClassName) + '\0';
    changeProperty(connection, kPropModeReplace, static_cast<uint32_t>(window->winId()), kAtomWmClass, kAtomString, 8,
                   static_cast<uint32_t>(value.size()), value.constData());
    flush(connection);
}

// Sets the class as soon as a window has its native surface, before it is first mapped.
class SurfaceWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto* window = qobject_cast<QWindow*>(watched))
                setClass(window);
        }
        return false;
    }
};
} // namespace

namespace WindowClass {

void install()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    qGuiApp->installEventFilter(new SurfaceWatcher(qGuiApp));
}

} // namespace WindowClass
