/*
 * Gives C++ and QML one shared object, so a pop asked for in QML reaches listeners connected in
 * C++.
 */
#include "core/widgets/kit_navigation.h"

KitNavigation* KitNavigation::instance()
{
    static KitNavigation* navigation = new KitNavigation();
    return navigation;
}

KitNavigation* KitNavigation::create(QQmlEngine*, QJSEngine*)
{
    KitNavigation* n = instance();
    // Keeps the QML engine from deleting the static object.
    QJSEngine::setObjectOwnership(n, QJSEngine::CppOwnership);
    return n;
}
