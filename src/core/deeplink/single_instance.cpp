#include "core/deeplink/single_instance.h"

#include "core/deeplink/deep_link_source.h"
#include "core/desktop/desktop_window.h"
#include "core/services/logging/logger.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

// A later start keeps trying to hand over for longer than the running one may wait to listen.
static_assert(DesktopWindow::kFirstFrameWaitLimit < SingleInstance::kHandOverTimeoutMs);

namespace {
const QByteArray kAck = QByteArrayLiteral("ok\n");

// The uid of the process at the other end of a local socket, or -1.
qint64 peerUid(QLocalSocket* socket)
{
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return -1;
    return qint64(cred.uid);
}
// `path` as a directory that only this user can enter: made (mode 0700) when missing, its
// mode narrowed when it is this user's; false when it is anything else (another user's, a
// link, a file), since whoever owns it could take the socket's name first.
bool privateDirectory(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(p.constData(), 0700) == 0;
}

// Where the socket lives when the session names no runtime directory: a directory of this
// user's own in the temporary directory, or else in the user's cache.
QString fallbackSocketDirectory()
{
    const QString inTemp = QDir::temp().filePath(QStringLiteral("org.vintorra.halvix-%1").arg(getuid()));
    const QString inCache = QDir::home().filePath(QStringLiteral(".cache/org.vintorra.halvix-run"));
    QString chosen;
    if (privateDirectory(inTemp))
        chosen = inTemp;
    else if (QDir().mkpath(QDir::home().filePath(QStringLiteral(".cache"))) && privateDirectory(inCache))
        chosen = inCache;
    static std::atomic_bool logged = false;
    if (!logged.exchange(true)) {
        if (chosen.isEmpty())
            appLogger().warning(QStringLiteral("XDG_RUNTIME_DIR is not set and no private directory could be made "
                                               "for the single-instance socket; later starts will not hand over"));
        else
            appLogger().info(QStringLiteral("XDG_RUNTIME_DIR is not set: the single-instance socket is in ")
                             + chosen + QStringLiteral(", a directory only this user can enter"));
    }
    return chosen;
}
} // namespace

QString SingleInstance::serverName()
{
    const QString name = QStringLiteral("org.vintorra.halvix-%1.sock").arg(getuid());
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && QDir(runtimeDir).exists())
        return QDir(runtimeDir).filePath(name);
    // Never a bare name in the shared temporary directory, which another user could take.
    const QString dir = fallbackSocketDirectory();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(name);
}

bool SingleInstance::handOver(const QString& link, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The link may carry a token: it goes only to a program of the same user.
    if (peerUid(&socket) != qint64(getuid())) {
        appLogger().warning(QStringLiteral("The socket of the running instance belongs to another user"));
        return false;
    }
    QString message = link;
    if (message.size() > DeepLinkSource::kMaxLinkLength) {
        appLogger().warning(QStringLiteral("Refused a link longer than %1 characters").arg(DeepLinkSource::kMaxLinkLength));
        message.clear();
    }
    // One line: a link never holds a line break of its own.
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    socket.write(message.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance answers once it has the message.
    while (socket.bytesAvailable() < kAck.size())
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.read(kAck.size()) == kAck;
}

bool SingleInstance::start(const QStringList& arguments)
{
    const std::optional<QString> link = DeepLinkSource::linkFromArguments(arguments);
    if (handOver(link.value_or(QString())))
        return true;
    auto* instance = new SingleInstance(qApp);
    // Two starts at once: the one that holds the lock listens, the other hands over to it
    // once it does.
    QDeadlineTimer deadline(kHandOverTimeoutMs);
    while (!instance->lock()) {
        if (handOver(link.value_or(QString()), 200)) {
            delete instance;
            return true;
        }
        if (deadline.hasExpired()) {
            appLogger().warning(QStringLiteral("Another instance holds the single-instance lock but does not answer"));
            break;
        }
        QThread::msleep(50);
    }
    // Opening the socket would cost the first frame a few milliseconds. Until it is open, a
    // later start finds the lock taken and keeps trying to hand over.
    DesktopWindow::instance().afterFirstFrame(instance, [instance] { instance->listen(); });
    connect(instance, &SingleInstance::activationRequested, instance, [](const QString& received) {
        DesktopWindow::instance().show();
        DesktopWindow::instance().focus();
        if (!received.isEmpty())
            DeepLinkSource::instance().receive(received);
    });
    DeepLinkSource::instance().setInitialLink(link);
    return false;
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

SingleInstance::~SingleInstance()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool SingleInstance::lock()
{
    if (m_lockFd >= 0)
        return true;
    // With no place for the socket there is nothing to guard: this start goes on alone.
    const QString socket = serverName();
    if (socket.isEmpty())
        return true;
    // The lock goes beside the socket. The file only carries the lock: nothing is written to it, and it stays when the program ends
    // (removing it would let a later start lock a new file while another still holds the old).
    // Its name is not the ".lock" that earlier versions wrote their holder's details to, so
    // that neither mistakes the other's file for a living holder.
    const QByteArray path = QFile::encodeName(socket + QStringLiteral(".flock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

bool SingleInstance::listen()
{
    // The lock holder owns the socket: a socket file that is still there was left by an
    // instance that died. Without the lock nothing is touched (listening would put a new
    // socket in place of the other instance's).
    if (!lock()) {
        appLogger().warning(QStringLiteral("Not listening for later starts: another instance owns the socket"));
        return false;
    }
    if (serverName().isEmpty())
        return false;
    QLocalServer::removeServer(serverName());
    if (m_server->listen(serverName()))
        return true;
    appLogger().warning(QStringLiteral("Could not listen for later starts: ") + m_server->errorString());
    return false;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (peerUid(socket) != qint64(getuid())) {
            appLogger().warning(QStringLiteral("Refused a connection from another user"));
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A peer that never finishes its message is not kept.
        QTimer::singleShot(kHandOverTimeoutMs, socket, &QLocalSocket::abort);
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void SingleInstance::onReadyRead(QLocalSocket* socket)
{
    const Message message = readMessage(socket->peek(socket->bytesAvailable()));
    switch (message.kind) {
    case Message::Kind::incomplete: return;
    case Message::Kind::refused:
        appLogger().warning(QStringLiteral("Refused a message from a later start: longer than a link may be"));
        socket->abort();
        return;
    case Message::Kind::link: break;
    }
    socket->readAll();
    socket->write(kAck);
    socket->disconnectFromServer();
    emit activationRequested(message.link);
}
