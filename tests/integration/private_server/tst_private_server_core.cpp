// Private servers end to end through the bridge and the simulated core: adding by access
// key, inviting, joining from the shared link in another installation, and connecting.
#include "core/common/app_assets.h"
#include "core/common/common_helpers.h"
#include "core/deeplink/deep_link_handler.h"
#include "core/localization/localization.h"
#include "halvix/background.h"
#include "halvix/halvix_ffi_service.h"
#include "halvix/halvix_library.h"
#include "support/test_support.h"

#include <QMessageAuthenticationCode>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {
const QString kBuildDir = QStringLiteral(HALVIX_BINARY_DIR);
const QString kIp = QStringLiteral("203.0.113.9");
const QString kPort = QStringLiteral("8443");
// The '+', '/' and '=' have meanings of their own in URLs, so a step that carried the token
// unescaped could change it, and the access_token comparison would fail.
const QString kOwnerToken = QStringLiteral("s3cr+t/x==");

// One installation: its own HOME and data directory, and a bridge set up on the core.
struct Installation {
    // Members are built in this order and destroyed in reverse, so the environment is in place
    // before the bridge exists and outlives it.
    TestEnvironment env;
    std::shared_ptr<HalvixFFIService> bridge = std::make_shared<HalvixFFIService>();
    Installation() { bridge->init(); }

    // The server description of the next completion on the private-server port.
    Json nextCompletion()
    {
        // The spy sees only signals emitted from here on, so this is called straight after the
        // operation whose completion is wanted.
        QSignalSpy items(bridge.get(), &HalvixFFIService::privateServerStatusReceived);
        if (!items.wait(5000))
            return Json();
        // Only the first status is looked at. A timeout, another status or missing data gives a
        // null Json, and value() throws on anything but an object, so a missing completion cannot
        // pass for empty fields.
        const auto item = items.takeFirst().at(0).value<PrivateServerStatus>();
        if (item.status != QLatin1String("EventTypeProvisioningCompleted") || !item.data)
            return Json();
        return Json::parse(item.data->toStdString(), nullptr, false);
    }
};

QString base64Url(const QByteArray& bytes)
{
    // The unpadded URL alphabet holds no '.', '+', '/' or '=', so the dots that join a token's
    // parts stay unambiguous.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The access key the join screen gets from a shared link.
QString accessKeyOf(const QString& invitation, qint64 exp, const QString& ip = kIp)
{
    // The expiry and the address in the link are given apart from the invitation, so a test can
    // pair a signed invitation with an address that did not sign it.
    const QString link = CommonHelpers::privateAccessLink(ShareableServer{ip, kPort, "Office"}, invitation,
                                                          QJsonObject{{"exp", exp}, {"sub", "Kim"}});
    return DeepLinkHandler::buildPrivateServerAccessKey(QUrl(link), link);
}
} // namespace

class TestPrivateServerCore : public QObject {
    Q_OBJECT

    QTemporaryDir m_network;

private slots:
    void initTestCase()
    {
        qunsetenv("HALVIX_LIB_PATH");
        qunsetenv("HALVIX_SIM_SCENARIO");
        // Set for the whole process before a bridge is initialised: the owner and the guest meet
        // through this one directory, and a later test reads the server's signing key from it.
        qputenv("HALVIX_SIM_NETWORK_DIR", m_network.path().toUtf8());
        HalvixLibrary::setExecutablePathForTesting(kBuildDir + "/halvix");
        // The refusals are read as the user reads them, in English.
        Localization::loadTranslations(AppAssets::directory());
    }

