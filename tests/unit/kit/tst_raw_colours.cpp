// Screens and controls take every colour from the theme's tokens: no QML file under src/
// may name a colour itself.
#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

namespace {
// absolutePath() drops the last part of the macro's path, so an assets directory at /p/assets
// gives /p/src.
QString sourceRoot() { return QFileInfo(QStringLiteral(HALVIX_SOURCE_ASSETS_DIR)).absolutePath() + QStringLiteral("/src"); }

// The raw colours in one QML text, as "line: literal".
QStringList rawColours(const QString& qml)
{
    // Both quotes are required, with three to eight digits between them, so short, long and alpha
    // forms all match.
    static const QRegularExpression hex(QStringLiteral("[\"']#[0-9A-Fa-f]{3,8}[\"']"));
    // Calls that derive a colour from a token, such as Qt.darker(Theme.colors.bgHover), count as
    // raw colours too.
    static const QRegularExpression function(QStringLiteral("\\bQt\\.(rgba|hsla|hsva|rgb|hsl|hsv|tint|lighter|darker)\\s*\\("));
    static const QRegularExpression quoted(QStringLiteral("[\"']([A-Za-z]+)[\"']"));
    static const QStringList names = [] {
        QStringList n = QColor::colorNames();
        // Qt lists "transparent" among its colour names; it is taken out because QML files may use
        // it.
        n.removeAll(QStringLiteral("transparent"));
        return n;
    }();

    QStringList found;
    const QStringList lines = qml.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Everything from the first // is dropped, so x: 1 // was "#ffffff" is searched as x: 1
        // and gives no hit.
        const QString line = lines.at(i).section(QStringLiteral("//"), 0, 0);
        auto note = [&](const QString& what) { found << QStringLiteral("%1: %2").arg(i + 1).arg(what); };
        // The hex and function patterns each report at most their first match on a line, while
        // quoted words are all looked up.
        if (auto m = hex.match(line); m.hasMatch())
            note(m.captured(0));
        if (auto m = function.match(line); m.hasMatch())
            note(m.captured(0));
        for (auto it = quoted.globalMatch(line); it.hasNext();) {
            const QString word = it.next().captured(1);
            // Qt's names are lower case, so the word is lowered for the lookup, but the note keeps
            // the spelling found in the file.
            if (names.contains(word.toLower()))
                note(word);
        }
    }
    return found;
}
} // namespace

class TestRawColours : public QObject {
    Q_OBJECT
private slots:
    void detectsEachKindOfLiteral_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<int>("count");
        QTest::newRow("hex") << "color: \"#1B1C1D\"" << 1;
        QTest::newRow("short hex, single quotes") << "color: '#fff'" << 1;
        QTest::newRow("function") << "color: Qt.rgba(0, 0, 0, 0.5)" << 1;
        QTest::newRow("darker") << "color: Qt.darker(Theme.colors.bgHover)" << 1;
        QTest::newRow("name") << "border.color: \"white\"" << 1;
        QTest::newRow("token") << "color: Theme.colors.textPrimary" << 0;
        QTest::newRow("transparent") << "color: \"transparent\"" << 0;
        QTest::newRow("comment") << "x: 1 // was \"#ffffff\"" << 0;
        QTest::newRow("ordinary text") << "objectName: \"searchField\"" << 0;
    }
    void detectsEachKindOfLiteral()
    {
        QFETCH(QString, qml);
        QFETCH(int, count);
        QCOMPARE(rawColours(qml).size(), count);
    }

    void noQmlFileNamesAColour()
    {
        // Hits are gathered over all files before the test fails, so one run lists every offender
        // with its path and line.
        QStringList offenders;
        int files = 0;
        QDirIterator it(sourceRoot(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            for (const QString& hit : rawColours(QString::fromUtf8(file.readAll())))
                offenders << QDir(sourceRoot()).relativeFilePath(path) + u':' + hit;
        }
        // A wrong source path would yield no files and no offenders; this keeps such a run from
        // passing.
        QVERIFY(files > 0);
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestRawColours)
#include "tst_raw_colours.moc"
