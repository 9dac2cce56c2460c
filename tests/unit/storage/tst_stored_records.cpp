/*
 * Checks the stored record types and the conversions around them: settings and app records copied
 * with overrides, websites compared, server locations and private servers turned from and into
 * JSON, and user responses mapped to entities and back. Each slot builds the values it checks and
 * hands nothing to the next. A slot whose name ends in _data fills a table, and Qt Test then runs
 * the slot of the same name once per row. The user test sends one response through
 * UserMapper::toEntity and LoginUserData::toUserResponse, so a field lost in either direction
 * shows as a difference at the end.
 */
#include "core/models/entity/app_data.h"
#include "core/models/entity/app_setting.h"
#include "core/models/entity/private_server_entity.h"
#include "core/models/entity/server_location_entity.h"
#include "core/models/entity/website.h"
#include "core/models/mapper/user_mapper.h"
#include "storage_test_support.h"
#include "support/test_support.h"

#include <QtTest>

using nlohmann::ordered_json;

namespace {
// The tests fill this by position, and all five members are texts, so swapping two of them here
// would still compile and put, say, the city into the tag.
struct CatalogueLocation {
    QString country, countryCode, city, tag, protocol;
};
} // namespace

class TestStoredRecords : public QObject {
    Q_OBJECT
private slots:
    void copyWithKeepsIdAndSetsOnlyItsOverrides()
    {
        AppSetting s{.id = 4, .locale = "en_US", .email = "a@b.c"};
        QCOMPARE(s.copyWith(), s);
        // Switching the flag on and off again must give a record equal to the start, which shows
        // that neither copy touched another field.
        const AppSetting split = s.copyWith({.newIsSpiltTunnelingOn = true});
        QVERIFY(split.isSplitTunnelingOn);
        QCOMPARE(split.copyWith({.newIsSpiltTunnelingOn = false}), s);

        // The telemetry override has another name than the field it sets: showTelemetryDialog =
        // true ends up as telemetryDialogDismissed = true, not inverted, and the consent stays
        // false.
        const AppSetting c = s.copyWith({.newLocale = "fa_IR", .email = "", .showTelemetryDialog = true});
        QCOMPARE(c.id, 4);
        QCOMPARE(c.locale, "fa_IR");
        QCOMPARE(c.email, QString()); // an override to the empty text still applies
        QVERIFY(c.telemetryDialogDismissed);
        QVERIFY(!c.telemetryConsent);
    }

    void firstRecordValues()
    {
        // A setting built with no arguments must already be usable, so these defaults are part of
        // the contract: changing one changes every record that leaves the field unset.
        const AppSetting s;
        QCOMPARE(s.id, 0);
        QCOMPARE(s.routingModeRaw, "full_tunnel");
        QCOMPARE(s.themeMode, "system");
        QCOMPARE(s.environment, "prod");
        QVERIFY(s.showSplashScreen);
    }

