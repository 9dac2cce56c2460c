// The catalogue call's answers as the bridge reads them on its worker: a catalogue, an error
// object (whatever the error value), and answers that are no catalogue at all.
#include "core/services/logging/logger.h"
#include "halvix/background.h"
#include "halvix/halvix_ffi_service.h"
#include "halvix/halvix_library.h"
#include "support/recording_printer.h"
#include "support/sim_scenario.h"
#include "support/test_support.h"

#include <QtTest>
#include <mutex>

using Json = nlohmann::ordered_json;

class TestCatalogueAnswer : public QObject {
    Q_OBJECT
private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("failure"); // "" for a catalogue; a prefix of the error otherwise
        QTest::addColumn<bool>("apiError");   // logged as an API error
        QTest::newRow("catalogue") << R"({"halvix":{"outbounds":[{"type":"reality","tag":"de-1"}],)"
                                      R"("locations":{"de-1":{"country":"Germany","city":"Berlin"},"fr-2":{"country":"France"}}}})"
                                   << "" << false;
        QTest::newRow("error text") << R"({"error":"catalogue_down","halvix":{}})" << "catalogue_down" << true;
        // A value that is not a text reads as compact JSON with sorted keys, as for every call.
        QTest::newRow("error object") << R"({"error":{"b":1,"a":[true]}})" << R"({"a":[true],"b":1})" << true;
        QTest::newRow("error null") << R"({"error":null})" << "null" << true;
        QTest::newRow("not json") << "ok" << "Not valid JSON" << false;
        QTest::newRow("not an object") << "[1,2]" << "-" << false;
        QTest::newRow("wrong kind") << R"({"halvix":{"locations":[]}})" << "-" << false;
    }
    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, failure);
        QFETCH(bool, apiError);
        TestEnvironment env;
        HalvixLibrary::setExecutablePathForTesting(QStringLiteral(HALVIX_BINARY_DIR) + "/halvix");
        SimScenario scenario(Json{{"functions", {{"getAvailableServers", {{"answer", answer.toStdString()}}}}}});
        auto log = std::make_shared<RecordingPrinter>();
        setRootLogPrinter(log);
        auto bridge = std::make_shared<HalvixFFIService>(HalvixSetupSources{});
        bridge->init();

        const Result<AvailableServers> result = awaitOnUiThread(bridge->getHalvixAvailableServers());
        QCOMPARE(log->all().contains("Error: API Error: "), apiError);
        if (failure.isEmpty()) {
            QVERIFY(result.has_value());
            const auto& locations = result->halvix.locations;
            QCOMPARE(locations.size(), size_t(2));
            QCOMPARE(locations[0].tag, QString("de-1"));
            QCOMPARE(locations[0].protocol, QString("reality"));
            QCOMPARE(locations[1].protocol, QString("fr"));
            QCOMPARE(locations[1].city, QString());
            return;
        }
        QVERIFY(!result.has_value());
        // An error text the program has no translation for is logged; the user reads the
        // general text.
        const QString shown = apiError ? QStringLiteral("error_occurred") : failure;
        if (failure != "-")
            QVERIFY2(result.error().localizedErrorMessage.startsWith(shown), qPrintable(result.error().localizedErrorMessage));
        if (apiError)
            QVERIFY(log->all().contains("Error: API Error: " + failure));
        QVERIFY(log->all().contains("Error: Error getting available servers"));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueAnswer)
#include "tst_catalogue_answer.moc"
