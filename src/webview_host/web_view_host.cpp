/*
 * Turns request lines arriving on one descriptor into QML windows and writes what happens to them
 * as lines on another. The notifier wakes readInput, which decodes the lines and passes requests
 * to handle; windows are kept in m_windows under the number the request carried, and answers leave
 * through send. A window that gets hidden is taken out of the map and reported as closed. The end
 * of the input or a failed write leads to finish, which drops the windows without reporting them
 * and quits.
 */
#include "webview_host/web_view_host.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQuickWindow>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <utility>

using WebViewProtocol::Message;

// Hands one window's signals to the host with the window's number.
class WebViewHostRelay : public QObject {
    Q_OBJECT
public:
    WebViewHostRelay(WebViewHost* host, quint32 id, QObject* parent) : QObject(parent), m_host(host), m_id(id) {}

public slots:
    void onNavigated(const QUrl& url)
    {
        // The title names the host the page came from, so the user sees where they type.
        if (QObject* window = parent())
            window->setProperty("pageHost", url.host());
        if (m_host)
            m_host->send({Message::Kind::navigated, m_id, url, {}});
    }

private:
    // The relay belongs to the window, not to the host, so this pointer clears itself if the host
    // goes first.
    QPointer<WebViewHost> m_host;
    quint32 m_id;
};

WebViewHost::WebViewHost(int input, int output, QObject* parent)
    : QObject(parent), m_input(input), m_output(output), m_notifier(input, QSocketNotifier::Read)
{
    connect(&m_notifier, &QSocketNotifier::activated, this, &WebViewHost::readInput);
}

WebViewHost::~WebViewHost()
{
    // The windows go before the engine that made them.
    for (const QPointer<QQuickWindow>& window : std::as_const(m_windows))
        delete window.data();
}

void WebViewHost::readInput()
{
    char buffer[16384];
    // One read per activation is enough: unread bytes keep the descriptor readable and the
    // notifier fires again. With 20000 bytes waiting, 16384 can come now and 3616 next time.
    const ssize_t n = ::read(m_input, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // Zero means the other side closed the input; any other read error is treated the same way.
    if (n <= 0) {
        finish();
        return;
    }
    // The reader's count runs on across calls, so only the difference belongs to this read: 3
    // before and 5 after adds 2.
    const int droppedBefore = m_reader.dropped();
    int malformed = 0;
    for (const QByteArray& line : m_reader.feed(QByteArrayView(buffer, n))) {
        const std::optional<Message> message = WebViewProtocol::decode(line);
        if (message
            && (message->kind == Message::Kind::open || message->kind == Message::Kind::close
                || message->kind == Message::Kind::raise))
            handle(*message);
        else
            ++malformed;
    }
    malformed += m_reader.dropped() - droppedBefore;
    if (malformed > 0)
        std::fprintf(stderr, "halvix-webview: ignored %d malformed requests\n", malformed);
}

void WebViewHost::handle(const Message& message)
{
    if (message.kind == Message::Kind::open) {
        openWindow(message.id, message.url, message.text);
        return;
    }
    // An unknown number gives null, so a close or raise that crosses with the user closing the
    // window is ignored.
    QQuickWindow* window = m_windows.value(message.id);
    if (!window)
        return;
    if (message.kind == Message::Kind::raise) {
        window->raise();
        window->requestActivate();
        return;
    }
    // Closing hides the window, so the visibleChanged connection reports it just as when the user
    // closes it.
    window->close();
}

void WebViewHost::openWindow(quint32 id, const QUrl& url, const QString& title)
{
    if (m_windows.contains(id)) {
        send({Message::Kind::failed, id, {}, QStringLiteral("window %1 is open already").arg(id)});
        return;
    }
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/HalvixWebView/WebViewWindow.qml")));
    QVariantMap properties{{QStringLiteral("url"), url}, {QStringLiteral("initialTitle"), title},
                          {QStringLiteral("pageHost"), url.host()}};
    // The program hands the texts of the notice over a page whose renderer ended, in its
    // language, when it starts this process.
    for (const auto& [variable, property] : {std::pair{"HALVIX_WEBVIEW_PAGE_STOPPED", "pageStoppedText"},
                                             std::pair{"HALVIX_WEBVIEW_RELOAD", "reloadText"},
                                             std::pair{"HALVIX_WEBVIEW_CLOSE", "closeText"}}) {
        const QString text = qEnvironmentVariable(variable);
        if (!text.isEmpty())
            properties.insert(QLatin1String(property), text);
    }
    QObject* created = component.createWithInitialProperties(properties);
    auto* window = qobject_cast<QQuickWindow*>(created);
    // Null when the QML failed to load, not null when its root is no window; deleting null does
    // nothing.
    if (!window) {
        delete created;
        send({Message::Kind::failed, id, {}, component.errorString()});
        return;
    }
    m_windows.insert(id, window);
    auto* relay = new WebViewHostRelay(this, id, window);
    // The signal is declared in QML and has no C++ member to point at, so a changed signature
    // shows up only at run time.
    connect(window, SIGNAL(navigated(QUrl)), relay, SLOT(onNavigated(QUrl)));
    connect(window, &QWindow::visibleChanged, this, [this, id](bool visible) {
        if (!visible)
            windowClosed(id);
    });
}

void WebViewHost::windowClosed(quint32 id)
{
    // Taking the entry out first makes a second hide signal find nothing, so "closed" is sent
    // once.
    QPointer<QQuickWindow> window = m_windows.take(id);
    if (!window)
        return;
    send({Message::Kind::closed, id, {}, {}});
    // This runs inside the window's own signal, so it must not be deleted on the spot.
    window->deleteLater();
}

void WebViewHost::send(const Message& message)
{
    const QByteArray line = WebViewProtocol::encode(message);
    qsizetype written = 0;
    while (written < line.size()) {
        // A write may take only part of the line: after 60 of 100 bytes, the next one sends 40
        // from offset 60.
        const ssize_t n = ::write(m_output, line.constData() + written, size_t(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The program is gone: nobody is left to show these windows to.
            QMetaObject::invokeMethod(this, &WebViewHost::finish, Qt::QueuedConnection);
            return;
        }
        written += n;
    }
}

void WebViewHost::finish()
{
    // At the end of the input the descriptor stays readable and would keep waking readInput.
    m_notifier.setEnabled(false);
    // With the map emptied first, hide signals from the windows being deleted find no entry and
    // cannot alter the list under the loop.
    const auto windows = std::exchange(m_windows, {});
    for (const QPointer<QQuickWindow>& window : windows)
        delete window.data();
    QCoreApplication::quit();
}

#include "web_view_host.moc"
