#include "core/utils/web_view_window_service.h"

#include "core/services/logging/logger.h"
#include "core/utils/url_utils.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {

QQmlEngine& engine()
{
    static QQmlEngine* e = [] {
        auto* created = new QQmlEngine(QCoreApplication::instance());
        created->addImportPath(QStringLiteral("qrc:/qt/qml"));
        return created;
    }();
    return *e;
}

// A window of WebViewWindow.qml in this process.
class QuickWebViewWindow : public WebViewWindow {
    Q_OBJECT
public:
    explicit QuickWebViewWindow(QQuickWindow* window) : m_window(window)
    {
        connect(window, SIGNAL(navigated(QUrl)), this, SLOT(onNavigated(QUrl)));
        connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                finish();
        });
        connect(window, &QObject::destroyed, this, &QuickWebViewWindow::finish);
    }
    ~QuickWebViewWindow() override
    {
        if (m_window)
            m_window->deleteLater();
    }

    void close() override
    {
        if (m_window)
            m_window->close();
        finish();
    }

private slots:
    void onNavigated(const QUrl& url) { emit navigated(url); }

private:
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        emit closed();
        deleteLater();
    }

    QPointer<QQuickWindow> m_window;
    bool m_done = false;
};

class QuickWebViewWindowService : public WebViewWindowService {
public:
    WebViewWindow* open(const QUrl& url) override
    {
        if (!UrlUtils::webLink(url.toString(QUrl::FullyEncoded))) {
            appLogger().error(QStringLiteral("Failed to open webview"), QStringLiteral("not a web address"));
            return nullptr;
        }
        QQmlComponent component(&engine(), QUrl(QStringLiteral("qrc:/qt/qml/Halvix/core/utils/WebViewWindow.qml")));
        QObject* created = component.createWithInitialProperties({{QStringLiteral("url"), url}});
        auto* window = qobject_cast<QQuickWindow*>(created);
        if (!window) {
            delete created;
            appLogger().error(QStringLiteral("Failed to open webview"), component.errorString());
            return nullptr;
        }
        return new QuickWebViewWindow(window);
    }
};

std::shared_ptr<WebViewWindowService>& current()
{
    static std::shared_ptr<WebViewWindowService> service;
    return service;
}

} // namespace

WebViewWindowService& webViewWindows()
{
    if (!current())
        current() = std::make_shared<QuickWebViewWindowService>();
    return *current();
}

void setWebViewWindowService(std::shared_ptr<WebViewWindowService> service) { current() = std::move(service); }

#include "web_view_window_service.moc"
