/*
 * The catalogues are taken from the source tree on disk, not from the built program, and go
 * through PoReader, the program's own reader. One test scans the program's sources for translation
 * calls and looks their keys up in the English catalogue. Another turns each catalogue into a map
 * from key to text and compares it with the English map. The last two hand every file to msgfmt
 * and to PoReader, as a file has to satisfy both.
 */
#include "core/localization/po_reader.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// The shipped catalogues: every key the program looks up has an English text, every other
// language has a text for each English key with the same placeholders, and every catalogue
// passes gettext's own check.
class TestCatalogues : public QObject {
    Q_OBJECT
private:
    // The macro must expand to a string literal, because the next member joins it to "/../src" at
    // compile time.
    const QString m_assets = QStringLiteral(HALVIX_SOURCE_ASSETS_DIR);
    const QString m_sources = QStringLiteral(HALVIX_SOURCE_ASSETS_DIR "/../src");

    // Returns full paths, including those in subfolders, in no promised order. A folder that is
    // not there gives an empty list, not an error.
    QStringList catalogues() const
    {
        QStringList out;
        QDirIterator it(m_assets + "/locales", {"*.po"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out.append(it.next());
        return out;
    }

    // An unreadable or malformed file gives an empty map, so a caller has to check for that or see
    // every key as missing. If a key occurs twice, the later text wins.
    static QMap<QString, QString> read(const QString& path)
    {
        QMap<QString, QString> texts;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return texts;
        if (const auto parsed = PoReader::parse(QString::fromUtf8(f.readAll())))
            for (const auto& e : *parsed)
                texts.insert(e.key, e.text);
        return texts;
    }

    // The printf conversions a text takes, in order ("%%" is a literal percent sign).
    static QStringList placeholders(const QString& text)
    {
        QStringList out;
        // Stops one short of the end because each step looks at the following character; a percent
        // sign that ends the text is therefore not counted. "%d of %s, 100%%" gives "%d" and "%s".
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('%'))
                continue;
            const QChar next = text.at(i + 1);
            if (next != QLatin1Char('%'))
                out.append(QStringLiteral("%") + next);
            // Steps over the character after the percent sign. Without this, the second sign in
            // "%%d" would be taken as the start of a "%d".
            ++i;
        }
        return out;
    }

private slots:
    void everyKeyUsedInTheProgramHasAnEnglishText()
    {
        QFile en(m_assets + "/locales/en-US.po");
        QVERIFY(en.open(QIODevice::ReadOnly));
        const auto parsed = PoReader::parse(QString::fromUtf8(en.readAll()));
        QVERIFY2(parsed.has_value(), qPrintable(parsed.error()));
        QSet<QString> known;
        for (const auto& e : *parsed)
            known.insert(e.key);

        // i18n("key") in C++, qsTrId("key") in QML.
        const QRegularExpression use(QStringLiteral("(?:\\bi18n|\\bqsTrId)\\(\\s*(?:QStringLiteral\\()?\"([^\"\\\\]+)\""));
        QStringList missing;
        int uses = 0;
        QDirIterator it(m_sources, {"*.cpp", "*.h", "*.qml", "*.js"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Comment lines may show a call as an example; only code counts.
            QStringList code;
            for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
                if (!line.trimmed().startsWith("//"))
                    code.append(line);
            // The lines are joined again before matching, so a call whose key stands on the next
            // line is still found: the pattern allows any white space after the bracket.
            const QString text = code.join('\n');
            for (auto m = use.globalMatch(text); m.hasNext();) {
                const QString key = m.next().captured(1);
                // Counts every occurrence, repeats included. It only serves to show that the
                // pattern matched something; with no match the list of missing keys would be empty
                // and the test would pass without having checked anything.
                ++uses;
                if (!known.contains(key))
                    missing.append(QFileInfo(f.fileName()).fileName() + ": " + key);
            }
        }
        QVERIFY2(uses > 0, "no translation key found in the sources; is the pattern still right?");
        QVERIFY2(missing.isEmpty(), qPrintable("keys without an English text:\n" + missing.join('\n')));
    }

    void everyLanguageHasEveryEnglishText_data()
    {
        QTest::addColumn<QString>("path");
        // The English catalogue gets a row too and is compared with itself.
        for (const QString& path : catalogues())
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }

    // A missing key, a key whose text is empty (the reader drops those, so it shows as
    // missing) and a text whose %s/%d differ from the English ones in number, kind or order.
    void everyLanguageHasEveryEnglishText()
    {
        QFETCH(QString, path);
        const QMap<QString, QString> english = read(m_assets + "/locales/en-US.po");
        QVERIFY(!english.isEmpty());
        const QMap<QString, QString> texts = read(path);
        QStringList missing;
        QStringList mismatched;
        // The loop goes over the English keys, so a key that only the other language has is not
        // reported.
        for (auto it = english.constBegin(); it != english.constEnd(); ++it) {
            const auto own = texts.constFind(it.key());
            if (own == texts.constEnd() || own->trimmed().isEmpty()) {
                missing.append(it.key());
                // Needed for more than the report: the iterator may be at the end here, and the
                // comparison below reads through it.
                continue;
            }
            // The lists are compared in order, so "%s %d" against "%d %s" is a mismatch even
            // though the kinds and the number agree.
            if (placeholders(*own) != placeholders(it.value()))
                mismatched.append(it.key() + ": \"" + *own + "\"");
        }
        // Checked after the loop, so one run lists all the keys concerned instead of stopping at
        // the first.
        QVERIFY2(missing.isEmpty(), qPrintable(path + ": keys without a text:\n" + missing.join('\n')));
        QVERIFY2(mismatched.isEmpty(),
                 qPrintable(path + ": placeholders differ from the English text:\n" + mismatched.join('\n')));
    }

    void everyCataloguePassesMsgfmt()
    {
        const QStringList files = catalogues();
        QVERIFY(!files.isEmpty());
        for (const QString& path : files) {
            QProcess msgfmt;
            // The compiled output is thrown away, as only the verdict of the check matters.
            // Arguments go as a list, so a path with spaces needs no quoting.
            msgfmt.start("msgfmt", {"-c", "-o", "/dev/null", path});
            // Each file has up to 60 seconds. This also fails when msgfmt cannot be started, so
            // the tool must be installed where the tests run.
            QVERIFY2(msgfmt.waitForFinished(60000), "msgfmt did not finish");
            // The exit code means something only after a normal exit, so both are checked.
            QVERIFY2(msgfmt.exitStatus() == QProcess::NormalExit && msgfmt.exitCode() == 0,
                     qPrintable(path + ":\n" + QString::fromUtf8(msgfmt.readAllStandardError())));
        }
    }

    void everyCatalogueIsReadByTheProgram()
    {
        for (const QString& path : catalogues()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const auto parsed = PoReader::parse(QString::fromUtf8(f.readAll()));
            // The error is read only when parsing failed, since a successful result holds none.
            QVERIFY2(parsed.has_value(), qPrintable(path + ": " + (parsed ? QString() : parsed.error())));
        }
    }
};

QTEST_GUILESS_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
