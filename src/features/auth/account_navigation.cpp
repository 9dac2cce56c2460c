/*
 * Wraps the shared AppRouter so account pages can open and close routes without fetching it
 * themselves.
 */
#include "features/auth/account_navigation.h"

#include "core/common/service_locator.h"
#include "core/router/app_router.h"

#include <QUrl>

namespace AccountNavigation {

QFuture<QVariant> push(const PageRoute& route) { return safePush(route); }

void pop(const QVariant& result) { sl().get<AppRouter>()->pop(result); }

void popToRoot()
{
    auto router = sl().get<AppRouter>();
    // Stopping when pop returns false prevents an endless loop if the router refuses to close a
    // page.
    while (router->canPop() && router->pop()) {
    }
}

void popUntil(const QString& routeName)
{
    auto router = sl().get<AppRouter>();
    // The name is tested before each pop, so nothing closes if the route is already on top.
    while (router->topRouteName() != routeName && router->canPop() && router->pop()) {
    }
}

DialogContent dialogContent(const QString& heading, const QString& message, const QString& message2)
{
    return {QVariant(QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/auth/AccountDialogContent.qml"))),
            {{QStringLiteral("heading"), heading},
             {QStringLiteral("message"), message},
             {QStringLiteral("message2"), message2}}};
}

} // namespace AccountNavigation
