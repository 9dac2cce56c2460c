/*
 * Runs web-view windows in one shared helper process and turns its output lines back into window
 * signals. `open` starts the process when none is current, registers a window under a fresh id and
 * sends the request; `readHost` matches each reply to its window by that id. Every window ends
 * through `finish`, whether the flow closes it, the process reports it or the process dies, and
 * `finish` tells the service to forget it. Forgetting the last window releases the process, so the
 * next `open` starts a new one.
 */
#include "core/utils/web_view_host_service.h"

#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/services/logging/logger.h"
#include "core/utils/url_utils.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <limits>

using WebViewProtocol::Message;

namespace {
// How long a web-view process whose input was closed may take to end before it is killed.
constexpr int kWindDownMs = 10000;
} // namespace

// One window of the web-view process as the flows see it.
class HostWebViewWindow : public WebViewWindow {
    Q_OBJECT
public:
    HostWebViewWindow(HostWebViewWindowService* service, quint32 id, QUrl url)
        : m_service(service), m_id(id), m_url(std::move(url))
    {
    }

    const QUrl& url() const { return m_url; }

    void close() override
    {
        if (m_done)
            return;
        // Sent before `finish`, which may forget the last window and so release the process; after
        // that `send` has nowhere to write.
        if (m_service)
            m_service->send({Message::Kind::close, m_id, {}, {}});
        finish();
    }

    void raise() override
    {
        if (!m_done && m_service)
            m_service->send({Message::Kind::raise, m_id, {}, {}});
    }

    void reportNavigation(const QUrl& url)
    {
        if (!m_done)
            emit navigated(url);
    }

    // Ends the window once: `failed` first when it did not close normally, then `closed`.
    void finish(const std::optional<QString>& failure = std::nullopt)
    {
        if (m_done)
            return;
        // Set before the signals, so a slot that calls `close` on this window returns at once
        // instead of ending it twice.
        m_done = true;
        if (failure)
            emit failed(*failure);
        emit closed();
        // Forgotten only after `closed` was emitted: a slot that opens the next page then still
        // finds the process running and shares it.
        if (m_service)
            m_service->forget(m_id);
        // Deferred because `finish` can run inside a slot of this window's own signals, and
        // `readHost` and `hostEnded` still hold the pointer.
        deleteLater();
    }

private:
    QPointer<HostWebViewWindowService> m_service;
    quint32 m_id;
    QUrl m_url;
    bool m_done = false;
};

HostWebViewWindowService::HostWebViewWindowService(QString program, QStringList arguments, QObject* parent)
    : QObject(parent), m_program(std::move(program)), m_arguments(std::move(arguments))
{
    // Windows end with the program; the processes get the chance to close theirs first.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &HostWebViewWindowService::shutdown);
}

HostWebViewWindowService::~HostWebViewWindowService() { shutdown(); }

QString HostWebViewWindowService::defaultProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/halvix-webview");
}

WebViewWindow* HostWebViewWindowService::open(const QUrl& url)
{
    // `decode` refuses an open message with any other link, so such a page is turned down here,
    // before a process is started or an id used.
    if (!UrlUtils::webLink(url.toString(QUrl::FullyEncoded))) {
        appLogger().error(QStringLiteral("Failed to open webview"), QStringLiteral("not a web address"));
        return nullptr;
    }
    if (!m_host)
        startHost();
    // Ids stay within the 1 to 2147483647 that the protocol accepts. After the largest the count
    // starts again at 1, and the loop skips ids whose windows are still open.
    do
        m_lastId = m_lastId >= quint32(std::numeric_limits<qint32>::max()) ? 1 : m_lastId + 1;
    while (m_windows.contains(m_lastId));
    auto* window = new HostWebViewWindow(this, m_lastId, url);
    m_windows.insert(m_lastId, window);
    // The program's name stands in the window's title until the page has one.
    send({Message::Kind::open, m_lastId, url, QGuiApplication::applicationDisplayName()});
    return window;
}

void HostWebViewWindowService::startHost()
{
    // A child of the service, so that `shutdown` still finds the process after `m_host` has let go
    // of it.
    auto* process = new QProcess(this);
    process->setProgram(m_program);
    process->setArguments(m_arguments);
    // The web engine's own diagnostics go where the program's go.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The texts of the notice the process shows over a page whose renderer ended.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HALVIX_WEBVIEW_PAGE_STOPPED"), i18n(QStringLiteral("web_page_stopped")));
    environment.insert(QStringLiteral("HALVIX_WEBVIEW_RELOAD"), i18n(QStringLiteral("reload")));
    environment.insert(QStringLiteral("HALVIX_WEBVIEW_CLOSE"), i18n(QStringLiteral("close")));
    process->setProcessEnvironment(environment);
    const QPointer<QProcess> watched(process);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, watched] {
        if (watched && watched == m_host)
            readHost();
    });
    // Queued, so that a start that fails at once is handled after `open` has its window.
    connect(
        process, &QProcess::errorOccurred, this,
        [this, watched](QProcess::ProcessError error) {
            // Only a failed start is handled here, since `finished` is not emitted for it. A crash
            // emits both signals and is left to the `finished` handler.
            if (watched && error == QProcess::FailedToStart)
                hostEnded(watched, QStringLiteral("the web-view process could not be started: ") + watched->errorString());
        },
        Qt::QueuedConnection);
    connect(process, &QProcess::finished, this, [this, watched](int code, QProcess::ExitStatus status) {
        if (!watched)
            return;
        // Reads what the process wrote just before it ended, so a window it reported as closed
        // ends normally and is not failed with the rest.
        if (watched == m_host)
            readHost();
        hostEnded(watched, status == QProcess::CrashExit
                               ? QStringLiteral("the web-view process crashed")
                               : QStringLiteral("the web-view process ended with code %1").arg(code));
    });
    m_host = process;
    // A fresh reader, so half a line left by an earlier process is not joined to the first line of
    // this one.
    m_reader = {};
    process->start();
}

