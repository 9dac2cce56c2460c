#pragma once

#include "core/utils/web_view_protocol.h"
#include "core/utils/web_view_window_service.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QProcess;
class HostWebViewWindow;

// Web-view windows shown by a helper process (the program "halvix-webview"), so that the
// program itself neither loads nor starts the web engine until a page is really opened, and
// web content runs apart from it. The first window starts the process; later windows share it
// while any is open; when the last one closes, the process's input is closed and it ends (a
// web engine left running would hold its memory for nothing). If the process cannot start or
// ends while windows are open, every one of them fails: it emits `failed` and `closed`, the
// failure is logged and the user sees a snack bar.
class HostWebViewWindowService : public QObject, public WebViewWindowService {
    Q_OBJECT
public:
    // `program` and `arguments` start the helper process (tests give a stand-in).
    explicit HostWebViewWindowService(QString program = defaultProgram(), QStringList arguments = {},
                                      QObject* parent = nullptr);
    ~HostWebViewWindowService() override;

    WebViewWindow* open(const QUrl& url) override;

    // "halvix-webview" beside the program's own executable.
    static QString defaultProgram();

private:
    friend class HostWebViewWindow;
    void startHost();
    void readHost();
    void hostEnded(QProcess* process, const QString& reason);
    void send(const WebViewProtocol::Message& message);
    void forget(quint32 id);
    void releaseHost();
    // Closes every window and ends every process; at quit and on destruction.
    void shutdown();

    QString m_program;
    QStringList m_arguments;
    QPointer<QProcess> m_host;
    WebViewProtocol::LineReader m_reader;
    QHash<quint32, QPointer<HostWebViewWindow>> m_windows;
    quint32 m_lastId = 0;
};
