// The program's side of the web-view process: what it sends, what it takes from the process's
// output (and what it drops), and how windows end when the process is missing or dies. The
// process is played by small shell scripts.
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "core/utils/web_view_host_service.h"
#include "core/utils/web_view_protocol.h"
#include "support/test_support.h"
#include "unit/router/log_recorder.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using WebViewProtocol::Message;

namespace {

// Only has to be a valid web link with a host: the scripts handle it as text and never load it.
const QUrl kPage("http://127.0.0.1:9/sign-in?state=s1");

// Answers every "open" with a navigation to the same link plus "/next", and stays until its
// input ends.
const QString kEchoHost = QStringLiteral(
    "while read -r verb id url rest; do [ \"$verb\" = open ] && echo \"navigated $id $url/next\"; done");

// Starts a service whose host process is the given shell script. The script reads the program's
// messages on its standard input and answers on its standard output, one message per line.
std::unique_ptr<HostWebViewWindowService> serviceRunning(const QString& script)
{
    return std::make_unique<HostWebViewWindowService>(QStringLiteral("/bin/sh"), QStringList{"-c", script});
}

} // namespace

class TestWebViewService : public QObject {
    Q_OBJECT
private slots:
    // This test links the program's library: the web engine must stay out of it, so that only
    // the web-view process pays for loading it.
    void theProgramsLibraryDoesNotLoadTheWebEngine()
    {
        // This file lists what is mapped into the running process, so a web-engine library pulled
        // in by linking would show up here by name.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("WebEngine"));
    }