void HostWebViewWindowService::readHost()
{
    const QByteArray data = m_host->readAllStandardOutput();
    const int droppedBefore = m_reader.dropped();
    const QList<QByteArray> lines = m_reader.feed(data);
    int malformed = m_reader.dropped() - droppedBefore;
    // Ending a window in this loop can release the process and clear `m_host`, so the loop works
    // on the lines already taken and does not touch `m_host` again.
    for (const QByteArray& line : lines) {
        const std::optional<Message> message = WebViewProtocol::decode(line);
        // Open, close and raise travel only towards the process; coming from it they count as
        // malformed.
        if (!message || message->kind == Message::Kind::open || message->kind == Message::Kind::close
            || message->kind == Message::Kind::raise) {
            ++malformed;
            continue;
        }
        // A window the flows closed meanwhile has nothing more to report.
        HostWebViewWindow* window = m_windows.value(message->id);
        if (!window)
            continue;
        switch (message->kind) {
        case Message::Kind::navigated: window->reportNavigation(message->url); break;
        case Message::Kind::closed: window->finish(); break;
        case Message::Kind::failed:
            appLogger().error(QStringLiteral("Failed to open webview"), message->text);
            UrlUtils::showCannotOpen(window->url().toDisplayString());
            window->finish(message->text);
            break;
        case Message::Kind::open:
        case Message::Kind::close:
        case Message::Kind::raise: break;
        }
    }
    if (malformed > 0)
        appLogger().warning(QStringLiteral("Ignored malformed messages from the web-view process"),
                            QString::number(malformed));
}

void HostWebViewWindowService::hostEnded(QProcess* process, const QString& reason)
{
    if (process->state() == QProcess::NotRunning)
        process->deleteLater();
    // A process that was winding down has no windows left to fail.
    if (process != m_host)
        return;
    // Cleared before any window fails, so a slot that opens a page again starts a new process
    // instead of writing to the ended one.
    m_host = nullptr;
    if (m_windows.isEmpty())
        return;
    appLogger().error(QStringLiteral("Failed to open webview"), reason);
    // Taken out of the member first: `forget` then finds nothing to remove, so the loop runs over
    // a stable copy and a process started meanwhile by a slot is not released.
    const auto windows = std::exchange(m_windows, {});
    // One message, naming the page the user opened last.
    quint32 latest = 0;
    // Ids count up until they wrap, so of windows 3, 5 and 8 the page of 8 is named. Windows
    // already deleted are passed over; if none is left, `latest` stays 0, an id no window has.
    for (auto it = windows.begin(); it != windows.end(); ++it)
        if (it.value() && it.key() >= latest)
            latest = it.key();
    if (const QPointer<HostWebViewWindow>& shown = windows.value(latest))
        UrlUtils::showCannotOpen(shown->url().toDisplayString());
    for (const QPointer<HostWebViewWindow>& window : windows)
        if (window)
            window->finish(reason);
}

void HostWebViewWindowService::send(const Message& message)
{
    if (m_host)
        m_host->write(WebViewProtocol::encode(message));
}

void HostWebViewWindowService::forget(quint32 id)
{
    // False for windows that `hostEnded` or `shutdown` took out beforehand, so those never release
    // a process from here.
    if (m_windows.remove(id) && m_windows.isEmpty())
        releaseHost();
}

void HostWebViewWindowService::releaseHost()
{
    QProcess* process = m_host;
    if (!process)
        return;
    // From here on the process is no longer current: a page opened while it winds down gets a new
    // process, and `hostEnded` ignores the old one's exit.
    m_host = nullptr;
    // End of input tells the process to close its windows and end.
    process->closeWriteChannel();
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // The process is the timer's context, so the kill is dropped if the process object is deleted
    // before the time is up.
    QTimer::singleShot(kWindDownMs, process, [process] { process->kill(); });
}

// Runs at quit and again on destruction; a repeated call finds no windows or processes left.
// Windows emit `closed` without `failed` here. It blocks for up to three seconds for each process
// that does not end by itself.
void HostWebViewWindowService::shutdown()
{
    const auto windows = std::exchange(m_windows, {});
    m_host = nullptr;
    for (const QPointer<HostWebViewWindow>& window : windows)
        if (window)
            window->finish();
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        // Waiting can emit `finished`, which must not reach `hostEnded` while the service is
        // shutting down.
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->closeWriteChannel();
            if (!process->waitForFinished(2000)) {
                process->kill();
                process->waitForFinished(1000);
            }
        }
        delete process;
    }
}

#include "web_view_host_service.moc"
