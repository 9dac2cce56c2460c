/*
 * Tests small helpers that the program shares: passwords, invitation and product links, sharing,
 * scaling, start-up registration, clipboard, version and operating system details. The link tests
 * depend on AppSecrets, which is filled once for the class from a temporary file and emptied at
 * the end. Translations are reset after every test function, so a text added by one does not reach
 * the next. Table-driven tests take their cases from the function of the same name ending in
 * _data.
 */
#include "core/common/app_secrets.h"
#include "core/common/app_urls.h"
#include "core/common/common_helpers.h"
#include "core/localization/localization.h"
#include "core/localization/translation_table.h"
#include "core/utils/device_utils.h"
#include "support/fake_share_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrlQuery>
#include <QtTest>

class TestCommonHelpers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Start from nothing, so that values loaded earlier can't stand in for those in the file.
        AppSecrets::clear();
        QTemporaryFile env;
        QVERIFY(env.open());
        // The base address ends in a slash on purpose: the product links below are expected with a
        // single slash after the host.
        env.write("HALVIX_WEB_HOST=join.example.org\nHALVIX_BASE_URL=https://www.example.org/\n");
        // Closing writes the buffered text out. The file itself stays until env goes out of scope,
        // so load() has to run within this function.
        env.close();
        AppSecrets::load(env.fileName());
    }
    void cleanupTestCase() { AppSecrets::clear(); }
    // QTest runs this after every test function, whether it passed or failed.
    void cleanup()
    {
        Localization::table().clear();
        Localization::setCurrentLocaleCode("en_US");
    }

    void generatesPasswordsFromTheAlphabet()
    {
        const QString alphabet = QString::fromLatin1(CommonHelpers::kPasswordAlphabet);
        // The length is fixed here, so any change to the alphabet has to be made in the test as
        // well.
        QCOMPARE(alphabet.size(), 85);
        QSet<QString> seen;
        QSet<QChar> used;
        for (int i = 0; i < 200; ++i) {
            const QString p = CommonHelpers::generatePassword();
            QCOMPARE(p.size(), 8);
            for (QChar c : p) {
                QVERIFY2(alphabet.contains(c), qPrintable(p));
                used.insert(c);
            }
            seen.insert(p);
        }
        // With 85 characters in 8 places there are about 2.7 * 10^15 passwords, so a repeat among
        // 200 points to a broken generator and not to chance.
        QCOMPARE(seen.size(), 200);
        // 200 passwords of 8 make 1600 draws from 85 characters, about 19 for each. More than 70
        // different ones leaves a wide margin for chance, yet fails if part of the alphabet is
        // never drawn.
        QVERIFY(used.size() > 70); // every part of the alphabet is reached
    }

    void buildsTheInvitationLink_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("claims");
        QTest::addColumn<QString>("expectedQuery");
        // The expiry has to appear with all ten digits, neither rounded nor in exponent form.
        QTest::newRow("plain")
            << "Home" << QByteArray(R"({"exp":1767225600,"sub":"grandma"})")
            << "ip=203.0.113.7&port=8443&token=inv.tok-en_1&name=Home&exp=1767225600&alias=grandma";
        // The two missing claims are written differently: exp becomes the word null, while alias
        // stands alone without an equals sign.
        QTest::newRow("claims missing") << "Home" << QByteArray("{}")
                                        << "ip=203.0.113.7&port=8443&token=inv.tok-en_1&name=Home&exp=null&alias";
        // Each reserved character is percent-encoded: & as %26, + as %2B, = as %3D, the space as
        // %20 and # as %23. The "&token=" inside sub thus stays part of the alias. An exp that is
        // text is passed on as it is.
        QTest::newRow("reserved characters cannot add parameters")
            << "A&B+C=D #1" << QByteArray(R"({"exp":"soon","sub":"x&token=evil"})")
            << "ip=203.0.113.7&port=8443&token=inv.tok-en_1&name=A%26B%2BC%3DD%20%231&exp=soon&alias=x%26token%3Devil";
    }
    void buildsTheInvitationLink()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, claims);
        QFETCH(QString, expectedQuery);
        const ShareableServer server{"203.0.113.7", "8443", name};
        const QString link = CommonHelpers::privateAccessLink(server, "inv.tok-en_1", QJsonDocument::fromJson(claims).object());
        QCOMPARE(link, "https://join.example.org/private-server?" + expectedQuery);

        // A reader of the link gets back exactly what went in.
        const QUrlQuery query(QUrl(link).query(QUrl::FullyEncoded));
        QCOMPARE(query.queryItemValue("name", QUrl::FullyDecoded), name);
        // allQueryItemValues returns every token in the link, so a second one slipped in through
        // the name or a claim would make the list longer.
        QCOMPARE(query.allQueryItemValues("token", QUrl::FullyDecoded), QStringList{"inv.tok-en_1"});
    }

    void sharesTheLinkWithTheTranslatedInvitation()
    {
        // Takes the place of the share service while in scope and keeps the shared texts for the
        // comparison below.
        ScopedFakeShareService share;
        Localization::table().add("en-US", {{"join_my_private_server", "Join my server:"}});
        CommonHelpers::sharePrivateAccessKey({"203.0.113.7", "8443", "Home"}, "tok",
                                             QJsonDocument::fromJson(R"({"exp":1,"sub":"a"})").object());
        QCOMPARE(share->texts,
                 QStringList{"Join my server: https://join.example.org/private-server?ip=203.0.113.7&port=8443&token=tok&name=Home&exp=1&alias=a"});
    }

    void productLinksFollowTheBaseAddress()
    {
        // These addresses come from HALVIX_BASE_URL, while the invitation link uses
        // HALVIX_WEB_HOST.
        QCOMPARE(AppUrls::downloadLinux(), "https://www.example.org/download?os=linux");
        QCOMPARE(AppUrls::downloadAndroid(), "https://www.example.org/download?os=android");
        QCOMPARE(AppUrls::termsOfService(), "https://www.example.org/terms");
        QCOMPARE(AppUrls::faq(), "https://www.example.org/faq");
    }

    void hideKeyboardTakesTheFocusAway()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nWindow { width: 100; height: 50; visible: true\n"
                          "  TextInput { objectName: 'field'; focus: true; width: 80; height: 20 } }",
                          QUrl("qrc:/field.qml"));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        // The window must be shown and then made active before its field can have active focus.
        // Waiting for that focus first also gives the last check its meaning: there is something
        // to take away.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        auto* field = root->findChild<QQuickItem*>("field");
        QTRY_VERIFY(field->hasActiveFocus());
        CommonHelpers::hideKeyboard();
        QVERIFY(!field->hasActiveFocus());
    }

    void capsScaling_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("sp");
        QTest::addColumn<double>("h");
        QTest::newRow("design size") << QSizeF(390, 800) << 16.0 << 16.0;
        // The scale is 750 / 800 = 0.9375, and 16 * 0.9375 = 15. The width is unchanged, yet sp
        // shrinks too, so the height counts for both functions.
        QTest::newRow("shorter window shrinks") << QSizeF(390, 750) << 15.0 << 15.0;
        // Twice the design size in both directions would give 32; the scale is capped at 1, so 16
        // stays.
        QTest::newRow("larger window never grows") << QSizeF(780, 1600) << 16.0 << 16.0;
    }
    void capsScaling()
    {
        QFETCH(QSizeF, window);
        QFETCH(double, sp);
        QFETCH(double, h);
        QCOMPARE(CommonHelpers::spCap(16, window), sp);
        QCOMPARE(CommonHelpers::hCap(16, window), h);
    }

    void registersIntegrationsInOrderPastFailures()
    {
        const auto names = [] {
            QStringList out;
            for (const auto& i : CommonHelpers::platformIntegrations())
                out.append(i.name);
            return out;
        }();
        // The order is compared too, so adding or moving an integration means changing this list.
        QCOMPARE(names, (QStringList{"deep links", "device information", "desktop notifications", "package information",
                                     "application directories", "share sheet", "key-value preferences", "URL launcher"}));

        QStringList ran;
        // The failing entry stands in the middle: "last" shows that the run goes on after an
        // exception, and the returned list holds the name of the one that failed.
        const std::vector<CommonHelpers::PlatformIntegration> integrations{
            {"first", [&] { ran.append("first"); }},
            {"broken", [&] { throw std::runtime_error("no such service"); }},
            {"last", [&] { ran.append("last"); }},
        };
        // Has to be announced before the call that logs it. The test also fails if this exact
        // warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "Could not register the broken integration: no such service");
        QCOMPARE(CommonHelpers::registerPlatformIntegrations(integrations), QStringList{"broken"});
        QCOMPARE(ran, (QStringList{"first", "last"}));
        // Without an argument the program's own integrations are registered; an empty result means
        // that none of them failed.
        QVERIFY(CommonHelpers::registerPlatformIntegrations().isEmpty());
    }

    void readsTheClipboardAndVersion()
    {
        QGuiApplication::clipboard()->clear();
        // An empty clipboard gives an empty string.
        QCOMPARE(CommonHelpers::pasteFromClipboard(), QString());
        QGuiApplication::clipboard()->setText("pasted");
        QCOMPARE(CommonHelpers::pasteFromClipboard(), "pasted");
        // The adjacent literals are joined at compile time into the version followed by the build
        // number in brackets.
        QCOMPARE(CommonHelpers::resolveAppVersionLabel(), QStringLiteral(HALVIX_VERSION " (" HALVIX_BUILD_NUMBER ")"));
    }

    void readsTheOperatingSystem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("model");
        QTest::newRow("quoted") << "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian"
                                << "Debian GNU/Linux" << "Debian GNU/Linux 12 (bookworm)";
        // The comment line is skipped, single quotes are removed like double ones, and a backslash
        // before a quote is dropped, so \"Linux\" becomes "Linux" in the model.
        QTest::newRow("unquoted and escaped") << "# comment\nNAME=Fedora\nPRETTY_NAME='Fedora \\\"Linux\\\" 40'"
                                              << "Fedora" << "Fedora \"Linux\" 40";
        // Neither name is given, so both fall back to "Linux"; the ID is not used in their place.
        QTest::newRow("missing fields") << "ID=arch" << "Linux" << "Linux";
    }
    void readsTheOperatingSystem()
    {
        QFETCH(QString, text);
        QFETCH(QString, device);
        QFETCH(QString, model);
        const auto parsed = DeviceUtils::parseOsRelease(text);
        QCOMPARE(parsed.device, device);
        QCOMPARE(parsed.model, model);
        // The real machine's name can't be known here, so it is only required not to be empty.
        QVERIFY(!DeviceUtils::getDeviceAndModel().device.isEmpty());
    }
};

QTEST_MAIN(TestCommonHelpers)
#include "tst_common_helpers.moc"
