/*
 * Checks the route table, the argument records and the step from a route to its page without
 * building any page. Paths go through routeForPath(), which fills in default arguments or throws
 * RouteError. The records are compared by text form, equality and hash, and pageFor() turns a
 * route into the properties its page receives. Tests that come in pairs take their rows from the
 * matching _data() method.
 */
#include "core/router/page_route.h"
#include "core/router/route_table.h"
#include "core/router/route_callback.h"

#include <QtTest>

namespace {
// Builds a fresh device on each call, so comparing two of them tests their values and not a shared
// object.
UserResponse::Device device(const char* id, const char* name, qint64 created)
{
    UserResponse::Device d;
    d.set_id(id);
    d.set_name(name);
    d.set_created(created);
    return d;
}
} // namespace

class TestRouteArgs : public QObject {
    Q_OBJECT
private slots:
    // Order is part of the check: a route that is added, moved or renamed must change this list as
    // well.
    void tableHasEveryRouteInOrder()
    {
        const QStringList expected{
            "/", "/setting", "/language", "/report-issue", "/download-links", "/vpn-setting", "/account",
            "/delete-account", "/logs", "/support", "/follow-us", "/server-selection", "/add-email", "/confirm-email",
            "/create-password", "/sign-in-email", "/sign-in-password", "/reset-password-email", "/reset-password",
            "/device-limit-reached", "/split-tunneling", "/split-tunneling-info", "/apps-split-tunneling",
            "/website-split-tunneling", "/private-server-setup", "/private-server-location", "/private-server-details",
            "/private-server-deploy", "/manual-server-setup", "/join-private-server", "/manage-private-server",
            "/add-billing-private-server", "/qr-scanner", "/system-extension-dialog", "/developer-mode", "/appearance",
            "/smart-routing", "/intro"};
        QStringList paths, names;
        for (const RouteDefinition& r : RouteTable::all()) {
            paths << r.path;
            names << r.name;
        }
        QCOMPARE(paths, expected);
        // A set drops duplicates, so equal sizes mean that no two routes share a name and byName()
        // has one possible answer.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        QCOMPARE(RouteTable::byName("DownloadLinks")->path, QString("/download-links"));
        // A name does not follow from its path, so look each up in the table rather than deriving
        // one from the other.
        QCOMPARE(RouteTable::byPath("/intro")->name, QString("Onboarding"));
        QCOMPARE(RouteTable::byPath("/report-issue")->name, QString("ReportIssue"));
    }

    void presentations()
    {
        for (const RouteDefinition& r : RouteTable::all()) {
            // Plain page is the expectation for every route not singled out below, so a new route
            // with another presentation must be added here.
            RoutePresentation expected = RoutePresentation::page;
            if (r.name == "Setting")
                expected = RoutePresentation::slideLeftToRight;
            if (r.name == "PrivateServerLocation" || r.name == "MacOSExtensionDialog")
                expected = RoutePresentation::fullScreenDialog;
            QVERIFY2(r.presentation == expected, qPrintable(r.name));
        }
    }

