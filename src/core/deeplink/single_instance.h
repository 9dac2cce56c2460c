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

    // Hands `link` ("" for none) to a running instance; true when one took it. A link longer
    // than DeepLinkSource::kMaxLinkLength is not sent (never a cut-down copy of it): the
    // running instance is then only brought to the front.
    static bool handOver(const QString& link, int timeoutMs = kHandOverTimeoutMs);

    // What a later start has sent so far, read from the bytes received on its connection.
    struct Message {
        enum class Kind { incomplete, link, refused };
        Kind kind = Kind::incomplete;
        QString link; // "" for a plain activation
    };
    // A line ends the message; a line (or unfinished text) longer than a link may be is refused.
    static Message readMessage(const QByteArray& received);

    // At program start: true when a running instance took over (this process should end
    // with status 0). Otherwise takes the lock, keeps the start link for DeepLinkSource and
    // returns false; listening for later starts begins after the window's first frame.
    static bool start(const QStringList& arguments);

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;
    // Takes the lock on the file next to the socket: whoever holds it owns the socket. False
    // when a living instance holds it. The kernel drops the lock when its holder ends, however
    // it ends, so a dead instance never leaves a lock behind.
    bool lock();
    // Takes the lock and starts listening, replacing a socket left behind by an instance that
    // died. Fails, touching nothing, when another living instance holds the lock.
    bool listen();

signals:
    // A later start asked for the window; `link` is its link, or "" for none.
    void activationRequested(const QString& link);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
    int m_lockFd = -1;
};
