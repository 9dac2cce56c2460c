/*
 * Shows the program's pages in a real window: open() builds the router, engine and window,
 * showTop() turns the router's last entry into an item there, and close() takes it all down.
 * showTop() uses all three, so open() has to come first.
 */
#include "support/page_host.h"

#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/widgets/kit_setup.h"

#include <QQmlComponent>
#include <QTest>

bool PageHost::open()
{
    router = std::make_shared<AppRouter>();
    sl().registerSingleton<AppRouter>(router);
    engine = std::make_unique<QQmlEngine>();
    installKit(*engine);
    window = std::make_unique<QQuickWindow>();
    window->resize(390, 800);
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

void PageHost::close()
{
    // The page goes before the window and engine it was built in, and the router last, since the
    // page was built with a pointer to it.
    page.reset();
    window.reset();
    engine.reset();
    StateContainer::instance().reset();
    router.reset();
}

QQuickItem* PageHost::showTop()
{
    page.reset();
    const PageSource source = RouteTable::pageFor(*router->entries().back().route, router.get());
    QQmlComponent component(engine.get(), source.url);
    if (!component.isReady())
        qFatal("%s", qPrintable(component.errorString()));
    page.reset(component.createWithInitialProperties(source.properties));
    auto* item = qobject_cast<QQuickItem*>(page.get());
    item->setSize(QSizeF(390, 800));
    item->setParentItem(window->contentItem());
    router->attachView(router->entries().back().id, item);
    QTest::qWait(50);
    return item;
}
