/*
 * Checks how JSON from the core becomes status, event, server and catalogue records, and how these
 * are written back. Text is parsed into an ordered JSON value and then handed to a record's
 * fromJson, which throws TypeError where a value has the wrong kind. The catalogue needs a second
 * step, fillProtocols, because a location's protocol is worked out from the outbounds or its tag.
 * Key order is kept on both ways, so many tests can compare the dumped text directly.
 */
#include "core/models/app_event.h"
#include "core/models/available_servers.h"
#include "core/models/halvix_status.h"
#include "core/models/json_read.h"
#include "core/models/private_server_status.h"
#include "core/models/server.h"
#include "halvix/errors.h"
#include "support/test_support.h"

#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {
// Does the two steps in the order they need: fillProtocols works on the locations and outbounds
// that fromJson has read. Tests that call fromJson alone see empty protocols.
AvailableServers readCatalogue(const char* text)
{
    AvailableServers s = AvailableServers::fromJson(Json::parse(text));
    fillProtocols(s);
    return s;
}
} // namespace

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void statusMessages_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("capitals") << R"({"status":"CONNECTED"})" << int(VPNStatus::connected) << "<none>";
        // An error of null reads the same as no error member.
        QTest::newRow("connecting") << R"({"status":"connecting","error":null})" << int(VPNStatus::connecting)
                                    << "<none>";
        QTest::newRow("disconnecting") << R"({"status":"Disconnecting"})" << int(VPNStatus::disconnecting)
                                       << "<none>";
        QTest::newRow("error") << R"({"status":"error","error":"tun failed"})" << int(VPNStatus::error)
                               << "tun failed";
        // The status falls back to disconnected, but the error text is kept, so the reason is not
        // lost.
        QTest::newRow("missing permission") << R"({"status":"MissingPermission","error":"no cap"})"
                                            << int(VPNStatus::disconnected) << "no cap";
        QTest::newRow("unknown text") << R"({"status":"half-open"})" << int(VPNStatus::disconnected) << "<none>";
    }

    void statusMessages()
    {
        QFETCH(QString, json);
        QFETCH(int, status);
        QFETCH(QString, error);
        const HalvixStatus s = HalvixStatus::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(int(s.status), status);
        QCOMPARE(s.error.value_or("<none>"), error);
    }

    // An unknown status word is tolerated, but a missing or wrongly typed value is not: these rows
    // must throw.
    void malformedMessagesThrow_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("kind");
        QTest::newRow("status missing") << R"({"error":"x"})" << "status";
        QTest::newRow("status a number") << R"({"status":1})" << "status";
        QTest::newRow("status error a number") << R"({"status":"connected","error":5})" << "status";
        QTest::newRow("status not object") << R"(["connected"])" << "status";
        QTest::newRow("event without message") << R"({"type":"config"})" << "event";
        QTest::newRow("event message object") << R"({"type":"config","message":{}})" << "event";
        QTest::newRow("private data number") << R"({"data":1})" << "private";
    }

    void malformedMessagesThrow()
    {
        QFETCH(QString, json);
        QFETCH(QString, kind);
        const Json j = Json::parse(json.toStdString());
        // `kind` picks the reader under test; a value other than status or event goes to the
        // private server reader.
        if (kind == "status")
            QVERIFY_THROWS_EXCEPTION(TypeError, HalvixStatus::fromJson(j));
        else if (kind == "event")
            QVERIFY_THROWS_EXCEPTION(TypeError, AppEvent::fromJson(j));
        else
            QVERIFY_THROWS_EXCEPTION(TypeError, PrivateServerStatus::fromJson(j));
    }

    void privateServerAndEvents()
    {
        // A missing status becomes "unknown" here, whereas HalvixStatus throws for it.
        const PrivateServerStatus onlyData = PrivateServerStatus::fromJson(Json::parse(R"({"data":"d"})"));
        // The extra parentheses keep the commas inside the braces from being taken as further
        // arguments of the macro.
        QCOMPARE(onlyData, (PrivateServerStatus{"unknown", QString("d"), std::nullopt}));
        QCOMPARE(onlyData.toString(), QString("PrivateServerStatus(status: unknown, data: d, error: null)"));
        QCOMPARE(onlyData.toJson().dump(), std::string(R"({"status":"unknown","data":"d","error":null})"));
        // The message is the two-character text {} and stays text; a real object in its place is
        // refused, as the malformed rows show.
        const AppEvent e = AppEvent::fromJson(Json::parse(R"({"type":"config","message":"{}"})"));
        QCOMPARE(e, (AppEvent{"config", "{}"}));
        QCOMPARE((HalvixStatus{VPNStatus::error, QString("x")}).toString(),
                 QString("HalvixStatus(status: VPNStatus.error, error: x)"));
    }

    void catalogueProtocols()
    {
        // Missing parts are allowed: an empty document is a catalogue without locations.
        QCOMPARE(readCatalogue("{}").halvix.locations.size(), size_t(0));

        const AvailableServers s = readCatalogue(R"({"halvix":{
            "outbounds":[{"type":"vless","tag":"wireguard-nyc-1"},{"type":"trojan","tag":"dup"},
                         {"type":"hysteria2","tag":"dup"}],
            "locations":{"zz-last":{},"de-frankfurt-1":{"city":"Frankfurt"},"wireguard-nyc-1":{},
                         "nohyphen":{},"dup":{},"":{}}}})");
        const auto& l = s.halvix.locations;
        // The empty tag counts as a location too, which makes six.
        QCOMPARE(l.size(), size_t(6));
        QCOMPARE(l[0].tag, QString("zz-last")); // the core's order is kept
        // No outbound has this tag, so the protocol is the part before the first hyphen. A tag
        // without a hyphen is taken whole, and the empty tag gives an empty protocol.
        QCOMPARE(s.halvix.location("de-frankfurt-1")->protocol, QString("de"));
        // A matching outbound comes before the tag's own prefix: the result is its type, vless,
        // not "wireguard".
        QCOMPARE(s.halvix.location("wireguard-nyc-1")->protocol, QString("vless"));
        QCOMPARE(s.halvix.location("nohyphen")->protocol, QString("nohyphen"));
        // Two outbounds share this tag, trojan and then hysteria2; the later one wins.
        QCOMPARE(s.halvix.location("dup")->protocol, QString("hysteria2"));
        QCOMPARE(s.halvix.location("")->protocol, QString());
    }

    // Each row breaks one value at a different depth. Leaving a part out is mostly fine, but a
    // part that is present must have the right kind: the latitude "1" is not converted to a
    // number.
    void catalogueWrongKindsThrow_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("halvix text") << R"({"halvix":"x"})";
        QTest::newRow("endpoints text") << R"({"halvix":{"endpoints":"x"}})";
        QTest::newRow("outbound without tag") << R"({"halvix":{"outbounds":[{"type":"vless"}]}})";
        QTest::newRow("locations list") << R"({"halvix":{"locations":[]}})";
        QTest::newRow("latitude text") << R"({"halvix":{"locations":{"a":{"latitude":"1"}}}})";
        QTest::newRow("city number") << R"({"halvix":{"locations":{"a":{"city":1}}}})";
    }

    void catalogueWrongKindsThrow()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(TypeError, AvailableServers::fromJson(Json::parse(json.toStdString())));
    }

    void locationsReadAndWrite()
    {
        // City and longitude are left out and read as empty text and 0. The whole number 40
        // becomes a double, so it is written back as 40.0, and all five keys are written.
        const Location_ l = Location_::fromJson(Json::parse(R"({"country":"US","latitude":40,"country_code":"US"})"));
        QCOMPARE(l.city, QString());
        QCOMPARE(l.latitude, 40.0);
        QCOMPARE(l.toJson().dump(),
                 std::string(R"({"country":"US","city":"","latitude":40.0,"longitude":0.0,"country_code":"US"})"));

        // Writing loses the outbounds and the protocols.
        const AvailableServers s = readCatalogue(
            R"({"halvix":{"endpoints":[{"type":"wg","tag":"e"}],"outbounds":[{"type":"vless","tag":"a"}],"locations":{"a":{}}}})");
        // Read with fromJson alone, so the protocol stays empty even though the endpoints and the
        // location survive the trip.
        const AvailableServers back = AvailableServers::fromJson(s.toJson());
        QVERIFY(back.halvix.outbounds.empty());
        QCOMPARE(back.halvix.endpoints.size(), size_t(1));
        QCOMPARE(back.halvix.locations.at(0).protocol, QString());
    }

    void parserMatchesTheStockOrderedParser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("repeated key in a small object") << R"({"b":1,"a":[2,{"x":null}],"b":3})";
        // Forty entries over 25 names: from i = 25 on, k0 to k14 come a second time, so k0 goes
        // from 0 to 25 and must keep its first place. Each piece ends in a comma, so the last
        // member is added by hand.
        QString large = "{";
        for (int i = 0; i < 40; ++i)
            large += QString("\"k%1\":%1,").arg(i % 25);
        large += "\"last\":{\"deep\":[true,1.5,\"s\"]}}";
        QTest::newRow("repeated keys in a large object") << large;
        QTest::newRow("scalar") << "\"just text\"";
    }

    void parserMatchesTheStockOrderedParser()
    {
        QFETCH(QString, text);
        // Comparing the dumped texts checks the order of the keys as well as the values.
        QCOMPARE(JsonRead::parse(text).dump(), Json::parse(text.toStdString()).dump());
    }

    void automaticLocation()
    {
        // An empty Location object is accepted and gives empty texts and zeros.
        const Server s = Server::fromJson(Json::parse(
            R"({"Group":"auto","Tag":"t","Type":"vless","Options":{"type":"vless","tag":"t"},"Location":{}})"));
        QCOMPARE(s.location.country, QString());
        QCOMPARE(s.location.longitude, 0.0);
        QCOMPARE(Server::fromJson(s.toJson()), s);
        QCOMPARE(s.toJson().begin().key(), std::string("Group"));

        // A fresh copy loses one key per pass, so the exception can be put down to that key. A
        // missing Location throws although an empty one is fine.
        for (const char* missing : {"Group", "Tag", "Type", "Options", "Location"}) {
            Json j = s.toJson();
            j.erase(missing);
            QVERIFY_THROWS_EXCEPTION(TypeError, Server::fromJson(j));
        }
        // Text that is no JSON comes out as the program's own exception type, so callers need not
        // catch the JSON library's.
        QVERIFY_THROWS_EXCEPTION(HalvixException, JsonRead::parse("not json"));
    }
};

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
