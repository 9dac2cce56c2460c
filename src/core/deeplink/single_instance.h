#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running program per user. A later start hands its link (or nothing, to just bring the
// window up) to the running instance over a local socket that only the same user can reach,
// and then ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // How long a later start waits for the running instance to take its message.
    static constexpr int kHandOverTimeoutMs = 3000;

    // The socket: in the user's runtime directory when there is one, otherwise a name that
    // Qt places in the temporary directory (the socket itself is then user-only).
    static QString serverName();

    // Hands `link` ("" for none) to a running instance; true when one took it.
    static bool handOver(const QString& link, int timeoutMs = kHandOverTimeoutMs);

    // At program start: true when a running instance took over (this process should end
    // with status 0). Otherwise starts listening for later starts, keeps the start link for
    // DeepLinkSource and returns false.
    static bool start(const QStringList& arguments);

    explicit SingleInstance(QObject* parent = nullptr);
    // Starts listening, replacing a socket left behind by an instance that died.
    bool listen();

signals:
    // A later start asked for the window; `link` is its link, or "" for none.
    void activationRequested(const QString& link);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
};
