/*
 * Writes the _GTK_THEME_VARIANT property of a native X11 window through libxcb functions looked up
 * at run time. The function table is filled once, when a call first gets as far as having an X11
 * connection, and is shared by later calls. apply() first leaves when there is nothing to set,
 * then asks the server for the property's atom, stores the variant under it and flushes. A missing
 * library function or atom ends in an Error.
 */
#include "features/setting/title_bar_brightness.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>

namespace {
// The few libxcb calls needed here, bound from the library the xcb platform plugin has
// already loaded, so the program does not link the X11 client library itself.
struct XcbInternAtomCookie {
    unsigned int sequence;
};
// libxcb fills this memory itself, so order and widths must match its own reply struct: atom is
// read at byte offset 8.
struct XcbInternAtomReply {
    uint8_t responseType;
    uint8_t pad0;
    uint16_t sequence;
    uint32_t length;
    uint32_t atom;
};
struct XcbVoidCookie {
    unsigned int sequence;
};
constexpr uint8_t kPropModeReplace = 0;
constexpr uint32_t kAtomString = 31;

struct Xcb {
    using InternAtom = XcbInternAtomCookie (*)(void*, uint8_t, uint16_t, const char*);
    using InternAtomReply = XcbInternAtomReply* (*)(void*, XcbInternAtomCookie, void**);
    using ChangeProperty = XcbVoidCookie (*)(void*, uint8_t, uint32_t, uint32_t, uint32_t, uint8_t, uint32_t,
                                              const void*);
    using Flush = int (*)(void*);

    InternAtom internAtom = nullptr;
    InternAtomReply internAtomReply = nullptr;
    ChangeProperty changeProperty = nullptr;
    Flush flush = nullptr;

    static const Xcb& instance()
    {
        // A failed lookup is kept as well: the functions stay null for the rest of the run and
        // later calls do not retry.
        static const Xcb xcb = [] {
            Xcb x;
            // RTLD_NOLOAD only finds a copy that is already loaded; the second attempt really
            // loads it. The handle is not closed, which keeps the function pointers valid.
            void* lib = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
            if (!lib)
                lib = ::dlopen("libxcb.so.1", RTLD_NOW);
            if (!lib)
                return x;
            x.internAtom = reinterpret_cast<InternAtom>(::dlsym(lib, "xcb_intern_atom"));
            x.internAtomReply = reinterpret_cast<InternAtomReply>(::dlsym(lib, "xcb_intern_atom_reply"));
            x.changeProperty = reinterpret_cast<ChangeProperty>(::dlsym(lib, "xcb_change_property"));
            x.flush = reinterpret_cast<Flush>(::dlsym(lib, "xcb_flush"));
            return x;
        }();
        return xcb;
    }
    bool usable() const { return internAtom && internAtomReply && changeProperty && flush; }
};
} // namespace

namespace TitleBarBrightness {

void apply(QWindow* window, bool dark)
{
    if (!window)
        return;
    // Only an X11 window has the hint. Other platforms (Wayland, offscreen) may still answer
    // the X11 interface without a display behind it: nothing to set there either.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    void* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const Xcb& xcb = Xcb::instance();
    if (!xcb.usable())
        throw Error("the X11 client library is not available");

    static const char kName[] = "_GTK_THEME_VARIANT";
    // The 0 lets the server create the atom if no client has named it yet. The length leaves out
    // the terminating NUL: 19 - 1 = 18. Fetching the reply waits for the server.
    XcbInternAtomReply* reply =
        xcb.internAtomReply(connection, xcb.internAtom(connection, 0, sizeof kName - 1, kName), nullptr);
    if (!reply)
        throw Error("the X11 server did not name _GTK_THEME_VARIANT");
    const uint32_t atom = reply->atom;
    // libxcb allocates the reply with malloc and hands it over, so the atom is copied out before
    // free.
    std::free(reply);

    const QByteArray variant = dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
    // Format 8 means the length counts bytes: 4 for "dark", 5 for "light". winId() creates the
    // native window if it does not exist yet.
    xcb.changeProperty(connection, kPropModeReplace, static_cast<uint32_t>(window->winId()), atom, kAtomString, 8,
                       static_cast<uint32_t>(variant.size()), variant.constData());
    // Requests wait in the connection's buffer; without the flush the title bar could change only
    // at some later request.
    xcb.flush(connection);
}

} // namespace TitleBarBrightness