    void routingMode_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<RoutingMode>("mode");
        // Only the exact text "smart_routing" selects smart. Empty, differently capitalised and
        // unknown texts fall back to full instead of failing.
        QTest::newRow("smart") << "smart_routing" << RoutingMode::smart;
        QTest::newRow("full") << "full_tunnel" << RoutingMode::full;
        QTest::newRow("empty") << "" << RoutingMode::full;
        QTest::newRow("capitals") << "Smart_Routing" << RoutingMode::full;
        QTest::newRow("other") << "smart" << RoutingMode::full;
    }

    void routingMode()
    {
        QFETCH(QString, raw);
        QFETCH(RoutingMode, mode);
        AppSetting s;
        // The mode is worked out from the raw text when asked for, so setting the text is enough
        // and no second field has to be kept in step.
        s.routingModeRaw = raw;
        QCOMPARE(s.routingMode(), mode);
    }

    void appDataCopyWithEnables()
    {
        const AppData a{.id = 9, .name = "x", .iconBytes = QByteArray("i")};
        const AppData c = a.copyWith();
        // Neither the source nor the call mentions isEnabled, yet the copy must have it on; the id
        // and the icon bytes carry over.
        QVERIFY(c.isEnabled);
        QCOMPARE(c.id, 9);
        QCOMPARE(c.iconBytes, a.iconBytes);
    }

    void websitesAreEqualByDomain()
    {
        // The domain alone decides equality: ids 1 and 2 differ and the records are still equal.
        // The comparison is case-sensitive, so "A.com" is another site.
        QCOMPARE(Website({.id = 1, .domain = "a.com"}), Website({.id = 2, .domain = "a.com"}));
        const Website lower{.domain = "a.com"};
        const Website upper{.domain = "A.com"};
        QVERIFY(!(lower == upper));
    }

    void autoLocationReading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("tag");
        // Unreadable text, JSON that is not an object and a value of the wrong type give no
        // location and no exception. An object with missing keys still counts as a location.
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("not-json") << "{nope" << false << "";
        QTest::newRow("array") << "[1]" << false << "";
        QTest::newRow("number-for-text") << R"({"country":5})" << false << "";
        QTest::newRow("null-tag") << R"({"country":"DE","countryCode":"DE","displayName":"x","tag":null})" << true << "";
        QTest::newRow("missing-keys") << "{}" << true << "";
        QTest::newRow("tag") << R"({"tag":"vless-de-1"})" << true << "vless-de-1";
    }

    void autoLocationReading()
    {
        QFETCH(QString, json);
        QFETCH(bool, present);
        QFETCH(QString, tag);
        ServerLocationEntity l;
        l.autoLocationJson = json;
        QCOMPARE(l.autoLocation().has_value(), present);
        // The fallback "absent" tells an unset tag from an empty one. The rows with a null or
        // missing tag expect "", so reading must give a tag that is set but empty.
        if (present)
            QCOMPARE(l.autoLocation()->tag.value_or("absent"), tag);
    }

    void autoLocationWritesCompactJsonInKeyOrder()
    {
        ServerLocationEntity l;
        // The tag is left unset here and must be written as null, not dropped. The text is
        // compared whole, so an added space or a moved key fails too.
        l.setAutoLocation(AutoLocationEntity{.country = "Deutschland", .countryCode = "DE", .displayName = "Berlin"});
        QCOMPARE(l.autoLocationJson, R"({"country":"Deutschland","countryCode":"DE","displayName":"Berlin","tag":null})");
        // Setting no location empties the text, which the reading test above takes as no location.
        l.setAutoLocation(std::nullopt);
        QCOMPARE(l.autoLocationJson, QString());
    }

    void protocolOfTag_data()
    {
        QTest::addColumn<std::optional<QString>>("tag");
        QTest::addColumn<QString>("protocol");
        QTest::newRow("none") << std::optional<QString>() << "";
        QTest::newRow("empty") << std::optional<QString>("") << "";
        // The protocol is what stands before the first dash: "vless-de-1" gives "vless", a tag
        // without a dash is taken whole, and "-x" gives nothing.
        QTest::newRow("dash") << std::optional<QString>("vless-de-1") << "vless";
        QTest::newRow("no-dash") << std::optional<QString>("shadowsocks") << "shadowsocks";
        QTest::newRow("leading-dash") << std::optional<QString>("-x") << "";
    }

    void protocolOfTag()
    {
        QFETCH(std::optional<QString>, tag);
        QFETCH(QString, protocol);
        QCOMPARE(AutoLocationEntity{.tag = tag}.protocol(), protocol);
    }

    void halvixLocationCarriesTheAutomaticLocation()
    {
        const CatalogueLocation berlin{"Germany", "DE", "Berlin", "vless-de-ber", "vless"};
        const ServerLocationEntity plain = initialServerLocation();
        // The tag becomes the server name and "Germany" and "Berlin" join to "Germany - Berlin",
        // while the automatic location comes from the record the method is called on.
        const ServerLocationEntity fromInitial = plain.halvixLocation(berlin);
        QCOMPARE(fromInitial.serverName, "vless-de-ber");
        QCOMPARE(fromInitial.serverType, "halvixLocation");
        QCOMPARE(fromInitial.displayName, "Germany - Berlin");
        QCOMPARE(fromInitial.countryCode, "DE");
        QCOMPARE(fromInitial.protocol, "vless");
        QCOMPARE(fromInitial.autoLocation(), plain.autoLocation());
        QCOMPARE(fromInitial.id, 0);

        const ServerLocationEntity none("x", "privateServer");
        // A record without an automatic location passes none on. An empty country keeps the
        // separator, hence " - Paris".
        const ServerLocationEntity fromNone = none.halvixLocation(CatalogueLocation{"", "", "Paris", "t", ""});
        QVERIFY(!fromNone.autoLocation());
        QCOMPARE(fromNone.displayName, " - Paris");
    }

    void initialLocation()
    {
        const ServerLocationEntity l = initialServerLocation();
        QCOMPARE(l.serverType, "auto");
        QCOMPARE(l.displayName, "Smart Location");
        QCOMPARE(l.serverName, QString());
        QCOMPARE(l.protocol, QString());
        // The record shows "Smart Location", while the automatic location inside it has its own
        // name, "fastest_server".
        QCOMPARE(l.autoLocationJson,
                 R"({"country":"","countryCode":"","displayName":"fastest_server","tag":null})");
    }

    void privateServerFromJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("countryCode");
        // A numeric port becomes text, and a missing or null one becomes the text "null". The
        // country code is the upper-case pair in brackets: "x [us] [GB]" gives GB.
        QTest::newRow("numeric-port") << R"({"tag":"s","port":8443,"location":"fra1 - frankfurt [DE]"})" << "8443" << "DE";
        QTest::newRow("text-port") << R"({"port":"443","location":"no code here"})" << "443" << "";
        QTest::newRow("missing-port") << R"({"location":"x [us] [GB]"})" << "null" << "GB";
        QTest::newRow("null-port-no-location") << R"({"port":null})" << "null" << "";
    }

    void privateServerFromJson()
    {
        QFETCH(QString, json);
        QFETCH(QString, port);
        QFETCH(QString, countryCode);
        const PrivateServerEntity s = PrivateServerEntity::fromJson(ordered_json::parse(json.toStdString()));
        QCOMPARE(s.port, port);
        QCOMPARE(s.serverCountryCode, countryCode);
        QCOMPARE(s.id, 0);
        QVERIFY(!s.isJoined && !s.userSelected);
    }

    void privateServerFromJsonWithNonTextFails()
    {
        TestEnvironment env;
        auto log = std::make_shared<RecordingLogPrinter>();
        // The recorder must be in place before the parse, because the error line is written during
        // the call that throws.
        setRootLogPrinter(log);
        QVERIFY_THROWS_EXCEPTION(std::exception, PrivateServerEntity::fromJson(ordered_json::parse(R"({"tag":5})")));
        const LogRecord* r = nullptr;
        for (const LogRecord& rec : log->records())
            if (rec.message.startsWith("PrivateServerEntity fromJson error: "))
                r = &rec;
        QVERIFY2(r, qPrintable(log->lines().join('\n')));
    }

    void privateServerToJsonAndCopy()
    {
        const PrivateServerEntity s{.id = 3, .serverName = "mine", .externalIp = "1.2.3.4", .port = "443",
                                    .accessToken = "t", .serverLocationName = "nyc1 [US]", .serverCountryCode = "US",
                                    .protocol = "vless", .isJoined = false, .userSelected = true};
        // The location goes out under two keys, location and location_name. The id and the
        // protocol are not written.
        QCOMPARE(QString::fromStdString(s.toJson().dump()),
                 R"({"tag":"mine","external_ip":"1.2.3.4","port":"443","access_token":"t","location":"nyc1 [US]",)"
                 R"("location_name":"nyc1 [US]","country_code":"US","is_joined":false,"user_selected":true})");
        // The copy takes the new joined state but not the id: 3 becomes 0, while the protocol
        // carries over.
        const PrivateServerEntity joined = s.copyWith(true);
        QCOMPARE(joined.id, 0);
        QVERIFY(joined.isJoined);
        QCOMPARE(joined.protocol, "vless");
    }

    void userMapsBothWays()
    {
        UserResponse r;
        // The smallest and largest 64-bit values would expose a step through a narrower integer or
        // a double.
        r.set_legacyid(std::numeric_limits<int64_t>::min());
        r.set_legacytoken("tok");
        r.set_id("not-stored");
        r.set_emailconfirmed(true);
        r.set_success(true);
        auto* data = r.mutable_legacyuserdata();
        data->set_userid(std::numeric_limits<int64_t>::max());
        data->set_email("ü@example.com");
        data->add_servers("one");
        data->add_servers("two");
        data->set_deviceid("dev");
        data->set_unpassregistered(true);
        // Devices exist at two levels, inside the user data and on the response itself. The ids
        // "i" and "o" show if the mapper mixes them up.
        auto* inner = data->add_devices();
        inner->set_id("i");
        inner->set_created(-5);
        auto* outer = r.add_devices();
        outer->set_id("o");
        outer->set_name("Phone");
        outer->set_created(1700000000000);

        const UserResponseEntity e = UserMapper::toEntity(r);
        QCOMPARE(e.id, 0);
        QCOMPARE(e.legacyUserData.target()->servers, "one,two");
        QCOMPARE(e.devices.items().at(0).deviceId, "o");

        const UserResponse back = LoginUserData::toUserResponse(e);
        UserResponse expected = r;
        // The entity does not keep this id, so it cannot come back and has to leave the expected
        // response too.
        expected.clear_id();
        // Comparing the serialized bytes covers the nested fields as well, without naming each
        // one.
        QCOMPARE(QByteArray::fromStdString(back.SerializeAsString()), QByteArray::fromStdString(expected.SerializeAsString()));
    }

    void userWithoutUserDataGetsAnEmptyOne()
    {
        const UserResponseEntity e = UserMapper::toEntity(UserResponse());
        const auto data = e.legacyUserData.target();
        QVERIFY(data);
        QCOMPARE(data->userId, 0);
        QCOMPARE(data->email, QString());
        // No servers stay no servers (not one empty name).
        QCOMPARE(LoginUserData::toUserResponse(e).legacyuserdata().servers_size(), 0);
    }

    void userWithoutUserDataRowCannotBeConverted()
    {
        UserResponseEntity e;
        // The relation names row 12, but no such row exists. Converting must throw, unlike the
        // case above, where the mapper supplies an empty user data record.
        e.legacyUserData.setTargetId(12);
        QVERIFY_THROWS_EXCEPTION(UserConversionError, LoginUserData::toUserResponse(e));
    }
};

QTEST_GUILESS_MAIN(TestStoredRecords)
#include "tst_stored_records.moc"
