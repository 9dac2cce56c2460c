// The core's list of installed applications: icons in every form the core may send, trimming,
// matching with what the user already excluded, and answers that are not a list of apps.
#include "halvix/installed_apps.h"
#include "support/test_support.h"
#include "unit/router/log_recorder.h"

#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {
// Feeds prepared core answers to InstalledApps and checks what becomes of them at three levels:
// iconToBytes() for a single icon value, parse() for the list and its error texts, and
// appsDataStream() for the whole path including the log. The stream takes two callables, one
// giving the core's answer and one giving the stored apps, so no core library is needed. At the
// stream level a bad answer ends as an empty list and a log line, while parse() throws.
AppData storedApp(const QString& bundleId, const QString& name, bool enabled = true)
{
    AppData a;
    a.bundleId = bundleId;
    a.name = name;
    a.isEnabled = enabled;
    return a;
}

QList<AppData> streamOf(const QString& answer, QList<AppData> stored = {})
{
    // The context object has to live until the stream has finished, so it stays in this function
    // for the whole wait.
    QObject context;
    auto future = InstalledApps::appsDataStream(
        &context, [answer] { return QtFuture::makeReadyFuture(Result<QString>(answer)); },
        [stored] { return stored; });
    // On failure the macro returns without a value, which a function returning a list does not
    // allow; the lambda gives it a void function to return from.
    [&] { QTRY_VERIFY(future.isFinished()); }();
    return future.result();
}
} // namespace

// Qt Test carries column values as meta types, so the optional must be declared as one before a
// column can hold it.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TestInstalledApps : public QObject {
    Q_OBJECT