    void openingByPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text"); // the record's text form, or "" when opening fails
        QTest::newRow("report-issue") << "/report-issue" << "ReportIssueArgs{key: null, description: null, type: null}";
        QTest::newRow("add-email") << "/add-email" << "AddEmailArgs{key: null, authFlow: AuthFlow.signUp, password: null}";
        QTest::newRow("reset-password-email") << "/reset-password-email" << "ResetPasswordEmailArgs{key: null, email: null}";
        QTest::newRow("join") << "/join-private-server" << "JoinPrivateServerArgs{key: null, deepLinkData: null}";
        QTest::newRow("plain") << "/download-links" << "null";
        // Eight paths whose routes have required arguments, then one that is not in the table.
        // Both cases must fail alike, and the path serves as the row's name.
        for (const char* p : {"/confirm-email", "/create-password", "/sign-in-password", "/reset-password",
                              "/device-limit-reached", "/private-server-location", "/private-server-details",
                              "/private-server-deploy", "/no-such-page"})
            QTest::newRow(p) << p << "";
    }
    void openingByPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        // Empty text marks a row that must throw. There is no route to inspect afterwards, so the
        // test ends here.
        if (text.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(RouteError, RouteTable::routeForPath(path));
            return;
        }
        const PageRoute route = RouteTable::routeForPath(path);
        QCOMPARE(route.name(), RouteTable::byPath(path)->name);
        // A route without an argument record prints as "null", which sets it apart from one whose
        // record has only unset fields, such as ReportIssueArgs.
        QCOMPARE(routeArgsText(route.args()), text);
    }

    // The text forms are built while the rows are collected, so textForm() merely compares
    // strings. Unset optional fields print as null.
    void textForm_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("report") << ReportIssueArgs{"k", "#details", "3"}.toString()
                                << "ReportIssueArgs{key: k, description: #details, type: 3}";
        // A password that is set prints as a marker in place of its value, whereas the add-email
        // row above, with none set, prints null. The text still tells whether there was one.
        QTest::newRow("add-email-password") << AddEmailArgs{{}, AuthFlow::changeEmail, "hunter2"}.toString()
                                            << "AddEmailArgs{key: null, authFlow: AuthFlow.changeEmail, password: <redacted>}";
        QTest::newRow("confirm") << ConfirmEmailArgs{{}, "a@b.c", "pw", AuthFlow::signUp}.toString()
                                 << "ConfirmEmailArgs{key: null, email: a@b.c, password: <redacted>, authFlow: AuthFlow.signUp}";
        // Codes are hidden in the same way as passwords, while the address stays readable.
        QTest::newRow("create-password") << CreatePasswordArgs{{}, "a@b.c", AuthFlow::resetPassword, "123456"}.toString()
                                         << "CreatePasswordArgs{key: null, email: a@b.c, authFlow: AuthFlow.resetPassword, code: <redacted>}";
        QTest::newRow("sign-in") << SignInPasswordArgs{{}, "a@b.c", true}.toString()
                                 << "SignInPasswordArgs{key: null, email: a@b.c, fromChangeEmail: true}";
        QTest::newRow("reset") << ResetPasswordArgs{{}, "a@b.c", "654321"}.toString()
                               << "ResetPasswordArgs{key: null, email: a@b.c, code: <redacted>}";
        QTest::newRow("devices") << DeviceLimitReachedArgs{{}, {device("d1", "Laptop", 5)}}.toString()
                                 << "DeviceLimitReachedArgs{key: null, devices: [Device{id: d1, name: Laptop, created: 5}]}";
        // The callback has no text of its own and prints as a fixed word. The provider is not
        // passed here, so its default shows.
        QTest::newRow("location") << PrivateServerLocationArgs{{}, {"nyc1", "ams3"}, "ams3", [](const QString&) {}}.toString()
                                  << "PrivateServerLocationArgs{key: null, location: [nyc1, ams3], selectedLocation: ams3, "
                                     "onLocationSelected: <function>, provider: CloudProvider.digitalOcean}";
        QTest::newRow("details") << PrivateServerDetailsArgs{{}, {"acc"}, false}.toString()
                                 << "PrivateServerDetailsArgs{key: null, accounts: [acc], provider: CloudProvider.digitalOcean, isPreFilled: false}";
        QTest::newRow("deploy") << PrivateServerDeployArgs{{}, "mine"}.toString()
                                << "PrivateServerDeployArgs{key: null, serverName: mine}";
        QTest::newRow("join") << JoinPrivateServerArgs{{}, DeepLinkData{{"ip", "1.2.3.4"}, {"port", "443"}}}.toString()
                              << "JoinPrivateServerArgs{key: null, deepLinkData: {ip: 1.2.3.4, port: 443}}";
    }
    void textForm()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void equalityAndHash()
    {
        // The two differ only in their callback, a lambda against nullptr. Functions cannot be
        // compared by value, so equality leaves them out, and the hash must do the same because
        // equal records need equal hashes.
        const PrivateServerLocationArgs a{{}, {"nyc1", "ams3"}, "ams3", [](const QString&) {}};
        const PrivateServerLocationArgs b{{}, {"nyc1", "ams3"}, "ams3", nullptr};
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        // The same places in another order make a different record.
        QVERIFY(!(a == PrivateServerLocationArgs{{}, {"ams3", "nyc1"}, "ams3", nullptr}));

        const DeviceLimitReachedArgs d1{{}, {device("1", "A", 1), device("2", "B", 2)}};
        const DeviceLimitReachedArgs d2{{}, {device("1", "A", 1), device("2", "B", 2)}};
        QVERIFY(d1 == d2);
        QCOMPARE(qHash(d1), qHash(d2));
        // Lists of different length are unequal even when one begins with the other. The next
        // check differs only in one device's creation time, 2 against 3.
        QVERIFY(!(d1 == DeviceLimitReachedArgs{{}, {device("1", "A", 1)}}));
        QVERIFY(!(d1 == DeviceLimitReachedArgs{{}, {device("1", "A", 1), device("2", "B", 3)}}));

        const JoinPrivateServerArgs j1{{}, DeepLinkData{{"a", "1"}, {"b", "2"}}};
        // The entries are inserted in the opposite order, which must not affect the hash.
        QCOMPARE(qHash(j1), qHash(JoinPrivateServerArgs{{}, DeepLinkData{{"b", "2"}, {"a", "1"}}}));
        QVERIFY(!(j1 == JoinPrivateServerArgs{{}, DeepLinkData{{"a", "1"}}}));
        // A record with no link data at all is not equal to one that has some.
        QVERIFY(!(j1 == JoinPrivateServerArgs{}));

        QVERIFY(routes::ReportIssue("#x", "3") == routes::ReportIssue("#x", "3"));
        QVERIFY(!(routes::ReportIssue("#x", "3") == routes::ReportIssue({}, "3")));
        // The key takes part in equality, even when all other fields are unset.
        QVERIFY(!(ReportIssueArgs{"k1", {}, {}} == ReportIssueArgs{"k2", {}, {}}));
        // The default flow matters because opening "/add-email" by path relies on it.
        QCOMPARE(AddEmailArgs{}.authFlow, AuthFlow::signUp);
    }

    void pageProperties()
    {
        QObject owner;
        // The owner is declared first and so outlives both page sources and the objects in their
        // properties.
        const PageSource create = RouteTable::pageFor(routes::CreatePassword("a@b.c", AuthFlow::signUp, "123456"), &owner);
        // The page gets only the address and the code.
        QCOMPARE(create.properties.keys(), (QStringList{"code", "email"}));

        QString chosen;
        const PageSource location = RouteTable::pageFor(
            routes::PrivateServerLocation({"nyc1"}, "nyc1", [&chosen](const QString& c) { chosen = c; }), &owner);
        const QVariantMap loc = location.properties;
        QCOMPARE(loc.value("provider").toString(), QString("digitalOcean"));
        // A C++ function cannot be a QML property by itself, so it travels inside a RouteCallback
        // object under the name the page knows it by.
        auto* callback = qobject_cast<RouteCallback*>(loc.value("locationSelected").value<QObject*>());
        QVERIFY(callback);
        // Calls it by method name, as QML would. It runs directly, so the captured variable is
        // already set on the next line.
        QVERIFY(QMetaObject::invokeMethod(callback, "call", Q_ARG(QString, "sfo3")));
        QCOMPARE(chosen, QString("sfo3"));

        // pageFor() checks the arguments as well, so a route built from a bare name fails here and
        // not inside the page.
        QVERIFY_THROWS_EXCEPTION(RouteError, RouteTable::pageFor(PageRoute("ConfirmEmail"), &owner));
    }
};

QTEST_GUILESS_MAIN(TestRouteArgs)
#include "tst_route_args.moc"
