// The catalogue answer read in one pass must give what the document readers give: the same
// catalogue, the same "error" value, the same failure in the same words.
#include "core/models/available_servers.h"
#include "core/models/json_read.h"
#include "core/models/location_grouping.h"
#include "support/catalogue_document_reader.h"

#include <QTest>
#include <typeinfo>

namespace {
using Json = nlohmann::ordered_json;

QString failureOf(const CatalogueAnswer& read)
{
    if (!read.failure)
        return {};
    try {
        std::rethrow_exception(read.failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(typeid(e).name()) + u' ' + QString::fromUtf8(e.what());
    }
}
} // namespace

class TestCatalogueReader : public QObject {
    Q_OBJECT
private slots:
    void readsAsTheDocumentReadersDo_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected"); // a catalogue's tags and cities, the error, or the failure's start

        QTest::newRow("catalogue") << QByteArray(R"( {"halvix":{"outbounds":[{"type":"vless","tag":"de-1"}],"locations":
            {"de-1":{"country":"Germany","city":"Berlin","latitude":52,"longitude":1.5e1},"wg-2":{"country":"S\u00e3o \ud83d\ude00\/"}}}} )")
                                   << "de-1 Berlin vless 52 15; wg-2  wg 0 0";
        QTest::newRow("repeated keys replace in place")
            << QByteArray(R"({"halvix":{"locations":{"a-1":{"city":5,"city":"Y"},"b":{},"a-1":{"city":"Z"}}},"x":[{"y":[]}]})")
            << "a-1 Z a 0 0; b  b 0 0";
        QTest::newRow("a repeated body counts once")
            << QByteArray(R"({"halvix":{"locations":{"x":{"city":1}}},"halvix":{"locations":{"c":{}}}})") << "c  c 0 0";
        QTest::newRow("error text") << QByteArray(R"({"halvix":[],"error":"down"})") << "error down";
        QTest::newRow("error value") << QByteArray(R"({"error":{"b":[1,-2,3.5e0],"a":null}})")
                                     << R"(error {"a":null,"b":[1,-2,3.5]})";
        QTest::newRow("first wrong kind in reading order")
            << QByteArray(R"({"halvix":{"locations":{"x":{"latitude":"n"}},"outbounds":[{"type":"t"}]}})") << "TypeError";
        QTest::newRow("not an object") << QByteArray("[1]") << "TypeError";
        QTest::newRow("not json") << QByteArray("{\"halvix\":{}} x") << "HalvixException";
        QTest::newRow("bytes that are not UTF-8") << QByteArray("{\"halvix\":{\"locations\":{\"k\xff\":{}}}}")
                                                  << QStringLiteral("k\uFFFD  k\uFFFD 0 0");
        // Texts long enough to be read eight bytes at a time, with what stops that reading at
        // different places in the eight: an escape, a quote, a multi-byte character, a control
        // byte (which makes the answer malformed).
        QTest::newRow("long texts")
            << QByteArray("{\"halvix\":{\"locations\":{\"long-tag-of-many-bytes\":{\"city\":\"Abcdefgh\\\"ijklmnopq\\u00e9r\"},"
                          "\"t\":{\"city\":\"Abcdefghijklm\xc3\xa9nopqrstu\"}}}}")
            << QStringLiteral("long-tag-of-many-bytes Abcdefgh\"ijklmnopq\u00e9r long 0 0; t Abcdefghijklm\u00e9nopqrstu t 0 0");
        QTest::newRow("control byte in a long text")
            << QByteArray("{\"halvix\":{\"locations\":{\"t\":{\"city\":\"Abcdefghijk\tlm\"}}}}") << "Not valid JSON";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"halvix\":null}") << "";
        QTest::newRow("number out of range") << QByteArray(R"({"halvix":{"locations":{"n":{"latitude":1e999}}}})")
                                             << "Not valid JSON";
        // Nesting at the limit is read; one level more is refused before anything is built,
        // whether the deepest level is an empty container or not.
        const auto nested = [](int depth, const QByteArray& innermost) {
            return QByteArray(R"({"halvix":{"locations":{},"x":)") + QByteArray(depth - 2, '[') + innermost
                + QByteArray(depth - 2, ']') + "}}";
        };
        QTest::newRow("nested to the limit") << nested(64, "1") << "";
        QTest::newRow("an empty list at the limit") << nested(63, "[]") << "";
        QTest::newRow("nested past the limit") << nested(65, "1") << "JSON text nested deeper than 64 levels";
        QTest::newRow("an empty object past the limit") << nested(64, "{}") << "JSON text nested deeper than 64 levels";
        QTest::newRow("large and negative zero")
            << QByteArray(R"({"halvix":{"locations":{"n":{"latitude":18446744073709551616,"longitude":-0}}}})")
            << "n  n 1.84467e+19 0";
    }

    void readsAsTheDocumentReadersDo()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);
        const CatalogueAnswer onePass = readCatalogueAnswer(answer);
        const CatalogueAnswer document = readThroughDocument(QString::fromUtf8(answer));

        QCOMPARE(failureOf(onePass), failureOf(document));
        QCOMPARE(onePass.apiError, document.apiError);
        QCOMPARE(onePass.servers.has_value(), document.servers.has_value());
        QString got;
        if (onePass.apiError) {
            got = QStringLiteral("error ") + *onePass.apiError;
        } else if (onePass.servers) {
            QCOMPARE(onePass.servers->halvix.locations, document.servers->halvix.locations);
            QCOMPARE(onePass.servers->halvix.outbounds, document.servers->halvix.outbounds);
            QStringList rows;
            for (const Location_& l : onePass.servers->halvix.locations)
                rows << QStringLiteral("%1 %2 %3 %4 %5").arg(l.tag, l.city, l.protocol).arg(l.latitude).arg(l.longitude);
            got = rows.join(QStringLiteral("; "));
            // Ready to be arranged, as the screens read it.
            QVERIFY(onePass.servers->arrangement);
            QCOMPARE(onePass.servers->arrangement->get().byCountryAndCity.size(), onePass.servers->halvix.locations.size());
        } else {
            got = failureOf(onePass);
        }
        QVERIFY2(got.startsWith(expected) || got.contains(expected), qPrintable(got));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueReader)
#include "tst_catalogue_reader.moc"
