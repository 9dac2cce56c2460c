// The log viewer: reading keyed lines and their colours, following a file that grows while
// the page is open, keeping to the cap on a long file, when the view follows the end, and
// how the view scrolls, wraps and reads to a screen reader.
#include "features/logs/diagnostic_log_model.h"
#include "features/logs/log_line.h"
#include "features/logs/log_tail.h"
#include "features/logs/log_view.h"
#include "core/widgets/kit_setup.h"
#include "core/widgets/theme_tokens.h"
#include "support/fake_share_service.h"
#include "support/test_support.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStyleHints>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<ParsedLog>)

namespace {
// A failed check in here ends only this helper and the calling test goes on. The file closes on
// return, so the bytes are written out before the reader looks.
void append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(bytes);
}

QByteArray numberedLines(int from, int to)
{
    QByteArray out;
    for (int i = from; i < to; ++i)
        out += "level=info service=" + QByteArray::number(i % 7) + " duration=1ms msg=\"line " + QByteArray::number(i) +
               "\"\n";
    return out;
}

// The log page over a log of `lines` numbered lines, shown in a window as in the program.
struct LogPage {
    explicit LogPage(int lines, const QByteArray& after = {})
    {
        // The log is written before the page loads, so the page opens on a filled file. If loading
        // fails, view and model stay null, which is why the tests check the view before using it.
        const QString logs = env.appDirectory() + QStringLiteral("/logs");
        QDir().mkpath(logs);
        path = logs + QStringLiteral("/halvix.log");
        append(path, numberedLines(0, lines) + after);
        installKit(engine);
        window.resize(390, 800);
        page = loadPage(engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/logs/LogsScreen.qml")));
        if (!page)
            return;
        auto* root = qobject_cast<QQuickItem*>(page.get());
        // The loaded page has no window of its own; without this visual parent it would not be
        // drawn or receive input.
        root->setParentItem(window.contentItem());
        view = qobject_cast<LogView*>(findItem(root, QStringLiteral("logs.list")));
        model = view ? view->model() : nullptr;
        window.show();
    }
    // The text of a shown line and where it stands in the view.
    QPair<QString, double> firstShown()
    {
        // The view must show at least one line, because constFirst has no answer for an empty
        // list; the same goes for constLast below.
        const LogView::Shown first = view->shownLines().constFirst();
        return {view->textOf(first.key), first.y};
    }
    QString lastShown() { return view->textOf(view->shownLines().constLast().key); }

    // Members are destroyed in reverse order, so the page goes before the window and the engine it
    // runs in, and the environment with the log file goes last.
    TestEnvironment env;
    QString path;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> page;
    // Both pointers are borrowed from the page and must not be deleted or used after it.
    LogView* view = nullptr;
    DiagnosticLogModel* model = nullptr;
};

QString shownText(int i) { return QStringLiteral("INFO [%1 1ms] line %2").arg(i % 7).arg(i); }
} // namespace