    // Each row is one line without its line break. The valid ones must also be in the exact form
    // that encode writes, because the test turns them back into bytes and compares.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        QTest::newRow("open") << QByteArray("open 1 https://example.org/a?b=c Halvix%20sign-in") << true;
        // The space at the end matters: it makes an empty title field, which is allowed. Without
        // it the field is missing and the line is refused, as in "open without title field".
        QTest::newRow("open without title") << QByteArray("open 7 http://127.0.0.1:80/ ") << true;
        // 2147483647 is the largest signed 32-bit number and still a valid id; one more is refused
        // in "id too large".
        QTest::newRow("navigated elsewhere") << QByteArray("navigated 2147483647 about:blank") << true;
        QTest::newRow("closed") << QByteArray("closed 3") << true;
        QTest::newRow("failed") << QByteArray("failed 3 no%20display") << true;
        QTest::newRow("raise") << QByteArray("raise 3") << true;
        QTest::newRow("raise with a field") << QByteArray("raise 3 x") << false;
        QTest::newRow("open of a file") << QByteArray("open 1 file:///etc/passwd x") << false;
        // With a single slash, "x" is part of the path, so the link has a web scheme but no host.
        QTest::newRow("open without host") << QByteArray("open 1 http:/x x") << false;
        QTest::newRow("open without title field") << QByteArray("open 1 https://example.org/") << false;
        QTest::newRow("unknown verb") << QByteArray("jump 1 https://example.org/") << false;
        QTest::newRow("id zero") << QByteArray("closed 0") << false;
        QTest::newRow("id too large") << QByteArray("closed 2147483648") << false;
        QTest::newRow("id not a number") << QByteArray("closed -1") << false;
        QTest::newRow("extra field") << QByteArray("closed 1 x") << false;
        QTest::newRow("double space") << QByteArray("navigated 1  https://example.org/") << false;
        QTest::newRow("link with a space") << QByteArray("navigated 1 https://exa mple.org/") << false;
        QTest::newRow("invalid link") << QByteArray("navigated 1 http://[::1/") << false;
        QTest::newRow("control byte") << QByteArray("closed 1\r") << false;
        // These two bytes are a raw UTF-8 "é". Text beyond ASCII has to be percent-encoded on the
        // wire.
        QTest::newRow("not ASCII") << QByteArray("failed 1 \xc3\xa9") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void decode()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        const auto message = WebViewProtocol::decode(line);
        // Ends the test on a mismatch, so the message is dereferenced below only when there is
        // one.
        QCOMPARE(message.has_value(), valid);
        if (valid)
            QCOMPARE(WebViewProtocol::encode(*message), line + '\n');
    }

    void textsAreDecodedWithoutControlCharacters()
    {
        const Message sent{Message::Kind::failed, 5, {}, QStringLiteral("line\nbreak é")};
        // encode ends the message with a line break, while decode takes the line without it, so
        // the last byte is cut off.
        const auto read = WebViewProtocol::decode(WebViewProtocol::encode(sent).chopped(1));
        QVERIFY(read);
        // The line break comes back as a space, whereas the accented letter survives the round
        // trip.
        QCOMPARE(read->text, QStringLiteral("line break é"));
        // A text over the limit is shortened, not refused: of the 5000 letters, kMaxText remain.
        const auto longTitle = WebViewProtocol::decode("open 1 https://example.org/ " + QByteArray(5000, 'x'));
        QVERIFY(longTitle);
        QCOMPARE(longTitle->text.size(), WebViewProtocol::kMaxText);
    }

    void readerDropsOverlongLinesAndKeepsTheRest()
    {
        WebViewProtocol::LineReader reader;
        // feed returns only the lines completed so far. The rest, "clo", is held and joined with
        // "sed 2" from the next call.
        QCOMPARE(reader.feed("closed 1\nclo"), QList<QByteArray>{"closed 1"});
        QCOMPARE(reader.feed("sed 2\n"), QList<QByteArray>{"closed 2"});
        // An overlong line, in pieces, is dropped up to its line break; what follows is kept.
        const QByteArray big(WebViewProtocol::kMaxLine, 'a');
        // The 12 bytes of "navigated 1 " plus kMaxLine letters are already over the limit with no
        // line break in sight. Two more pieces belong to the same line, so the drop count below is
        // 1 and not 3.
        QVERIFY(reader.feed("navigated 1 " + big).isEmpty());
        QVERIFY(reader.feed(big).isEmpty());
        QCOMPARE(reader.feed("aaa\nclosed 3\n"), QList<QByteArray>{"closed 3"});
        QCOMPARE(reader.dropped(), 1);
        // A line of exactly the limit is still read.
        QCOMPARE(reader.feed(big + "\n"), QList<QByteArray>{big});
    }

    void reportsNavigationsAndTheHostsClose()
    {
        TestEnvironment env;
        // The script takes the id from the message it reads and reports a navigation and a close
        // for it. The final cat keeps the process alive until its input ends, so that its exit
        // does not count as a lost host.
        const QString script = QStringLiteral(
            "read -r verb id url rest; echo \"navigated $id http://127.0.0.1:9/done?token=t\"; echo \"closed $id\"; "
            "cat >/dev/null");
        auto service = serviceRunning(script);
        QSignalSpy errors(&SnackBarService::instance(), &SnackBarService::showSnackBarError);
        WebViewWindow* window = service->open(kPage);
        QVERIFY(window);
        // The spies may be attached after open, because the event loop that brings in the
        // process's output first runs in the wait below.
        QSignalSpy navigated(window, &WebViewWindow::navigated);
        QSignalSpy failed(window, &WebViewWindow::failed);
        QSignalSpy closed(window, &WebViewWindow::closed);
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(navigated.size(), 1);
        QCOMPARE(navigated.at(0).at(0).toUrl(), QUrl("http://127.0.0.1:9/done?token=t"));
        // A close reported by the host is a normal end: the window does not fail and the user sees
        // no error.
        QCOMPARE(failed.size(), 0);
        QCOMPARE(errors.size(), 0);
    }

    void sendsOpenAndCloseAndEndsTheHostWithTheLastWindow()
    {
        TestEnvironment env;
        QTemporaryDir dir;
        const QString received = dir.filePath("received");
        // The first argument after the script is its $0.
        auto service = std::make_unique<HostWebViewWindowService>(
            QStringLiteral("/bin/sh"), QStringList{"-c", "cat > \"$0\"; echo ended >> \"$0\"", received});
        WebViewWindow* first = service->open(kPage);
        WebViewWindow* second = service->open(QUrl("https://example.org/b"));
        QVERIFY(first && second);
        QSignalSpy closed(first, &WebViewWindow::closed);
        first->close();
        // Checked without waiting: close() emits the signal itself and does not depend on an
        // answer from the host, which here never sends one.
        QCOMPARE(closed.size(), 1);
        // One window is still open: the host goes on.
        QTest::qWait(200);
        QVERIFY(!readTextFile(received).contains("ended"));
        second->close();
        QTRY_VERIFY(readTextFile(received).endsWith("ended\n"));
        const QStringList lines = readTextFile(received).split('\n', Qt::SkipEmptyParts);
        // Two opens, two closes and the word "ended".
        QCOMPARE(lines.size(), 5);
        // The space at the end of the expected text shows that a title field follows; its wording
        // is left open.
        QVERIFY(lines.at(0).startsWith("open 1 http://127.0.0.1:9/sign-in?state=s1 "));
        QVERIFY(lines.at(1).startsWith("open 2 https://example.org/b "));
        QCOMPARE(lines.at(2), "close 1");
        QCOMPARE(lines.at(3), "close 2");
    }

    void ignoresWhatItCannotRead()
    {
        TestEnvironment env;
        const auto logs = recordLogs();
        // Sends, in this order: a verb without fields, id 0, an unknown verb, a link with a space,
        // an "open", which is for the program to send, two stray bytes, a window id that was never
        // given out, and a line of 200000 letters. Only the last message is good.
        const QString script = QStringLiteral(
            "read -r verb id rest; "
            "printf 'navigated\\nnavigated 0 http://127.0.0.1:9/x\\njump 1 http://127.0.0.1:9/x\\n'; "
            "printf 'navigated 1 http://127.0.0.1:9/a b\\nopen 1 http://127.0.0.1:9/x t\\n\\001\\377\\n'; "
            "printf 'navigated 99 http://127.0.0.1:9/other-window\\n'; "
            "head -c 200000 /dev/zero | tr '\\000' a; echo; "
            "echo 'navigated 1 http://127.0.0.1:9/ok'; cat >/dev/null");
        auto service = serviceRunning(script);
        WebViewWindow* window = service->open(kPage);
        QVERIFY(window);
        QSignalSpy navigated(window, &WebViewWindow::navigated);
        QSignalSpy failed(window, &WebViewWindow::failed);
        // Output is read in order, so once the good link has arrived, the bad lines before it have
        // been dealt with. The short wait after it would reveal a late extra signal.
        QTRY_COMPARE(navigated.size(), 1);
        QCOMPARE(navigated.at(0).at(0).toUrl(), QUrl("http://127.0.0.1:9/ok"));
        QTest::qWait(100);
        QCOMPARE(navigated.size(), 1);
        QCOMPARE(failed.size(), 0);
        QVERIFY(logs->contains("Ignored malformed messages from the web-view process"));
        window->close();
    }

    void failsItsWindowsWhenTheHostIsLost_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("script");
        // Four ways to lose a window: the process never starts, dies by a signal, exits with
        // status 0, or stays alive and reports that this one window failed. All must look the same
        // to the caller.
        QTest::newRow("missing program") << "/nonexistent/halvix-webview" << QString();
        QTest::newRow("crash") << "/bin/sh" << "read -r line; kill -SEGV $$";
        QTest::newRow("exit") << "/bin/sh" << "read -r line; exit 0";
        QTest::newRow("window failed") << "/bin/sh" << "read -r verb id rest; echo \"failed $id no%20display\"; cat";
    }
    void failsItsWindowsWhenTheHostIsLost()
    {
        QFETCH(QString, program);
        QFETCH(QString, script);
        TestEnvironment env;
        const auto logs = recordLogs();
        HostWebViewWindowService service(program, script.isEmpty() ? QStringList() : QStringList{"-c", script});
        QSignalSpy errors(&SnackBarService::instance(), &SnackBarService::showSnackBarError);
        WebViewWindow* window = service.open(kPage);
        // Even with a missing program, open returns a window. The loss is reported later through
        // signals, which leaves time to connect to them here.
        QVERIFY(window);
        QStringList events;
        connect(window, &WebViewWindow::failed, this, [&](const QString& reason) {
            QVERIFY(!reason.isEmpty());
            events << "failed";
        });
        connect(window, &WebViewWindow::closed, this, [&] { events << "closed"; });
        // Compares the whole list, so the order counts and a signal that came twice would fail the
        // test.
        QTRY_COMPARE(events, QStringList({"failed", "closed"}));
        QCOMPARE(errors.size(), 1);
        // The message names the page, so the user can open it elsewhere.
        QCOMPARE(errors.at(0).at(0).toString(),
                 Localization::fill(i18n("could_not_open_link"), {QUrl(kPage).toDisplayString()}));
        QVERIFY(logs->contains("Failed to open webview"));
    }

    void startsAFreshHostAfterALostOne()
    {
        TestEnvironment env;
        QTemporaryDir dir;
        // The first start dies at once; later ones work.
        const QString script = QStringLiteral("[ -e \"$0\" ] || { touch \"$0\"; exit 1; }; ") + kEchoHost;
        // The marker path becomes $0. The first run does not find the file, creates it and exits
        // with 1; the next run finds it and goes on to the echo loop.
        HostWebViewWindowService service(QStringLiteral("/bin/sh"), {"-c", script, dir.filePath("started")});
        WebViewWindow* lost = service.open(kPage);
        QSignalSpy lostClosed(lost, &WebViewWindow::closed);
        // The loss has to be complete before the second open, so that this one needs a new
        // process.
        QTRY_COMPARE(lostClosed.size(), 1);
        WebViewWindow* window = service.open(kPage);
        QSignalSpy navigated(window, &WebViewWindow::navigated);
        QTRY_COMPARE(navigated.size(), 1);
        QCOMPARE(navigated.at(0).at(0).toUrl(), QUrl(kPage.toString() + "/next"));
        window->close();
    }

    void opensNothingButWebLinks_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("file") << QUrl("file:///etc/passwd");
        QTest::newRow("data") << QUrl("data:text/html,<p>x");
        QTest::newRow("javascript") << QUrl("javascript:alert(1)");
        // The scheme alone is not enough: a web link without a host is refused too.
        QTest::newRow("no host") << QUrl("https://");
    }
    void opensNothingButWebLinks()
    {
        QFETCH(QUrl, url);
        TestEnvironment env;
        HostWebViewWindowService service(QStringLiteral("/bin/sh"), {"-c", kEchoHost});
        QVERIFY(!service.open(url));
        // Nothing was started for it.
        QVERIFY(service.findChildren<QProcess*>().isEmpty());
    }
};

QTEST_MAIN(TestWebViewService)
#include "tst_web_view_service.moc"
