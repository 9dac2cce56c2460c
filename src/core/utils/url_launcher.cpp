#include "core/utils/url_launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <stdexcept>

namespace {
std::shared_ptr<UrlLauncher>& current()
{
    static std::shared_ptr<UrlLauncher> launcher;
    return launcher;
}

QQmlEngine& webViewEngine()
{
    static QQmlEngine* engine = [] {
        auto* e = new QQmlEngine(QCoreApplication::instance());
        e->addImportPath(QStringLiteral("qrc:/qt/qml"));
        return e;
    }();
    return *engine;
}
} // namespace

bool DesktopUrlLauncher::canLaunch(const QUrl& url) const
{
    return url.isValid() && !url.scheme().isEmpty();
}

bool DesktopUrlLauncher::launch(const QUrl& url) { return QDesktopServices::openUrl(url); }

void DesktopUrlLauncher::openWebView(const QUrl& url)
{
    QQmlComponent component(&webViewEngine(), QUrl(QStringLiteral("qrc:/qt/qml/Halvix/core/utils/WebViewWindow.qml")));
    QObject* window = component.createWithInitialProperties({{QStringLiteral("url"), url}});
    if (!window)
        throw std::runtime_error(("Cannot create a web view: " + component.errorString()).toStdString());
    // The window deletes itself when closed.
    QObject::connect(qobject_cast<QQuickWindow*>(window), &QWindow::visibleChanged, window, [window](bool visible) {
        if (!visible)
            window->deleteLater();
    });
}

UrlLauncher& urlLauncher()
{
    if (!current())
        current() = std::make_shared<DesktopUrlLauncher>();
    return *current();
}

void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher) { current() = std::move(launcher); }
