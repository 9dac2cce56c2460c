/*
 * Checks the country lookup against a small HTTP server running inside the test process. A test
 * starts the fake service, points the application secrets at its URL, queues canned answers and
 * then calls ask(), which spins the event loop until the lookup's future finishes. Server and
 * client share one thread, so a blocking wait would keep the server from ever answering. The
 * lookup cache and the secrets are global: the cache is cleared before each test or data row, the
 * secrets once at the end.
 */
#include "core/common/app_secrets.h"
#include "core/utils/ip_utils.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {
// Answers every request on 127.0.0.1 with the next canned answer and counts requests.
class FakeGeolocationService : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    FakeGeolocationService()
    {
        // No port is given, so the system picks a free one and url() reads it back. The server
        // must therefore be listening before url() is used.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in several pieces, so bytes are collected until the
                    // blank line that ends the headers. The buffer belongs to the service and not
                    // to the socket, which works for requests that come one after another.
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    // The second word of the request line is the path: "GET /json HTTP/1.1" gives
                    // "/json". The buffer is then emptied for the next request.
                    paths.append(QString::fromLatin1(m_request.split(' ').value(1)));
                    m_request.clear();
                    // With no answer left the service replies 404, so an unexpected extra request
                    // shows up as a failed lookup as well as an extra entry in paths.
                    const Answer a = answers.isEmpty() ? Answer{404, {}} : answers.takeFirst();
                    socket->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: application/json\r\n"
                                  "Content-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n"
                                  + a.body);
                    // Pending bytes are still written before the socket closes. The disconnected
                    // signal then schedules its deletion.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    QList<Answer> answers;
    QStringList paths;

private:
    QTcpServer m_server;
    QByteArray m_request;
};

std::optional<QString> ask()
{
    // The distinct text on timeout keeps a lookup that never finishes apart from an empty
    // optional, which is a valid expected result.
    auto future = IPUtils::getUserCountry();
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 15000))
        return QStringLiteral("<no answer>");
    return future.result();
}

void useService(const QString& url)
{
    // The secrets are read from a file of KEY=value lines, so the URL is written as one such line.
    const QString env = QStringLiteral("IP_GEOLOCATION_URL=") + url + QLatin1Char('\n');
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(env.toUtf8());
    // Closing flushes the text to disk, so reading by name finds it. The temporary file is removed
    // when this function returns, so load has to finish reading before then.
    file.close();
    AppSecrets::load(file.fileName());
}
} // namespace

class TestIpUtils : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row too. Without it the "DE" from the first row could answer the later
    // rows and no request would be made.
    void init() { IPUtils::clearCache(); }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<bool>("printsFailure");
        QTest::newRow("country") << 200 << QByteArray(R"({"ip":"1.2.3.4","country":"de"})") << std::optional<QString>("DE") << false;
        // The body holds a usable country, so only the status can cause the empty result. Unlike
        // the malformed bodies below, this case expects no warning.
        QTest::newRow("server error") << 500 << QByteArray(R"({"country":"DE"})") << std::optional<QString>() << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << std::optional<QString>() << true;
        QTest::newRow("JSON but no object") << 200 << QByteArray("[1]") << std::optional<QString>() << true;
        QTest::newRow("country not a text") << 200 << QByteArray(R"({"country":49})") << std::optional<QString>() << true;
        // The padding alone is as long as the cap, and the surrounding JSON adds 25 bytes. The
        // text is valid JSON with a country, so only its size can make the lookup fail.
        QTest::newRow("body over the cap") << 200 << QByteArray(R"({"country":"DE","pad":")") + QByteArray(IPUtils::kMaxBodyBytes, 'x') + "\"}"
                                           << std::optional<QString>() << true;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, expected);
        QFETCH(bool, printsFailure);
        FakeGeolocationService service;
        useService(service.url());
        service.answers.append({status, body});
        if (printsFailure)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to get user location: "));
        QCOMPARE(ask(), expected);
        // One entry means one request with no retry, and shows that the lookup adds "/json" to the
        // configured URL.
        QCOMPARE(service.paths, QStringList{"/json"});
    }

    void cachesTheUpperCasedCountry()
    {
        FakeGeolocationService service;
        useService(service.url());
        service.answers.append({200, R"({"country":"cn"})"});
        QCOMPARE(ask(), std::optional<QString>("CN"));
        // Only one answer was queued, so a second request would get a 404. The same country again,
        // with one recorded path, shows that the cache replied.
        QCOMPARE(ask(), std::optional<QString>("CN"));
        QCOMPARE(service.paths.size(), 1);
        QVERIFY(IPUtils::censoredRegion().contains(*ask()));
    }

    void withoutACountryAsksAgain()
    {
        FakeGeolocationService service;
        useService(service.url());
        service.answers.append({200, R"({"ip":"1.2.3.4"})"});
        service.answers.append({200, R"({"country":"IR"})"});
        // A valid object without a country gives an empty string, not an empty optional, which
        // stands for a failed lookup. The empty string is not cached, so the next call reaches the
        // second answer.
        QCOMPARE(ask(), std::optional<QString>(""));
        QCOMPARE(ask(), std::optional<QString>("IR"));
        QCOMPARE(service.paths.size(), 2);
    }

    void unreachableServiceGivesNothing()
    {
        quint16 port;
        {
            // Listening briefly yields a port that was free. The probe is closed at the end of the
            // block, so the connection made below is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        useService(QStringLiteral("http://127.0.0.1:%1").arg(port));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to get user location: "));
        QCOMPARE(ask(), std::optional<QString>());
    }

    void cleanupTestCase() { AppSecrets::clear(); }
};

QTEST_GUILESS_MAIN(TestIpUtils)
#include "tst_ip_utils.moc"
