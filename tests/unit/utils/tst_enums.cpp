/*
 * Pins the numeric index and the text form of enum members, and the conversions from stored
 * strings back to members. A data function builds rows that carry both the actual and the expected
 * values, so the paired test only fetches and compares them. The remaining tests cover bare names,
 * stored routing values and translated labels. The label test changes the global translation table
 * and the current locale, so it puts both back at its end.
 */
#include "core/common/enums.h"
#include "core/localization/localization.h"
#include "core/localization/translation_table.h"

#include <QtTest>

class TestEnums : public QObject {
    Q_OBJECT
private slots:
    void membersKeepTheirIndexesAndTextForms_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expectedIndex");
        QTest::addColumn<QString>("expectedText");
        // The generic lambda accepts a different enum type per call. Casting and enumText run
        // here, while the table is built, so the row stores plain int and QString values and the
        // test needs no knowledge of the enum type.
        auto row = [](const char* name, auto member, int index, const char* text) {
            QTest::newRow(name) << static_cast<int>(member) << enumText(member) << index << QString(text);
        };
        row("svg", AssetType::svg, 0, "AssetType.svg");
        row("png", AssetType::png, 1, "AssetType.png");
        row("smart", RoutingMode::smart, 0, "RoutingMode.smart");
        row("full", RoutingMode::full, 1, "RoutingMode.full");
        row("main", NotificationType::main, 1, "NotificationType.main");
        row("selectAccount", PrivateServerInput::selectAccount, 0, "PrivateServerInput.selectAccount");
        row("selectProject", PrivateServerInput::selectProject, 1, "PrivateServerInput.selectProject");
        row("resetPassword", AuthFlow::resetPassword, 0, "AuthFlow.resetPassword");
        row("oauth", AuthFlow::oauth, 1, "AuthFlow.oauth");
        row("signUp", AuthFlow::signUp, 2, "AuthFlow.signUp");
        // The table is a selection, not a full list: index 3 of AuthFlow has no row. Inserting a
        // member before this one would shift the 4 and fail here.
        row("changeEmail", AuthFlow::changeEmail, 4, "AuthFlow.changeEmail");
        row("email", SignUpMethodType::email, 0, "SignUpMethodType.email");
        row("google", SignUpMethodType::google, 1, "SignUpMethodType.google");
        row("apple", SignUpMethodType::apple, 2, "SignUpMethodType.apple");
        // auto is a C++ keyword, so the member is called autoLocation while its text form keeps
        // "auto". The text therefore can't be derived from the identifier alone.
        row("auto", ServerLocationType::autoLocation, 0, "ServerLocationType.auto");
        row("privateServer", ServerLocationType::privateServer, 1, "ServerLocationType.privateServer");
        row("halvixLocation", ServerLocationType::halvixLocation, 2, "ServerLocationType.halvixLocation");
        row("googleCloud", CloudProvider::googleCloud, 0, "CloudProvider.googleCloud");
        row("digitalOcean", CloudProvider::digitalOcean, 1, "CloudProvider.digitalOcean");
        row("packageName", SplitTunnelFilterType::packageName, 7, "SplitTunnelFilterType.packageName");
        row("notInstalled", SystemExtensionStatus::notInstalled, 0, "SystemExtensionStatus.notInstalled");
        row("installed", SystemExtensionStatus::installed, 1, "SystemExtensionStatus.installed");
        row("requiresApproval", SystemExtensionStatus::requiresApproval, 2, "SystemExtensionStatus.requiresApproval");
        row("activated", SystemExtensionStatus::activated, 4, "SystemExtensionStatus.activated");
        row("error", SystemExtensionStatus::error, 7, "SystemExtensionStatus.error");
    }
    void membersKeepTheirIndexesAndTextForms()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(int, expectedIndex);
        QFETCH(QString, expectedText);
        // Index and text are checked separately, so a reordered enum and a renamed text form give
        // different failures.
        QCOMPARE(index, expectedIndex);
        QCOMPARE(text, expectedText);
    }

    void storedNamesReadBack()
    {
        // enumName returns the member name without the type prefix that enumText puts in front of
        // it.
        QCOMPARE(enumName(ServerLocationType::halvixLocation), "halvixLocation");
        QCOMPARE(serverLocationTypeFromName("auto"), std::optional(ServerLocationType::autoLocation));
        // Reading back takes the bare name only. The prefixed form from enumText yields an empty
        // optional, so the two text forms are not interchangeable in storage.
        QCOMPARE(serverLocationTypeFromName("ServerLocationType.auto"), std::nullopt);
        QCOMPARE(authFlowFromName("changeEmail"), std::optional(AuthFlow::changeEmail));
        QCOMPARE(RoutingModeX::fromStoredValue("full_tunnel"), RoutingMode::full);
        QCOMPARE(RoutingModeX::fromStoredValue("smart_routing"), RoutingMode::smart);
        // Only the exact smart-routing text means smart routing; anything else is a full tunnel.
        QCOMPARE(RoutingModeX::fromStoredValue("anything"), RoutingMode::full);
        // An empty stored value, as from an unset setting, also falls to full.
        QCOMPARE(RoutingModeX::fromStoredValue(""), RoutingMode::full);
    }

    void routingModeLabelIsTranslated()
    {
        // Labels are looked up under the same keys that serve as stored routing values. The first
        // comparison runs before any locale is set here, so it relies on English being current at
        // the start.
        Localization::table().add("en-US", {{"full_tunnel", "Full tunnel"}, {"smart_routing", "Smart routing"}});
        Localization::table().add("fa-IR", {{"full_tunnel", "Tunnel-e kamel"}});
        QCOMPARE(RoutingModeX::label(RoutingMode::full), "Full tunnel");
        // The locale code is written with an underscore while the table key has a hyphen: "fa_IR"
        // has to find the entries added under "fa-IR".
        Localization::setCurrentLocaleCode("fa_IR");
        QCOMPARE(RoutingModeX::label(RoutingMode::full), "Tunnel-e kamel");
        // The Persian table has no smart_routing entry, so the lookup falls back to the English
        // text instead of returning the key or an empty string.
        QCOMPARE(RoutingModeX::label(RoutingMode::smart), "Smart routing");
        // Locale and table are shared by the whole process, so both are reset for whatever runs
        // next.
        Localization::setCurrentLocaleCode("en_US");
        Localization::table().clear();
    }
};

QTEST_GUILESS_MAIN(TestEnums)
#include "tst_enums.moc"
