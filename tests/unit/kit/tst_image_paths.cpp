/*
 * Checks how images are found and drawn: AppImagePaths turns flag codes and asset paths into files
 * inside the asset directory, and the image providers draw the asset named in a request id, tinted
 * or with rounded corners. The shipped assets themselves are read, so the tests need the asset
 * directory in place. Two helpers of the kit are checked as well, one reading a six-digit code
 * from typed text and one building a paragraph with a link. The tests do not depend on each
 * other's order.
 */
#include "core/common/app_assets.h"
#include "core/widgets/app_image_paths.h"
#include "core/widgets/kit_input.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/rounded_image_provider.h"
#include "core/widgets/tinted_image_provider.h"

#include <QFileInfo>
#include <QImage>
#include <QtTest>

class TestImagePaths : public QObject {
    Q_OBJECT
private slots:
    void safeFlagPath_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("path");
        QTest::newRow("blanks and capitals") << " US " << "assets/images/flags/us.png";
        QTest::newRow("lower case") << "gb" << "assets/images/flags/gb.png";
        // Well formed, but only a code in the set gets a path.
        QTest::newRow("not in the set") << "uk" << "";
        QTest::newRow("unknown") << "xx" << "";
        QTest::newRow("digit") << "u1" << "";
        QTest::newRow("three letters") << "usa" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only blanks") << "   " << "";
        QTest::newRow("path characters") << "../us" << "";
    }
    void safeFlagPath()
    {
        QFETCH(QString, code);
        QFETCH(QString, path);
        QCOMPARE(AppImagePaths::safeFlagPath(code).value_or(QString()), path);
    }

    void everyFlagOfTheSetIsShipped()
    {
        // The loop below would pass on an empty list; the count prevents that, and has to change
        // with the set.
        QCOMPARE(AppImagePaths::flagCodes().size(), 197);
        QStringList missing;
        for (const QString& code : AppImagePaths::flagCodes()) {
            // Both optionals are read unchecked, which holds only while each code of the set gives
            // a path and that path resolves: us goes by way of assets/images/flags/us.png to a
            // local file. The image is null if that file is missing or cannot be decoded.
            const QImage flag(*AppImagePaths::localFile(*AppImagePaths::safeFlagPath(code)));
            if (flag.isNull())
                missing << code;
        }
        // The codes are gathered over the whole loop, so one run shows all that fail.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    }

    void everyNamedImageIsShipped()
    {
        // The names are split at single blanks, so each part but the last ends with one; without
        // it, copy.svg and share_v2.svg would run together into one name.
        const QStringList names = QStringLiteral(
            "arrow_back.svg arrow_forward.svg up_arrow.svg close.svg search.svg plus.svg minus.svg copy.svg "
            "share_v2.svg delete.svg outside_brower.svg eye.svg eye_hide.svg number.svg info.svg warning.svg "
            "menu.svg vpn_connected.svg vpn_connecting.svg vpn_disconnected.svg account_circle.svg "
            "account_setting.svg assessment.svg automatic.svg block_ads.svg bolt.svg dark_mode.svg light_mode.svg "
            "glob.svg join_server.svg keypad.svg location.svg route.svg server.svg setting_server.svg sign_in.svg "
            "support.svg theme.svg translate.svg update.svg web.svg world.svg email.svg lock.svg key.svg "
            "security.svg checkmark.svg green_check.svg round_correct.svg error_icon.svg server_rack.svg "
            "digital_ocean_icon.svg credit_card.svg google.svg apple.svg android.svg ios.svg macos.svg windows.svg "
            "linux.svg desktop.svg github.svg telegram.svg instagram.svg x.svg thumb.svg app_icon.svg "
            "advance_protocol.svg non_profit.svg private_server_intro.svg smart_route_mode.svg "
            "support_illustration.svg sys_dialog.svg glob_illustration.png halvix_logo.svg halvix_logo_round.svg "
            "halvix_app_icon.png tray_dark_connected.png tray_dark_disconnected.png")
                                    .split(u' ');
        QStringList unreadable;
        for (const QString& name : names) {
            const QImage image = TintedImageProvider::render(AppAssets::path(QStringLiteral("images/") + name),
                                                             Qt::black, QSize(16, 16));
            if (image.isNull())
                unreadable << name;
        }
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(u' ')));
    }

    void onlyPathsInsideTheAssetDirectoryResolve_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("resolves");
        QTest::newRow("image") << "assets/images/close.svg" << true;
        QTest::newRow("climbs out") << "assets/../../etc/passwd" << false;
        // The first .. leaves images, the second leaves the asset directory itself.
        QTest::newRow("climbs out after a folder") << "assets/images/../../x" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("no asset prefix") << "images/close.svg" << false;
        QTest::newRow("prefix only") << "assets/" << false;
    }
    void onlyPathsInsideTheAssetDirectoryResolve()
    {
        QFETCH(QString, path);
        QFETCH(bool, resolves);
        const auto file = AppImagePaths::localFile(path);
        QCOMPARE(file.has_value(), resolves);
        // The slash matters: without it, a file such as /app/assets2/x would pass as inside a
        // directory /app/assets.
        if (file)
            QVERIFY(file->startsWith(AppAssets::directory() + u'/'));
    }

    void tintKeepsTheShapeInTheNewColour()
    {
        TintedImageProvider provider;
        QSize size;
        // The id is a colour in eight hex digits, alpha first, then a path without the assets/
        // prefix: ff is opaque, and db1c1c is the colour compared below.
        const QImage image = provider.requestImage(QStringLiteral("ffdb1c1c/images/minus.svg"), &size, QSize(24, 24));
        QCOMPARE(size, QSize(24, 24));
        // The bar of the minus sign crosses the middle; the corners stay empty.
        QCOMPARE(QColor::fromRgba(image.pixel(12, 12)).rgb(), QColor(0xDB, 0x1C, 0x1C).rgb());
        // Painting the whole rectangle in the colour would give 255 here.
        QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
        // A path that climbs out and a colour that is not hex both give a null image.
        QVERIFY(provider.requestImage(QStringLiteral("ffdb1c1c/../../etc/passwd"), &size, {}).isNull());
        QVERIFY(provider.requestImage(QStringLiteral("nothex/images/minus.svg"), &size, {}).isNull());
    }

    void roundedFlagHasClearCorners()
    {
        RoundedImageProvider provider;
        QSize size;
        const QImage image = provider.requestImage(QStringLiteral("120/images/flags/de.png"), &size, QSize(50, 36));
        QCOMPARE(size, QSize(50, 36));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // The middle of 50 by 36: the corners are cleared, while the flag itself stays opaque.
        QCOMPARE(qAlpha(image.pixel(25, 18)), 255);
    }

    void pinCodeTakesExactlySixDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("dashed") << "123-456" << "123456";
        QTest::newRow("blanks and letters") << " a1b2c3 4 5 6 " << "123456";
        QTest::newRow("five") << "12345" << "";
        // Refused rather than cut to the first six.
        QTest::newRow("seven") << "1234567" << "";
        QTest::newRow("empty") << "" << "";
        // These are Arabic-Indic digits, which QChar::isDigit accepts; only 0 to 9 may count.
        QTest::newRow("other digits do not count") << QString::fromUtf8("١٢٣٤٥٦") << "";
    }
    void pinCodeTakesExactlySixDigits()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(KitInput::pinCodeFrom(text).value_or(QString()), code);
    }

    void mixedParagraphEscapesEveryGivenText()
    {
        const QString html = KitText::paragraphWithLink(QStringLiteral("<img src=x> & "), QStringLiteral("<b>go</b>"),
                                                        true, true);
        QVERIFY(!html.contains(QStringLiteral("<img")));
        QVERIFY(html.contains(QStringLiteral("&lt;img src=x&gt; &amp; ")));
        // The outer b tags come from the function; the inner ones are the given text, escaped and
        // so shown as written.
        QVERIFY(html.contains(QStringLiteral("<b>&lt;b&gt;go&lt;/b&gt;</b>")));
        QVERIFY(html.contains(QStringLiteral("text-decoration: underline")));
    }
};

QTEST_MAIN(TestImagePaths)
#include "tst_image_paths.moc"
