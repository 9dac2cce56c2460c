// Links handed over by later starts, in this process: while the program is still starting,
// when they are too long, and when two instances start at once.
#include "core/common/app_secrets.h"
#include "core/deeplink/deep_link_source.h"
#include "core/deeplink/single_instance.h"
#include "support/test_support.h"

#include <QFile>
#include <QLocalServer>
#include <QtConcurrent>
#include <QtTest>

namespace {
// Hands `link` over from a worker (a later start is another process; here a thread), while
// this thread runs the event loop for the running instance.
bool handOverFromAnotherStart(const QString& link)
{
    QFuture<bool> done = QtConcurrent::run([link] { return SingleInstance::handOver(link, 2000); });
    QElapsedTimer clock;
    clock.start();
    while (!done.isFinished() && clock.elapsed() < 5000)
        QTest::qWait(10);
    return done.isFinished() && done.result();
}
} // namespace

class TestLinkHandOver : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_runtime = std::make_unique<QTemporaryDir>();
        qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8());
    }

    void linksArrivingBeforeTheHandlerListensAreKeptInOrder()
    {
        TestEnvironment env;
        DeepLinkSource& source = DeepLinkSource::instance();
        source.receive("halvix:///report-issue?type=1");
        source.receive("not a link");
        source.receive("halvix:///report-issue?type=2");
        QCoreApplication::processEvents();

        QStringList received;
        QObject listener;
        connect(&source, &DeepLinkSource::linkReceived, &listener, [&](const QString& l) { received << l; });
        QTRY_COMPARE(received, (QStringList{"halvix:///report-issue?type=1", "halvix:///report-issue?type=2"}));
        source.receive("halvix:///report-issue?type=3");
        QCOMPARE(received.size(), 3);
    }

    void overlongLinkIsRefusedWhole_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("passed");
        QTest::newRow("at the limit") << int(DeepLinkSource::kMaxLinkLength) << true;
        QTest::newRow("one over") << int(DeepLinkSource::kMaxLinkLength) + 1 << false;
        QTest::newRow("64 KiB") << 64 * 1024 << false;
    }

    void overlongLinkIsRefusedWhole()
    {
        QFETCH(int, length);
        QFETCH(bool, passed);
        TestEnvironment env;
        QString link = QStringLiteral("halvix:///report-issue?x=");
        link += QString(length - link.size(), 'a');
        SingleInstance running;
        QVERIFY(running.listen());
        QSignalSpy raised(&running, &SingleInstance::activationRequested);
        // The window still comes up; the link is passed whole or not at all.
        QVERIFY(handOverFromAnotherStart(link));
        QTRY_COMPARE(raised.size(), 1);
        QCOMPARE(raised.first().first().toString(), passed ? link : QString());
    }

    void messagesOfLaterStarts_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("link");
        using K = SingleInstance::Message::Kind;
        QTest::newRow("unfinished") << QByteArray("halvix:///x") << int(K::incomplete) << QString();
        QTest::newRow("plain activation") << QByteArray("\n") << int(K::link) << QString();
        QTest::newRow("link") << QByteArray(" halvix:///x \n") << int(K::link) << "halvix:///x";
        QTest::newRow("only the first line") << QByteArray("a\nb\n") << int(K::link) << "a";
        QTest::newRow("malformed UTF-8") << QByteArray("a\xff\n") << int(K::link) << QString("a") + QChar(0xfffd);
        QTest::newRow("line too long") << QByteArray(DeepLinkSource::kMaxLinkLength + 1, 'a') + '\n' << int(K::refused)
                                       << QString();
        QTest::newRow("endless text") << QByteArray(DeepLinkSource::kMaxLinkLength * 4 + 2, 'a') << int(K::refused)
                                      << QString();
    }

    void messagesOfLaterStarts()
    {
        QFETCH(QByteArray, received);
        QFETCH(int, kind);
        QFETCH(QString, link);
        const SingleInstance::Message m = SingleInstance::readMessage(received);
        QCOMPARE(int(m.kind), kind);
        QCOMPARE(m.link, link);
    }

    void onlyTheLockHolderOwnsTheSocket()
    {
        TestEnvironment env;
        SingleInstance first;
        QVERIFY(first.lock());
        QVERIFY(first.listen());
        QSignalSpy raised(&first, &SingleInstance::activationRequested);

        // A second instance starting at the same time cannot take the lock and leaves the
        // first one's socket alone.
        SingleInstance second;
        QVERIFY(!second.lock());
        QVERIFY(!second.listen());
        QVERIFY(QFile::exists(SingleInstance::serverName()));
        QVERIFY(handOverFromAnotherStart("halvix:///report-issue"));
        QTRY_COMPARE(raised.size(), 1);
    }

    // The lock goes with its holder: a lock file left behind, whatever it holds, never keeps
    // a later start from owning the socket.
    void lockEndsWithItsHolder()
    {
        TestEnvironment env;
        {
            QFile leftBehind(SingleInstance::serverName() + ".flock");
            QVERIFY(leftBehind.open(QIODevice::WriteOnly));
            leftBehind.write("12345\nhalvix\nsomehost\n");
        }
        auto first = std::make_unique<SingleInstance>();
        QVERIFY(first->lock());
        SingleInstance second;
        QVERIFY(!second.lock());
        first.reset();
        QVERIFY(second.lock());
        QVERIFY(second.listen());
    }

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
};

QTEST_MAIN(TestLinkHandOver)
#include "tst_link_hand_over.moc"
