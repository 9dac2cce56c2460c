// Texts from outside reach snack bars and dialogs bounded, and a blank one shows nothing.
#include "core/extensions/snack_bar_service.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTest>

// Feeds each text to both the plain and the error snack bar and reads what the service signals
// carry, so the two must apply the same limit.
class TestDisplayText : public QObject {
    Q_OBJECT

private slots:
    void snackBars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // "" for no snack bar

        // The limit counts QString's UTF-16 units, and a text of exactly that length passes
        // unchanged.
        const QString limit(DisplayText::kMaxChars, u'x');
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blank") << QStringLiteral(" \n ") << QString();
        QTest::newRow("short") << QStringLiteral("Could not connect") << QStringLiteral("Could not connect");
        QTest::newRow("exactly the limit") << limit << limit;
        // 524288 units are cut to kMaxChars - 1, and the ellipsis fills the last place, so the
        // result is exactly kMaxChars long.
        QTest::newRow("half a megabyte") << QString(512 * 1024, u'y')
                                         << QString(DisplayText::kMaxChars - 1, u'y') + QChar(0x2026);
        // A flag emoji is two UTF-16 units: it is never cut in half.
        const QString flags = QString(DisplayText::kMaxChars - 2, u'z') + QStringLiteral("\U0001F1E9\U0001F1EA and more");
        // A plain cut after kMaxChars - 1 units would keep the first half of the emoji. The cut
        // moves back by one, leaving a result one unit below the limit.
        QTest::newRow("surrogate pair at the cut")
            << flags << QString(DisplayText::kMaxChars - 2, u'z') + QChar(0x2026);
    }

    void snackBars()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The service is shared by all rows, but the spies are new for each, so their counts start
        // at zero.
        QSignalSpy plain(&SnackBarService::instance(), &SnackBarService::showSnackBar);
        QSignalSpy error(&SnackBarService::instance(), &SnackBarService::showSnackBarError);
        SnackBarExtensions::showSnackBar(text);
        SnackBarExtensions::showSnackBarError(text);
        QCOMPARE(plain.size(), shown.isEmpty() ? 0 : 1);
        QCOMPARE(error.size(), plain.size());
        if (!shown.isEmpty()) {
            QCOMPARE(plain.first().first().toString(), shown);
            QCOMPARE(error.first().first().toString(), shown);
        }
    }
};

QTEST_GUILESS_MAIN(TestDisplayText)
#include "tst_display_text.moc"
