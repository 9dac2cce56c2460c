#include "core/widgets/focus_in_view.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>

namespace FocusInView {
namespace {

// How far an area `size` long has to scroll so that [top, bottom), in the area's own
// coordinates, shows with kMargin to spare; its near edge first when it does not fit.
double shift(double top, double bottom, double size)
{
    if (top < kMargin)
        return top - kMargin;
    if (bottom > size - kMargin)
        return std::min(bottom - size + kMargin, top - kMargin);
    return 0;
}

// One direction of a Flickable, named by its properties.
struct Axis {
    const char* position;
    const char* origin;
    const char* extent;
    const char* leadingMargin;
    const char* trailingMargin;
};
constexpr Axis kVertical{"contentY", "originY", "contentHeight", "topMargin", "bottomMargin"};
constexpr Axis kHorizontal{"contentX", "originX", "contentWidth", "leftMargin", "rightMargin"};

void scroll(QQuickItem* area, const Axis& axis, double areaSize, double moveBy)
{
    if (moveBy == 0)
        return;
    const double origin = area->property(axis.origin).toDouble();
    const double first = origin - area->property(axis.leadingMargin).toDouble();
    const double last = std::max(first, origin + area->property(axis.extent).toDouble()
                                            + area->property(axis.trailingMargin).toDouble() - areaSize);
    const double now = area->property(axis.position).toDouble();
    const double to = std::clamp(now + moveBy, first, last);
    if (to != now)
        area->setProperty(axis.position, to);
}

// Scrolls the areas around `item`, innermost first.
void reveal(QQuickItem* item)
{
    if (!item || !item->isVisible())
        return;
    QQuickItem* child = item;
    for (QQuickItem* area = item->parentItem(); area; child = area, area = area->parentItem()) {
        if (!area->inherits("QQuickFlickable"))
            continue;
        // Only what lies on the area's content scrolls with it (not its scroll bars).
        if (child != area->property("contentItem").value<QQuickItem*>())
            continue;
        const QRectF shown = item->mapRectToItem(area, QRectF(0, 0, item->width(), item->height()));
        scroll(area, kVertical, area->height(), shift(shown.top(), shown.bottom(), area->height()));
        scroll(area, kHorizontal, area->width(), shift(shown.left(), shown.right(), area->width()));
    }
}

} // namespace

void install(QQuickWindow* window)
{
    QObject::connect(window, &QQuickWindow::activeFocusItemChanged, window, [window] {
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        reveal(window->activeFocusItem());
    });
}

} // namespace FocusInView
