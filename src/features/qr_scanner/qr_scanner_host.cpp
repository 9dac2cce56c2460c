/*
 * Joins the scanner page to the router and the log. Without a registered router, shown() stays
 * false and deliver() does nothing, while log() still works.
 */
#include "features/qr_scanner/qr_scanner_host.h"

#include "core/common/service_locator.h"
#include "core/router/app_router.h"
#include "core/services/logging/logger.h"

QrScannerHost::QrScannerHost(QObject* parent) : QObject(parent)
{
    if (!sl().isRegistered<AppRouter>())
        return;
    m_router = sl().get<AppRouter>().get();
    // Any change of the router's depth may change the top route, so shown is announced again each
    // time.
    connect(m_router, &AppRouter::depthChanged, this, &QrScannerHost::shownChanged);
}

bool QrScannerHost::shown() const
{
    return m_router && m_router->topRouteName() == QStringLiteral("QrCodeScanner");
}

void QrScannerHost::deliver(const QString& code)
{
    if (m_router)
        m_router->pop(code);
}

void QrScannerHost::log(bool isError, const QString& text)
{
    if (isError)
        appLogger().error(text);
    else
        appLogger().info(text);
}
