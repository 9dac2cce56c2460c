// The real web-view process on a loopback page: a sign-in whose page redirects back with the
// token reaches the button's result through the process's navigation reports.
#include "core/utils/web_view_host_service.h"
#include "features/auth/oauth_login.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Answers "/authorize?..." with a redirect to "/callback" carrying the same query and a token,
// and anything else with a small page.
class LoopbackPages : public QObject {
public:
    LoopbackPages()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray target = request.split(' ').value(1);
        m_requests.remove(socket);
        QByteArray response;
        if (target.startsWith("/authorize?")) {
            const QByteArray query = target.mid(target.indexOf('?') + 1);
            response = "HTTP/1.1 302 Found\r\nLocation: /callback?" + query
                       + "&token=tok.en\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            const QByteArray body = "<title>Signed in</title><p>Signed in";
            response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
                       + "\r\nConnection: close\r\n\r\n" + body;
        }
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_requests;
};

} // namespace

class TestWebViewHost : public QObject {
    Q_OBJECT
private slots:
    void signInTakesTheTokenFromTheRealWindow()
    {
        TestEnvironment env;
        LoopbackPages pages;
        auto service = std::make_shared<HostWebViewWindowService>(QStringLiteral(HALVIX_BINARY_DIR "/halvix-webview"));
        OAuthLoginServices s;
        s.tunnelConnected = [] { return true; };
        s.loginUrl = [&pages](const QString&) {
            return QtFuture::makeReadyFuture(Result<QString>(pages.origin() + "/authorize?state=s1"));
        };
        s.webViews = [service]() -> WebViewWindowService& { return *service; };
        OAuthLoginModel button(s, nullptr);
        QSignalSpy result(&button, &OAuthLoginModel::result);

        button.handleSignIn();
        // The web engine starts in a process of its own: give it time on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(result.size(), 1, 60000);
        QCOMPARE(result.at(0).at(0).toMap().value("token").toString(), QStringLiteral("tok.en"));
    }
};

QTEST_MAIN(TestWebViewHost)
#include "tst_web_view_host.moc"
