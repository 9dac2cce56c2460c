// Loads the private-server pages with the real kit against recording fakes and checks what
// the user finds on them.
#include "core/common/service_locator.h"
#include "core/router/app_router.h"
#include "core/widgets/kit_setup.h"
#include "features/private_server/manage_server_notifier.h"
#include "features/private_server/private_server_notifier.h"
#include "support/test_support.h"
#include "unit/private_server/private_server_fakes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

namespace {
// Repeats because handling one event can post another, as when a finished future updates a
// property that then creates items. It does not wait for time to pass, so timers that are not yet
// due stay pending.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Entries differ only in name and in whether they were joined: false stands for the user's own
// server, true for one shared by somebody else.
PrivateServerEntity stored(const QString& name, bool joined)
{
    PrivateServerEntity s;
    s.serverName = name;
    s.externalIp = "203.0.113.7";
    s.port = "8443";
    s.serverLocationName = "ams1 - amsterdam [NL]";
    s.serverCountryCode = "NL";
    s.isJoined = joined;
    return s;
}
} // namespace

// The pages reach the fake through the two notifiers placed in the state container, so each test
// only loads a page, changes its items and looks at the result.
class TestPrivateServerPages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Both notifiers hold this same object, so they work on one list of servers.
    std::shared_ptr<FakePrivateServerServices> m_fake;

    std::unique_ptr<QObject> load(QQmlEngine& engine, const QString& path, const QVariantMap& properties = {})
    {
        return loadPage(engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/private_server/") + path), properties);
    }

    // Gives null when no item bears the name, which the checks for absence rely on.
    static QQuickItem* item(const std::unique_ptr<QObject>& page, const QString& name)
    {
        return findItem(qobject_cast<QQuickItem*>(page.get()), name);
    }

private slots:
    void init()
    {
        // Covers only the feature pages, a narrower pattern than the whole Halvix module.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Halvix/features/")));
        m_env = std::make_unique<TestEnvironment>();
        sl().registerSingleton<AppRouter>(std::make_shared<AppRouter>());
        m_fake = std::make_shared<FakePrivateServerServices>();
        // One server of each kind; "Home" also serves as the taken nickname in the test of the
        // manual setup.
        m_fake->stored = {stored("Home", false), stored("Shared", true)};
        // The notifiers are created once the fake holds its servers, so they find both even if
        // they read the list at construction.
        StateContainer::instance().overrideWith(new PrivateServerNotifier(m_fake));
        StateContainer::instance().overrideWith(new ManageServerNotifier(m_fake));
    }

    void cleanup() { m_env.reset(); }

    void joinIsPrefilledFromALink_data()
    {
        QTest::addColumn<QVariant>("deepLinkData");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("canJoin");
        // The hyphen of the alias "Home-Office" becomes a space in the name field, while the
        // access key is taken over unchanged. With both fields filled the button is enabled.
        QTest::newRow("from a link") << QVariant(QVariantMap{{"alias", "Home-Office"}, {"accessKey", "halvix//private-server?ip=1.2.3.4"}})
                                     << "Home Office" << "halvix//private-server?ip=1.2.3.4" << true;
        // An invalid QVariant stands for opening without a link: both fields stay empty and the
        // button is disabled.
        QTest::newRow("from the tray") << QVariant() << "" << "" << false;
    }

    void joinIsPrefilledFromALink()
    {
        QFETCH(QVariant, deepLinkData);
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(bool, canJoin);
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, "JoinPrivateServer.qml", {{"deepLinkData", deepLinkData}});
        QVERIFY(page);
        QCOMPARE(item(page, "joinPrivateServer.name")->property("text").toString(), name);
        QCOMPARE(item(page, "joinPrivateServer.accessKey")->property("text").toString(), key);
        QCOMPARE(item(page, "joinPrivateServer.join")->isEnabled(), canJoin);
        // Opening never joins by itself: that waits for the button.
        QVERIFY(m_fake->calls.isEmpty());
    }

    void verifyWaitsForBothFields()
    {
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, "ManuallyServerSetup.qml");
        QQuickItem* verify = item(page, "manualSetup.verify");
        QVERIFY(!verify->isEnabled());
        item(page, "manualSetup.name")->setProperty("text", "Office");
        // One filled field out of two is not enough.
        QVERIFY(!verify->isEnabled());
        item(page, "manualSetup.accessKey")->setProperty("text", "halvix://server?ip=1.2.3.4&port=1&token=t");
        QVERIFY(verify->isEnabled());
        // The nickname of a stored server is refused, and the field says why.
        item(page, "manualSetup.name")->setProperty("text", "Home");
        QVERIFY(!verify->isEnabled());
        item(page, "manualSetup.name")->setProperty("text", "");
        // The access key is still filled in, so this shows that the missing name alone disables
        // the button again.
        QVERIFY(!verify->isEnabled());
    }

    void onlyOwnServersCanBeShared()
    {
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, "ManagePrivateServer.qml");
        QVERIFY(item(page, "managePrivateServer.share.Home"));
        // The page opens on the user's own servers, and the joined one has no row there at all.
        QVERIFY(!item(page, "managePrivateServer.row.Shared"));
        page->setProperty("tab", 1);
        // Lets the page create the rows of the other tab before they are looked up.
        settle();
        QVERIFY(item(page, "managePrivateServer.row.Shared"));
        // Accepts either way of withholding the button: not created at all, or created but hidden.
        QVERIFY(!item(page, "managePrivateServer.share.Shared") || !item(page, "managePrivateServer.share.Shared")->isVisible());
    }
};

QTEST_MAIN(TestPrivateServerPages)
#include "tst_private_server_pages.moc"