private slots:
    void iconToBytes_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<std::optional<QByteArray>>("bytes");
        const QByteArray png("\x89PNG", 4);
        QTest::newRow("byte list") << "[137, 80, 78, 71]" << std::optional(png);
        // An empty list means no icon at all, not an icon of zero bytes.
        QTest::newRow("empty list") << "[]" << std::optional<QByteArray>();
        QTest::newRow("other kinds dropped") << R"([1, "x", 2, 2.5])" << std::optional(QByteArray("\x01\x02", 2));
        // 257 is 0x101 and keeps 0x01; -1 keeps 0xff.
        QTest::newRow("low 8 bits") << "[257, -1]" << std::optional(QByteArray("\x01\xff", 2));
        QTest::newRow("standard base64") << R"("iVBORw==")" << std::optional(png);
        // In the raw string \n is a JSON escape, so the decoder sees a real line break inside the
        // text, along with the data prefix and the missing padding.
        QTest::newRow("data url, breaks, url-safe, no padding")
            << R"("data:image/png;base64,iVBO\nRw")" << std::optional(png);
        QTest::newRow("url-safe alphabet") << R"("-_-_")" << std::optional(QByteArray::fromBase64("+/+/"));
        // This is an ordinary literal, so the compiler itself puts the no-break space and the line
        // separator into the JSON text.
        QTest::newRow("unicode blanks around") << "\"\u00a0iVBORw==\u2028\"" << std::optional(png);
        QTest::newRow("blank text") << R"("   ")" << std::optional<QByteArray>();
        QTest::newRow("not base64") << R"("!!!!")" << std::optional<QByteArray>();
        QTest::newRow("null") << "null" << std::optional<QByteArray>();
        QTest::newRow("object") << R"({"a": 1})" << std::optional<QByteArray>();
    }
    void iconToBytes()
    {
        QFETCH(QString, json);
        QFETCH(std::optional<QByteArray>, bytes);
        const Json value = Json::parse(json.toStdString());
        QCOMPARE(InstalledApps::iconToBytes(&value), bytes);
    }

    void appsFromAnAnswer()
    {
        TestEnvironment env;
        const QString answer = QString::fromStdString(Json::array({
            {{"name", "  Editor  "}, {"bundleId", "   "}, {"iconPath", " /p.png "}, {"appPath", " /bin/ed "}},
            {{"name", "Editor"}, {"bundleId", "org.example.Editor2"}, {"icon", nullptr}, {"iconBytes", {137, 80}}},
            {{"name", "Mail"}, {"bundleId", "org.example.Mail"}, {"icon", Json::array()}, {"iconBytes", {1}}},
            {{"name", "Other"}},
        }).dump());
        // Stored: one enabled app known only by its name, one disabled app.
        const QList<AppData> apps =
            streamOf(answer, {storedApp(QString(), QStringLiteral("Editor")), storedApp("org.example.Other", "X", false)});
        // Entries without an id are kept: the blank id of the first app is trimmed to empty, and
        // the last app has none.
        QCOMPARE(apps.size(), 4);
        QCOMPARE(apps[0].name, QStringLiteral("Editor"));
        QCOMPARE(apps[0].bundleId, QString());
        QCOMPARE(apps[0].iconPath, QStringLiteral(" /p.png ")); // paths are kept as sent
        QCOMPARE(apps[0].appPath, QStringLiteral(" /bin/ed "));
        // The stored app has no id, so the match is by name, after the blanks around "Editor" have
        // been trimmed.
        QVERIFY(apps[0].isEnabled);
        QVERIFY(apps[1].isEnabled); // matched by name although it has an id
        // An "icon" that is null counts as not given, so "iconBytes" is used: 137 and 80 are 0x89
        // and "P".
        QCOMPARE(apps[1].iconBytes, std::optional(QByteArray("\x89P", 2)));
        QCOMPARE(apps[2].iconBytes, std::optional<QByteArray>()); // "icon" given, so "iconBytes" is not used
        QVERIFY(!apps[2].isEnabled);
        QVERIFY(!apps[3].isEnabled);
        QCOMPARE(apps[3].bundleId, QString());
    }

    // The list is read without building a document; it must still read as one would.
    void theListReadsAsADocument_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("read"); // name|bundleId|icon bytes in hex, or the fault
        QTest::newRow("repeated key: the last counts") << R"([{"name": 5, "name": "A", "bundleId": "b", "bundleId": "c"}])" << "A|c|none;";
        // The last "icon" is null, which cancels the earlier list and lets "iconBytes" supply 09.
        QTest::newRow("repeated icon: the last counts") << R"([{"icon": [1], "icon": null, "iconBytes": [9]}])" << "||09;";
        QTest::newRow("nested values of unknown keys are skipped")
            << R"([{"x": {"name": 5, "icon": [1], "y": [[2]]}, "name": "N", "z": [{"bundleId": 3}]}])" << "N||none;";
        QTest::newRow("only the direct numbers of an icon list")
            << R"([{"icon": [1, "x", [2, 3], {"a": 4}, 5, -1, 2.5, 256]}])" << "||0105ff00;";
        QTest::newRow("an icon of another kind hides iconBytes") << R"([{"icon": {}, "iconBytes": [7]}])" << "||none;";
        QTest::newRow("icon text decoded") << R"([{"name": "A", "icon": "iVBORw=="}, {"iconBytes": " iVBO Rw "}])" << "A||89504e47;||89504e47;";
        // The order is that of the parser's fields and not of the text: "appPath" is faulty
        // earlier, yet "bundleId" is reported. The number after this app is not mentioned.
        QTest::newRow("the first faulty field of an app is told")
            << R"([{"name": "A"}, {"appPath": [1], "bundleId": true}, 1])" << "\"bundleId\" must be a text, not boolean";
        QTest::newRow("an app that is a list") << R"([{"name": "A"}, [{"name": "B"}]])" << "An installed app is not an object";
        QTest::newRow("text that is not JSON is told before a wrong kind") << R"({"name": 1} x)" << "Not valid JSON";
        // The second comma is already a syntax error, but the 71 open brackets exceed the limit of
        // 64 and that is reported instead.
        QTest::newRow("too deep is told before anything else") << "[1,," + QString(70, u'[') << "nested deeper than 64";
        // The outer list and the app make two levels and the 62 brackets bring the total to
        // exactly 64, the deepest nesting still accepted.
        QTest::newRow("deep but within bounds")
            << R"([{"name": "A", "x": )" + QString(62, u'[') + QString(62, u']') + "}]" << "A||none;";
    }
    void theListReadsAsADocument()
    {
        QFETCH(QString, answer);
        QFETCH(QString, read);
        QString got;
        try {
            for (const AppData& app : InstalledApps::parse(answer, {}))
                got += app.name + u'|' + app.bundleId + u'|'
                       + (app.iconBytes ? QString::fromLatin1(app.iconBytes->toHex()) : QStringLiteral("none")) + u';';
        } catch (const std::exception& e) {
            got = QString::fromUtf8(e.what());
        }
        // An expected list ends with a semicolon and must match exactly; anything else is a piece
        // of the error text and need only be contained in it.
        if (read.endsWith(u';'))
            QCOMPARE(got, read);
        else
            QVERIFY2(got.contains(read), qPrintable(got));
    }

    void answersThatGiveOneEmptyList_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("empty text") << "" << "No installed apps found";
        QTest::newRow("empty list") << "[]" << "Loaded installed apps";
        QTest::newRow("error object") << R"({"error": "x"})" << "Failed to fetch installed apps";
        QTest::newRow("not json") << "nonsense" << "Failed to fetch installed apps";
        QTest::newRow("element not an object") << "[1]" << "Failed to fetch installed apps";
        // One faulty app discards the whole answer, including the valid "A" after it.
        QTest::newRow("name is a number") << R"([{"name": 5}, {"name": "A"}])" << "Failed to fetch installed apps";
    }
    void answersThatGiveOneEmptyList()
    {
        QFETCH(QString, answer);
        QFETCH(QString, logLine);
        TestEnvironment env;
        // The recorder must be in place before the stream runs, or the line it looks for would be
        // missed.
        auto logs = recordLogs();
        QVERIFY(streamOf(answer).isEmpty());
        QVERIFY2(logs->contains(logLine), qPrintable(logs->lines.join('\n')));
    }

    void aFailingCoreCallGivesAnEmptyList()
    {
        TestEnvironment env;
        auto logs = recordLogs();
        QObject context;
        auto future = InstalledApps::appsDataStream(
            &context,
            [] { return QtFuture::makeReadyFuture(Result<QString>(std::unexpected(Failure{"boom", "boom"}))); },
            [] { return QList<AppData>(); });
        QTRY_VERIFY(future.isFinished());
        // result() reads a delivered value, so a failing call still has to produce one empty list
        // and not merely finish.
        QVERIFY(future.result().isEmpty());
        QVERIFY(logs->contains(QStringLiteral("Failed to fetch installed apps | boom")));
    }
};

QTEST_GUILESS_MAIN(TestInstalledApps)
#include "tst_installed_apps.moc"
