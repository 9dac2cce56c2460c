#include "support/page_host.h"

#include "core/router/app_router.h"
#include "core/router/route_table.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

QQuickItem* showTopPage(QQmlEngine& engine, QQuickWindow& window, AppRouter& router,
                        std::unique_ptr<QObject>& page)
{
    page.reset();
    const PageSource source = RouteTable::pageFor(*router.entries().back().route, &router);
    QQmlComponent component(&engine, source.url);
    if (!component.isReady())
        qFatal("%s", qPrintable(component.errorString()));
    page.reset(component.createWithInitialProperties(source.properties));
    auto* item = qobject_cast<QQuickItem*>(page.get());
    item->setSize(QSizeF(390, 800));
    item->setParentItem(window.contentItem());
    QTest::qWait(50);
    return item;
}
