// Every executable and shared library of the build looks for libraries only where it lies or
// at a fixed absolute place: an empty or relative RPATH/RUNPATH entry is resolved against the
// current directory, so a library dropped where the program is started from would be loaded.
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <elf.h>

namespace {
const QString kBuildDir = QStringLiteral(HALVIX_BINARY_DIR);

// Linked ELF files (programs and shared objects), not object files or archives.
bool isLinkedElf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reads 18 bytes: the 16 identification bytes and the two-byte file type behind them. The size
    // check below must come before those bytes are indexed.
    const QByteArray head = file.read(EI_NIDENT + 2);
    if (head.size() < EI_NIDENT + 2 || !head.startsWith(ELFMAG))
        return false;
    // Puts the type together low byte first, so 03 00 becomes 3, ET_DYN. Position-independent
    // programs carry that type too, not just shared libraries.
    const auto type = quint16(quint8(head[EI_NIDENT]) | (quint8(head[EI_NIDENT + 1]) << 8));
    return type == ET_EXEC || type == ET_DYN;
}

// Why an entry is unsafe, or nothing.
QString unsafeEntry(const QString& entry)
{
    if (entry.isEmpty())
        return QStringLiteral("an empty entry (the current directory)");
    // Only the start is compared, so "$ORIGIN/../lib" passes as well. The dynamic linker replaces
    // $ORIGIN with the directory of the file itself.
    if (entry.startsWith(QLatin1String("$ORIGIN")) || entry.startsWith(QLatin1String("${ORIGIN}")))
        return {};
    if (!entry.startsWith(QLatin1Char('/')))
        return QStringLiteral("a relative entry \"%1\"").arg(entry);
    return {};
}
} // namespace

class TestLibraryPaths : public QObject {
    Q_OBJECT
private slots:
    void unsafeEntriesAreRecognised_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("safe");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot based") << "./lib" << false;
        QTest::newRow("relative") << "lib" << false;
        QTest::newRow("origin") << "$ORIGIN" << true;
        QTest::newRow("origin braced") << "${ORIGIN}/../lib" << true;
        QTest::newRow("absolute") << "/usr/lib/halvix" << true;
    }

    // Tests the check on its own, since the scan of the build below also passes when unsafeEntry
    // finds nothing wrong by mistake.
    void unsafeEntriesAreRecognised()
    {
        QFETCH(QString, entry);
        QFETCH(bool, safe);
        QCOMPARE(unsafeEntry(entry).isEmpty(), safe);
    }

    void everyBuiltBinarySearchesOnlySafePlaces()
    {
        QStringList binaries;
        // Links are left out so that a library reached through several names is listed once.
        QDirIterator it(kBuildDir, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("/CMakeFiles/")))
                continue; // the compiler's own probes
            if (isLinkedElf(path))
                binaries << path;
        }
        // Without these two checks a scan of the wrong or an empty directory would find no faults
        // and pass.
        QVERIFY2(binaries.contains(kBuildDir + "/halvix"), "the program is not built");
        QVERIFY(binaries.contains(kBuildDir + "/libhalvix.so"));

        QProcess readelf;
        // One run covers all files; -W keeps long lines whole, which the line patterns need.
        readelf.start(QStringLiteral("readelf"), QStringList{QStringLiteral("-d"), QStringLiteral("-W")} + binaries);
        QVERIFY(readelf.waitForFinished(120000));
        const QString out = QString::fromUtf8(readelf.readAllStandardOutput());
        static const QRegularExpression fileLine(QStringLiteral("^File: (.*)$"));
        static const QRegularExpression pathLine(QStringLiteral("\\((RPATH|RUNPATH)\\)\\s+Library \\w+: \\[(.*)\\]$"));
        // readelf prints "File:" lines only when given several files, so a single one is named
        // here.
        QString current = binaries.size() == 1 ? binaries.first() : QString();
        QStringList faults;
        int checked = 0;
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            if (const auto m = fileLine.match(line); m.hasMatch()) {
                current = m.captured(1);
                continue;
            }
            const auto m = pathLine.match(line.trimmed());
            if (!m.hasMatch())
                continue;
            ++checked;
            // Empty parts are kept: "/a::/b" gives "/a", "" and "/b", and the middle one is
            // reported.
            for (const QString& entry : m.captured(2).split(QLatin1Char(':'))) {
                if (const QString why = unsafeEntry(entry); !why.isEmpty())
                    faults << QStringLiteral("%1: %2 has %3").arg(current, m.captured(1), why);
            }
        }
        // Guards the pattern: if it no longer matched readelf's output, no entry would be looked
        // at and the test would pass unnoticed.
        QVERIFY2(checked > 0, "no RPATH or RUNPATH was found at all");
        // Two empty entries in one path give the same text twice.
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLibraryPaths)
#include "tst_library_paths.moc"