    void refusesMalformedAccessKeys_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("message");
        // Each row spoils one part and keeps the other two well formed, so the expected word
        // points to that part's check. 256 is one above the largest octet and 65536 one above the
        // largest port; a parser that stopped at the first non-digit would take 44a for 44.
        QTest::newRow("three parts") << "1.2.3" << "443" << "t" << "IPv4";
        QTest::newRow("octet too big") << "256.1.1.1" << "443" << "t" << "IPv4";
        QTest::newRow("host name") << "example.org" << "443" << "t" << "IPv4";
        QTest::newRow("port 0") << "1.2.3.4" << "0" << "t" << "port";
        QTest::newRow("port too big") << "1.2.3.4" << "65536" << "t" << "port";
        QTest::newRow("port not a number") << "1.2.3.4" << "44a" << "t" << "port";
        QTest::newRow("port missing") << "1.2.3.4" << "" << "t" << "port";
        QTest::newRow("token missing") << "1.2.3.4" << "443" << "" << "token";
    }

    void refusesMalformedAccessKeys()
    {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, token);
        QFETCH(QString, message);
        Installation owner;
        const auto result = awaitOnUiThread(owner.bridge->addServerManually(ip, port, token, "Box"));
        QVERIFY(!result);
        QVERIFY2(result.error().localizedErrorMessage.contains(message), qPrintable(result.error().localizedErrorMessage));
    }

    void addShareJoinInAnotherInstallationAndConnect()
    {
        // Declared outside the owner's block because the guest needs it after the owner's bridge
        // and environment are gone.
        QString invitation;
        {
            Installation owner;
            QVERIFY(awaitOnUiThread(owner.bridge->addServerManually(kIp, kPort, kOwnerToken, "Office")));
            const Json added = owner.nextCompletion();
            QCOMPARE(added.value("tag", ""), "Office");
            QCOMPARE(added.value("external_ip", ""), kIp.toStdString());
            QCOMPARE(added.value("access_token", ""), kOwnerToken.toStdString());

            const auto stranger = awaitOnUiThread(owner.bridge->inviteToServerManagerInstance(kIp, kPort, "guess", "Kim"));
            QVERIFY(!stranger);
            const auto invited = awaitOnUiThread(owner.bridge->inviteToServerManagerInstance(kIp, kPort, kOwnerToken, "Kim"));
            QVERIFY(invited);
            invitation = *invited;
            QCOMPARE(invitation.count('.'), 2);
            QVERIFY(!invitation.contains(kOwnerToken));
            QVERIFY(awaitOnUiThread(owner.bridge->connectToServer("privateServer", "Office")));
        }

        Installation guest;
        const QString key = accessKeyOf(invitation, QDateTime::currentSecsSinceEpoch() + 3600);
        QVERIFY(!key.contains(kOwnerToken));
        // Refused before joining, so the same call succeeding further down is owed to the join and
        // not to something left by the owner.
        QVERIFY(!awaitOnUiThread(guest.bridge->connectToServer("privateServer", "Kim's box")));
        const auto joined = awaitOnUiThread(guest.bridge->addServerBasedOnURLs(key, "Kim's box"));
        QVERIFY2(joined, qPrintable(joined ? QString() : joined.error().localizedErrorMessage));
        const Json server = guest.nextCompletion();
        QCOMPARE(server.value("tag", ""), "Kim's box");
        // What the guest gets as its credential is the invitation itself, not the owner's token.
        QCOMPARE(server.value("access_token", ""), invitation.toStdString());
        QVERIFY(awaitOnUiThread(guest.bridge->connectToServer("privateServer", "Kim's box")));
        // A guest cannot invite others with the invitation it holds.
        QVERIFY(!awaitOnUiThread(guest.bridge->inviteToServerManagerInstance(kIp, kPort, invitation, "Lee")));
    }

    void refusesExpiredOrAlteredInvitations_data()
    {
        QTest::addColumn<qint64>("expOffset");
        QTest::addColumn<bool>("alter");
        QTest::addColumn<QString>("linkIp");
        QTest::addColumn<QString>("message");
        QTest::newRow("expired") << qint64(-10) << false << kIp << "expired";
        QTest::newRow("alias changed after signing") << qint64(3600) << true << kIp << "not valid";
        // No test adds a server at this address, so a correctly signed, unexpired invitation still
        // finds nobody to accept it.
        QTest::newRow("sent to another server") << qint64(3600) << false << "203.0.113.10" << "cannot be reached";
    }

    void refusesExpiredOrAlteredInvitations()
    {
        QFETCH(qint64, expOffset);
        QFETCH(bool, alter);
        QFETCH(QString, linkIp);
        QFETCH(QString, message);
        Installation owner;
        QVERIFY(awaitOnUiThread(owner.bridge->addServerManually(kIp, kPort, kOwnerToken, "Office")));
        // Waits for the provisioning to complete before the server's key file is read.
        owner.nextCompletion();
        // Signed with the server's own key, as an invitation made at another time would be.
        QFile keyFile(m_network.path() + "/" + kIp + "-" + kPort + ".key");
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        // The mask leaves just the two read bits, which must both be clear: whoever can read this
        // key can sign invitations.
        QCOMPARE(keyFile.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // The file holds the key as hex text, while the HMAC takes the raw bytes.
        const QByteArray key = QByteArray::fromHex(keyFile.readAll());
        const qint64 exp = QDateTime::currentSecsSinceEpoch() + expOffset;
        const QString head = base64Url(R"({"alg":"HS256","typ":"JWT"})");
        const QString body = base64Url(QStringLiteral(R"({"srv":"%1:%2","sub":"Kim","exp":%3})").arg(kIp, kPort).arg(exp).toUtf8());
        // The signature covers the encoded header and claims with the dot between them, so a
        // change in either part breaks it.
        const QString signature = base64Url(
            QMessageAuthenticationCode::hash((head + '.' + body).toUtf8(), key, QCryptographicHash::Sha256));
        // The altered case swaps Kim for Eve but keeps the signature made over Kim's claims, so
        // the two no longer match.
        const QString signedBody = alter ? base64Url(QStringLiteral(R"({"srv":"%1:%2","sub":"Eve","exp":%3})").arg(kIp, kPort).arg(exp).toUtf8()) : body;
        const QString invitation = head + '.' + signedBody + '.' + signature;

        const auto result = awaitOnUiThread(owner.bridge->addServerBasedOnURLs(accessKeyOf(invitation, exp, linkIp), "Kim"));
        QVERIFY(!result);
        QVERIFY2(result.error().localizedErrorMessage.contains(message), qPrintable(result.error().localizedErrorMessage));
    }
};

QTEST_MAIN(TestPrivateServerCore)
#include "tst_private_server_core.moc"