// The slots check single lines, then the tail and the model over real files, and finally the whole
// page in a window. Appended lines reach the model only while events are processed, so checks
// after an append wait with the QTRY macros instead of comparing at once.
class TestLogViewer : public QObject {
    Q_OBJECT

private slots:
    void keyedLinesAreParsed_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<ParsedLog>>("parsed");
        // Level, service, duration and message are all needed for a result; other keys, such as
        // time or extra, are passed over.
        QTest::newRow("quoted message") << "time=\"2026-01-02 03:04:05\" level=info service=dns duration=3ms msg=\"lookup done\""
                                        << std::optional(ParsedLog{"info", "dns", "3ms", "lookup done"});
        QTest::newRow("blanks kept, quotes gone") << "level=warn service=api duration=1s msg=\"a b\" extra=1"
                                                  << std::optional(ParsedLog{"warn", "api", "1s", "a b"});
        QTest::newRow("later key wins") << "level=debug level=error service=x duration=0 msg=first msg=second"
                                        << std::optional(ParsedLog{"error", "x", "0", "second"});
        // The value ends up without its opening quote, so a line cut off in the middle of a
        // message still parses.
        QTest::newRow("unclosed quote is a bare value") << "level=info service=s duration=2ms msg=\"half"
                                                        << std::optional(ParsedLog{"info", "s", "2ms", "half"});
        QTest::newRow("no duration") << "level=info service=dns msg=\"lookup done\"" << std::optional<ParsedLog>();
        // The program's own lines use logger and message as keys. They lack the service, duration
        // and msg keys and stay unparsed.
        QTest::newRow("program log line")
            << "time=\"2026-01-02 03:04:05.123 UTC\" level=INFO logger=app-Logger message=Started"
            << std::optional<ParsedLog>();
        QTest::newRow("markup stays text") << "level=info service=<b> duration=1ms msg=\"<i>x</i>\""
                                           << std::optional(ParsedLog{"info", "<b>", "1ms", "<i>x</i>"});
        QTest::newRow("empty") << "" << std::optional<ParsedLog>();
    }
    void keyedLinesAreParsed()
    {
        QFETCH(QString, line);
        QFETCH(std::optional<ParsedLog>, parsed);
        QCOMPARE(parseLogLine(line), parsed);
    }

    void levelsAndServicesHaveTheirColours_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QColor>("colour");
        // The lookup ignores case and groups related names: warn with warning, and error with
        // fatal and panic. An unknown level such as "notice" gets white.
        QTest::newRow("debug") << "debug" << QColor(0xBD, 0xBD, 0xBD);
        QTest::newRow("TRACE") << "TRACE" << QColor(0xBD, 0xBD, 0xBD);
        QTest::newRow("info") << "info" << QColor(0x00, 0xBC, 0xD4);
        QTest::newRow("warn") << "warn" << QColor(0xFF, 0x98, 0x00);
        QTest::newRow("Warning") << "Warning" << QColor(0xFF, 0x98, 0x00);
        QTest::newRow("error") << "error" << QColor(0xFF, 0x52, 0x52);
        QTest::newRow("fatal") << "fatal" << QColor(0xFF, 0x52, 0x52);
        QTest::newRow("panic") << "PANIC" << QColor(0xFF, 0x52, 0x52);
        QTest::newRow("notice") << "notice" << QColor(Qt::white);
    }
    void levelsAndServicesHaveTheirColours()
    {
        QFETCH(QString, level);
        QFETCH(QColor, colour);
        QCOMPARE(getLevelColor(level), colour);
    }

    void servicesMapOntoEighteenColours()
    {
        const QColor red300(0xE5, 0x73, 0x73);
        const QColor blueGrey300(0x90, 0xA4, 0xAE);
        // A numeric service wraps around a table of 18 colours, so 18 and -18 land on the colour
        // of 0. A negative number must still find an entry, as -1 does.
        QCOMPARE(colorForId(QStringLiteral("0")), red300);
        QCOMPARE(colorForId(QStringLiteral("18")), red300);
        QCOMPARE(colorForId(QStringLiteral("-1")), blueGrey300);
        QCOMPARE(colorForId(QStringLiteral("-18")), red300);
        // A name that is not a number must give the same colour on each call, or one service would
        // change colour from line to line.
        QCOMPARE(colorForId(QStringLiteral("dns")), colorForId(QStringLiteral("dns")));
        // Eighteen numbers in a row must give eighteen different colours, which a repeated table
        // entry would break.
        QSet<QRgb> seen;
        for (int i = 0; i < 18; ++i)
            seen.insert(colorForId(QString::number(i)).rgb());
        QCOMPARE(seen.size(), 18);
    }

    void aKeyedLineIsDrawnInItsColoursAsPlainText()
    {
        LogLineEntry entry;
        entry.parsed = true;
        entry.level = QStringLiteral("INFO");
        entry.service = QStringLiteral("dns");
        entry.duration = QStringLiteral("3ms");
        entry.message = QStringLiteral("lookup done");
        entry.levelColor = getLevelColor(QStringLiteral("info"));
        entry.serviceColor = colorForId(QStringLiteral("dns"));
        const QString text = LogLineText::displayText(entry);
        QCOMPARE(text, QStringLiteral("INFO [dns 3ms] lookup done"));
        // A run is a start and a length within the display text, so runs fit only the text made
        // from the same entry.
        const auto runs = LogLineText::runs(entry, Qt::white);
        QCOMPARE(runs.size(), 4);
        auto textOf = [&](const LogLineText::Run& r) { return text.mid(r.start, r.length); };
        QCOMPARE(textOf(runs[0]), QStringLiteral("INFO"));
        QVERIFY(runs[0].bold);
        QCOMPARE(runs[0].color, QColor(0x00, 0xBC, 0xD4));
        // The bracket run includes the blank after it: it starts at 5 and is 10 long, so the
        // message begins at 15.
        QCOMPARE(textOf(runs[2]), QStringLiteral("[dns 3ms] "));
        QCOMPARE(runs[2].color, colorForId(QStringLiteral("dns")));
        QCOMPARE(textOf(runs[3]), QStringLiteral("lookup done"));
        QCOMPARE(runs[3].color, QColor(Qt::white));

        // An entry not marked as parsed shows its line untouched, so tags and entities stay
        // readable as written.
        LogLineEntry raw;
        raw.line = QStringLiteral("<b>not bold</b> &amp;");
        QCOMPARE(LogLineText::displayText(raw), QStringLiteral("<b>not bold</b> &amp;"));
    }

    // What reaches the screen: each part in its colour, and the lines wrapped to the view's
    // width, again whenever the width changes.
    void theViewDrawsEachPartInItsColourAndWrapsToItsWidth()
    {
        TestEnvironment env;
        append(env.home() + QStringLiteral("/halvix.log"),
               "level=info service=dns duration=3ms msg=\"lookup done, and a message long enough to need a "
               "second line at half the width\"\n");
        DiagnosticLogModel model([dir = env.home()] { return dir; }, 10);
        model.start();
        QQuickWindow window;
        // The black background matters for the pixel search below, as white may then come only
        // from the message text.
        window.setColor(Qt::black);
        window.resize(600, 200);
        LogView view;
        view.setModel(&model);
        view.setTextColor(Qt::white);
        view.setParentItem(window.contentItem());
        view.setSize(QSizeF(600, 200));
        QCOMPARE(view.shownLines().size(), 1);
        // The height at full width serves as the measure for the wrapped heights further down.
        const double oneLine = view.shownLines()[0].height;
        QVERIFY(oneLine > 0);

        // Where each colour shows, left to right: the level, then the bracket, then the message.
        const QImage shot = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        // Searches column by column within the first line's height and returns the first x with
        // exactly this colour, or -1. Blended pixels at the edges of letters do not match, so the
        // result is a solid part of a glyph.
        auto firstColumnOf = [&](const QColor& colour) {
            for (int x = 0; x < shot.width(); ++x)
                for (int y = 0; y < int(oneLine); ++y)
                    if (shot.pixel(x, y) == colour.rgb())
                        return x;
            return -1;
        };
        const int level = firstColumnOf(getLevelColor(QStringLiteral("info")));
        const int service = firstColumnOf(colorForId(QStringLiteral("dns")));
        const int message = firstColumnOf(Qt::white);
        QVERIFY2(level >= 0 && service > level && message > service,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(level).arg(service).arg(message)));

        view.setWidth(300);
        // Half the width needs at least two lines, and the content height has to grow along with
        // the entry.
        QVERIFY(view.shownLines()[0].height >= 2 * oneLine);
        QVERIFY(view.contentHeight() >= 2 * oneLine);
        view.setWidth(600);
        // Going back to the old width must restore the old height, so no wrapping from the narrow
        // width may linger.
        QCOMPARE(view.shownLines()[0].height, oneLine);
    }

    void theViewerFollowsAFileThatGrows()
    {
        TestEnvironment env;
        const QString dir = env.home() + QStringLiteral("/logs");
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/halvix.log");
        append(path, numberedLines(0, 3));

        DiagnosticLogModel model([dir] { return dir; }, 5000);
        QCOMPARE(model.state(), QStringLiteral("loading"));
        // The spy is connected before start, so that the jump for the first lines can be counted
        // too.
        QSignalSpy jumps(&model, &DiagnosticLogModel::jumpToEnd);
        model.start();
        QCOMPARE(model.state(), QStringLiteral("data"));
        QCOMPARE(model.rowCount(), 3);

        // Half a line waits for its end.
        append(path, numberedLines(3, 5) + "level=info service=1 dur");
        // The file now holds five complete lines and the start of a sixth; the unfinished one must
        // not show up as a row.
        QTRY_COMPARE(model.rowCount(), 5);
        append(path, "ation=1ms msg=joined\n");
        QTRY_COMPARE(model.rowCount(), 6);
        const QModelIndex last = model.index(5);
        QCOMPARE(model.data(last, DiagnosticLogModel::MessageRole).toString(), QStringLiteral("joined"));
        // Being parsed proves that the two writes were joined: "dur" and "ation=1ms" are of no use
        // to the parser apart.
        QCOMPARE(model.data(last, DiagnosticLogModel::ParsedRole).toBool(), true);
        // Only a lower bound is asked for, because how many jumps occur depends on how the reads
        // fall between the writes.
        QVERIFY(jumps.count() >= 2);

        // Once the user has scrolled away, new lines no longer move the view.
        model.scrolled(2000, 500, 100);
        // The end lies at 2000 - 500 = 1500, so a position of 100 is 1400 above it.
        QVERIFY(!model.follow());
        jumps.clear();
        append(path, numberedLines(6, 8));
        QTRY_COMPARE(model.rowCount(), 8);
        QCOMPARE(jumps.count(), 0);
        // 1450 is 50 above the end, close enough to follow again without reaching it exactly.
        model.scrolled(2000, 500, 1450);
        QVERIFY(model.follow());
    }

    void followingIsDecidedByTheDistanceToTheEnd_data()
    {
        QTest::addColumn<double>("contentHeight");
        QTest::addColumn<double>("viewHeight");
        QTest::addColumn<double>("contentY");
        QTest::addColumn<int>("follow"); // -1: unchanged
        QTest::newRow("at the end") << 2000.0 << 500.0 << 1500.0 << 1;
        // The limit is strict: with the end at 1500, 1437 is 63 away and follows, while 1436 is 64
        // away and does not.
        QTest::newRow("63 above") << 2000.0 << 500.0 << 1437.0 << 1;
        QTest::newRow("64 above") << 2000.0 << 500.0 << 1436.0 << 0;
        QTest::newRow("far up") << 2000.0 << 500.0 << 0.0 << 0;
        // Only 560 - 500 = 60 can be scrolled here, less than the threshold. The position then
        // decides nothing, and the earlier choice stands.
        QTest::newRow("short list") << 560.0 << 500.0 << 0.0 << -1;
    }
    void followingIsDecidedByTheDistanceToTheEnd()
    {
        QFETCH(double, contentHeight);
        QFETCH(double, viewHeight);
        QFETCH(double, contentY);
        QFETCH(int, follow);
        const auto decided = DiagnosticLogModel::followAfterScroll(contentHeight, viewHeight, contentY);
        // The result has three states, so no decision is mapped to -1 for the table.
        QCOMPARE(decided.has_value() ? int(*decided) : -1, follow);
    }

    void aFileFarPastTheCapKeepsOnlyItsEnd()
    {
        TestEnvironment env;
        const QString path = env.home() + QStringLiteral("/halvix.log");
        // About 9 MB: more than one forward read takes.
        append(path, numberedLines(0, 150000));
        LogTail tail(path, 5000);
        int appended = 0;
        int dropped = 0;
        // The first poll reports only the lines it kept, 5000, and not the 150000 in the file. The
        // first one kept is 150000 - 5000 = 145000.
        QVERIFY(tail.poll(&appended, &dropped));
        QCOMPARE(appended, 5000);
        QCOMPARE(int(tail.lines().size()), 5000);
        QVERIFY(tail.lines().front().endsWith(QStringLiteral("\"line 145000\"")));
        QVERIFY(tail.lines().back().endsWith(QStringLiteral("\"line 149999\"")));

        // Appends past the cap push the oldest lines out, in order.
        append(path, numberedLines(150000, 150010));
        QVERIFY(tail.poll(&appended, &dropped));
        QCOMPARE(appended, 10);
        // At the cap each new line costs an old one: ten in and ten out move the front from 145000
        // to 145010.
        QCOMPARE(dropped, 10);
        QVERIFY(tail.lines().front().endsWith(QStringLiteral("\"line 145010\"")));
        QVERIFY(tail.lines().back().endsWith(QStringLiteral("\"line 150009\"")));
        // With nothing new in the file, poll returns false; the counters may be left out.
        QVERIFY(!tail.poll());

        // An emptied file starts again.
        QFile(path).resize(0);
        append(path, numberedLines(0, 2));
        // The file was emptied and refilled between two polls, so the tail meets a file shorter
        // than what it has read. It gives up all 5000 old lines and reads the two new ones from
        // the start.
        QVERIFY(tail.poll(&appended, &dropped));
        QCOMPARE(dropped, 5000);
        QCOMPARE(appended, 2);
        QCOMPARE(int(tail.lines().size()), 2);
    }

    void theModelKeepsToTheCapAsLinesArrive()
    {
        TestEnvironment env;
        const QString dir = env.home();
        const QString path = dir + QStringLiteral("/halvix.log");
        append(path, numberedLines(0, 40));
        DiagnosticLogModel model([dir] { return dir; }, 30);
        model.start();
        QCOMPARE(model.rowCount(), 30);
        // Connected after start, so trimming the first 40 lines to 30 cannot count as a removal.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        append(path, numberedLines(40, 45));
        // The five surplus rows must go as one block, with one signal and not five.
        QTRY_COMPARE(removed.count(), 1);
        QCOMPARE(model.rowCount(), 30);
        QCOMPARE(model.data(model.index(0), DiagnosticLogModel::MessageRole).toString(), QStringLiteral("line 15"));
        QCOMPARE(model.data(model.index(29), DiagnosticLogModel::MessageRole).toString(), QStringLiteral("line 44"));
    }

    void aMissingLogDirectoryIsShownAsAnError()
    {
        // The exception from the directory function must not escape start; it becomes the error
        // state, with the exception's text as the message.
        DiagnosticLogModel model([]() -> QString { throw std::runtime_error("cannot create logs"); }, 10);
        model.start();
        QCOMPARE(model.state(), QStringLiteral("error"));
        QCOMPARE(model.errorText(), QStringLiteral("cannot create logs"));
    }

    // The notice that the logs cannot be shown is there only when they cannot.
    void theNoticeShowsOnlyWhenTheLogCannotBeRead_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("log read") << true;
        QTest::newRow("no log directory") << false;
    }
    void theNoticeShowsOnlyWhenTheLogCannotBeRead()
    {
        QFETCH(bool, readable);
        TestEnvironment env;
        const QString logs = env.appDirectory() + QStringLiteral("/logs");
        // The parent directory has to exist first in both cases, since opening a file for
        // appending does not create directories.
        QDir().mkpath(env.appDirectory());
        if (readable) {
            QDir().mkpath(logs);
            append(logs + QStringLiteral("/halvix.log"), "time=1 level=info msg=\"hello\"\n");
        } else {
            append(logs, "a file where the directory should be"); // the directory cannot be made
        }
        QQmlEngine engine;
        installKit(engine);
        auto page = loadPage(engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/logs/LogsScreen.qml")));
        QVERIFY(page);
        auto* root = qobject_cast<QQuickItem*>(page.get());
        // Made only when it shows.
        QQuickItem* notice = findItem(root, QStringLiteral("logs.notice"));
        // The notice may not exist at all, so a null pointer counts as not shown.
        QCOMPARE(notice && notice->isVisible(), !readable);
        // The list is found in both cases and only hidden when the log cannot be read.
        QCOMPARE(findItem(root, QStringLiteral("logs.list"))->isVisible(), readable);
    }

    // The page opens on the end of a long log, its last lines drawn: keyed ones in their parts,
    // any other as it was written, markup and all.
    void thePageOpensAtTheEndOfTheLog()
    {
        LogPage log(400, "<b>not bold</b> &amp; level=info\n");
        QVERIFY(log.view);
        QVERIFY(QTest::qWaitForWindowExposed(&log.window));
        QQuickItem* list = log.view;
        QVERIFY(list->property("atYEnd").toBool());
        // A screen reader reads the view as the list of its shown lines, each a text named by
        // what it shows, where it shows.
        QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(list);
        QVERIFY(readable);
        QCOMPARE(readable->role(), QAccessible::List);
        QCOMPARE(readable->text(QAccessible::Name), QStringLiteral("Diagnostic Logs"));
        const QRect listRect = readable->rect();
        QStringList shown;
        for (int i = 0; i < readable->childCount(); ++i) {
            QAccessibleInterface* row = readable->child(i);
            QVERIFY(row && row->isValid());
            QCOMPARE(row->role(), QAccessible::StaticText);
            // The links have to agree in both directions: the row names the list as its parent,
            // and the list finds the row at the index it was fetched from.
            QCOMPARE(row->parent(), readable);
            QCOMPARE(readable->indexOfChild(row), i);
            // Intersecting is enough, because the lines at the top and bottom edges may be partly
            // cut off.
            QVERIFY(listRect.intersects(row->rect()));
            shown << row->text(QAccessible::Name);
        }
        QVERIFY2(shown.contains(QStringLiteral("INFO [0 1ms] line 399")), qPrintable(shown.join(u'\n')));
        // This line has a level but no service, duration or message, so it is shown as written,
        // with its markup.
        QVERIFY2(shown.contains(QStringLiteral("<b>not bold</b> &amp; level=info")), qPrintable(shown.join(u'\n')));
        QVERIFY(!shown.contains(QStringLiteral("INFO [0 1ms] line 0")));
    }

    // The lines a screen reader was handed go when they leave the view (it is told so); the
    // lines that come into view are new children, each with its own text.
    void linesLeavingTheViewLeaveTheScreenReader()
    {
        LogPage log(400);
        QVERIFY(log.view);
        QTRY_VERIFY(log.view->atYEnd());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(log.view);
        QVERIFY(list);
        // Ids are kept instead of pointers, because the interfaces are expected to disappear and
        // an id can still be looked up afterwards.
        QList<QAccessible::Id> before;
        for (int i = 0; i < list->childCount(); ++i)
            before << QAccessible::uniqueId(list->child(i));
        QVERIFY(!before.isEmpty());

        // Two view heights up leaves no line in common with the lines shown before, so each old
        // child must go.
        log.view->scrollBy(-2 * log.view->height());

        for (QAccessible::Id id : std::as_const(before))
            QVERIFY(!QAccessible::accessibleInterface(id));
        QStringList shown;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* line = list->child(i);
            QVERIFY(line && line->isValid());
            // A reused id would let a screen reader take a new line for one it already knows.
            QVERIFY(!before.contains(QAccessible::uniqueId(line)));
            shown << line->text(QAccessible::Name);
        }
        QVERIFY(!shown.isEmpty());
        QVERIFY(!shown.contains(shownText(399)));
    }

    // Scrolled up, the view stays on the lines the user reads while new lines arrive, also when
    // as many old ones drop off the top of a log at its cap.
    void newLinesDoNotMoveAViewScrolledUp_data()
    {
        QTest::addColumn<int>("lines");
        // Below the cap the content only grows at its end. At the cap 20 old lines leave the top
        // as 20 arrive, so the view has to make up for the height lost above.
        QTest::newRow("below the cap") << 400;
        QTest::newRow("at the cap") << int(LogTail::kDefaultMaxLines);
    }
    void newLinesDoNotMoveAViewScrolledUp()
    {
        QFETCH(int, lines);
        LogPage log(lines);
        QVERIFY(log.view && log.model);
        QTRY_VERIFY(log.view->atYEnd());
        QVERIFY(log.model->follow());
        // 300 px is well past the 64 px threshold, so following stops.
        log.view->scrollBy(-300);
        QVERIFY(!log.model->follow());
        QVERIFY(!log.view->atYEnd());
        // Text and position are both kept: the same line at another height would still be a
        // visible jump.
        const auto before = log.firstShown();

        append(log.path, numberedLines(lines, lines + 20));
        QTRY_COMPARE(log.model->data(log.model->index(log.model->rowCount() - 1), DiagnosticLogModel::MessageRole),
                     QVariant(QStringLiteral("line %1").arg(lines + 19)));
        QCOMPARE(log.view->count(), std::min(lines + 20, int(LogTail::kDefaultMaxLines)));
        // Gives a delayed layout or scroll its chance to run, so that a late jump is caught too.
        QCoreApplication::processEvents();
        QCOMPARE(log.firstShown(), before);
        QVERIFY(!log.model->follow());
    }

    // Back within 64 px of the end, the view follows the end again as lines arrive.
    void backNearTheEndTheViewFollowsAgain()
    {
        LogPage log(400);
        QVERIFY(log.view);
        log.view->scrollBy(-300);
        QVERIFY(!log.model->follow());
        // Up 300 and down 250 leaves the view 50 px above the end: inside the threshold, so it
        // follows, but not yet at the end.
        log.view->scrollBy(250);
        QVERIFY(log.model->follow());
        QVERIFY(!log.view->atYEnd());
        append(log.path, numberedLines(400, 405));
        QTRY_COMPARE(log.lastShown(), shownText(404));
        QVERIFY(log.view->atYEnd());
        QVERIFY(log.model->follow());
    }

    // Keys, the wheel, the touchpad and a drag each move the view up by their step; the line
    // that was at the top moves down by as much.
    void keysWheelAndDragScrollTheView_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("step");
        const double lineHeight = QFontMetricsF(ThemeTokens::monospace(13)).lineSpacing();
        QTest::newRow("up key") << "up" << LogView::kKeyStep;
        // The view's height is not known while the table is filled, so a negative step means that
        // the height is added later.
        QTest::newRow("page up") << "pageup" << -lineHeight; // less than the view's height by a line
        QTest::newRow("wheel notch") << "wheel" << QGuiApplication::styleHints()->wheelScrollLines() * lineHeight;
        // The event sent for this row also has the angle of a full wheel notch; 45 px is right
        // only if the pixel distance takes precedence.
        QTest::newRow("touchpad") << "touchpad" << 45.0;
        QTest::newRow("drag") << "drag" << 150.0;
    }
    void keysWheelAndDragScrollTheView()
    {
        QFETCH(QString, input);
        QFETCH(double, step);
        LogPage log(400);
        QVERIFY(log.view);
        QVERIFY(QTest::qWaitForWindowExposed(&log.window));
        QTRY_VERIFY(log.view->atYEnd());
        if (step < 0)
            step += log.view->height();
        const auto before = log.firstShown();
        // Input goes to the window, so the centre is converted from the view's coordinates to the
        // scene's.
        const QPointF centre = log.view->mapToScene(QPointF(log.view->width() / 2, log.view->height() / 2));
        if (input == QLatin1String("up") || input == QLatin1String("pageup")) {
            // Without focus the key press would not reach the view.
            log.view->forceActiveFocus();
            QTest::keyClick(&log.window, input == QLatin1String("up") ? Qt::Key_Up : Qt::Key_PageUp);
        } else if (input == QLatin1String("drag")) {
            QTest::mousePress(&log.window, Qt::LeftButton, {}, centre.toPoint());
            // Two moves make one drag. The total has to come to the full 150 px, so the distance
            // covered before the drag is recognised must not be lost.
            QTest::mouseMove(&log.window, (centre + QPointF(0, 50)).toPoint());
            QTest::mouseMove(&log.window, (centre + QPointF(0, step)).toPoint());
            // Held still before it is let go: the view does not coast on.
            QTest::mouseRelease(&log.window, Qt::LeftButton, {}, (centre + QPointF(0, step)).toPoint(),
                                int(2 * LogView::kCoastAfterStillMs));
        } else {
            const bool pixels = input == QLatin1String("touchpad");
            QWheelEvent wheel(centre, log.window.mapToGlobal(centre), pixels ? QPoint(0, int(step)) : QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&log.window, &wheel);
        }
        QVERIFY(!log.view->atYEnd());
        // A short step stays near enough to the end to keep following.
        QCOMPARE(log.model->follow(), step < DiagnosticLogModel::kFollowThreshold);
        // The former top line, now lower by the step.
        const auto moved = std::find_if(log.view->shownLines().cbegin(), log.view->shownLines().cend(),
                                        [&](const LogView::Shown& s) { return log.view->textOf(s.key) == before.first; });
        // The former top line must still be shown after each step. Page up moves by one line less
        // than the height, just so that this line stays visible at the bottom.
        QVERIFY(moved != log.view->shownLines().cend());
        QCOMPARE(moved->y, before.second + step);

        // And back down: never past the end.
        log.view->forceActiveFocus();
        // Ten pages are far more than any step moved up, so the view has to stop at the end by
        // itself.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(&log.window, Qt::Key_PageDown);
        QVERIFY(log.view->atYEnd());
        QCOMPARE(log.lastShown(), shownText(399));
    }

    // A drag let go while moving coasts on in its direction, slows down and stops; a press
    // stops it at once.
    void aFlickCoastsOnAndSlowsDown()
    {
        LogPage log(400);
        QVERIFY(log.view);
        QVERIFY(QTest::qWaitForWindowExposed(&log.window));
        QTRY_VERIFY(log.view->atYEnd());
        const QPointF centre = log.view->mapToScene(QPointF(log.view->width() / 2, log.view->height() / 2));
        // Pulls down 100 px in five moves about 10 ms apart and lets go without a pause, so the
        // release happens at speed. Pulling down lowers contentY.
        const auto flick = [&] {
            QTest::mousePress(&log.window, Qt::LeftButton, {}, centre.toPoint());
            for (int i = 1; i <= 5; ++i)
                QTest::mouseMove(&log.window, (centre + QPointF(0, 20 * i)).toPoint(), 10);
            QTest::mouseRelease(&log.window, Qt::LeftButton, {}, (centre + QPointF(0, 100)).toPoint());
        };
        flick();
        const double released = log.view->contentY();
        // At least another 100 px must pass after the release, which the drag itself cannot
        // account for.
        QTRY_VERIFY(log.view->contentY() < released - 100);
        // It comes to rest.
        double last = log.view->contentY();
        // The macro evaluates the lambda again and again, and each call compares with the position
        // of the one before. Two equal readings in a row mean that the view rests.
        QTRY_VERIFY([&] {
            const double now = log.view->contentY();
            const bool still = now == last;
            last = now;
            return still;
        }());
        // Stopping short of the top shows that the view slowed down by itself and was not merely
        // held at 0.
        QVERIFY(log.view->contentY() > 0);

        flick();
        const double coasting = log.view->contentY();
        QTest::mousePress(&log.window, Qt::LeftButton, {}, centre.toPoint());
        const double stopped = log.view->contentY();
        // The view may coast a little further between the reading and the press, so equality would
        // be too strict.
        QVERIFY(stopped <= coasting);
        QTest::qWait(100);
        QCOMPARE(log.view->contentY(), stopped);
        // The pause before this release keeps it from starting another flick.
        QTest::mouseRelease(&log.window, Qt::LeftButton, {}, centre.toPoint(), 100);
    }

    void sharingHandsOverTheCoreLogFile()
    {
        TestEnvironment env;
        ScopedFakeShareService share;
        // The directory function gives an empty text and the model is not started, so the "/logs/"
        // in the shared path cannot come from it.
        DiagnosticLogModel model([] { return QString(); }, 10);
        model.share();
        QCOMPARE(share->files.size(), 1);
        QVERIFY(share->files[0].first.endsWith(QStringLiteral("/logs/halvix.log")));
    }
};

// Windows, fonts and input events need a GUI application object, which this macro sets up before
// the slots run.
QTEST_MAIN(TestLogViewer)
#include "tst_log_viewer.moc"
