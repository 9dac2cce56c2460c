// Outside JSON text is measured before it is read: too deep or too long is an error of the
// read, and everything under the bounds reads as the stock parser would read it.
#include "core/common/bounded_json.h"
#include "halvix/errors.h"

#include <QtTest>

namespace {
// `depth` opening brackets and as many closing ones: 3 gives [[[]]], three levels in six bytes.
QByteArray nestedArrays(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }
} // namespace

class TestBoundedJson : public QObject {
    Q_OBJECT
private slots:
    void boundsAreCheckedOnTheRawText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("64 levels") << nestedArrays(64) << QString();
        QTest::newRow("65 levels") << nestedArrays(65) << "nested deeper than 64 levels";
        QTest::newRow("100000 levels inside an error")
            << "{\"error\":" + nestedArrays(100000) + "}" << "nested deeper than 64 levels";
        // Not valid JSON either, yet the depth error is expected: the measuring comes before the
        // parsing.
        QTest::newRow("unclosed brackets count") << QByteArray(65, '{') << "nested deeper than 64 levels";
        QTest::newRow("brackets inside a text do not count")
            << "[\"" + QByteArray(5000, '[') + "\"]" << QString();
        // The text holds a quote after a backslash; if that closed it, the 100 braces would count
        // and exceed the bound of 64.
        QTest::newRow("an escaped quote does not end the text")
            << "[\"\\\"" + QByteArray(100, '{') + "\"]" << QString();
        QTest::newRow("not JSON") << QByteArray("{\"a\":") << "Not valid JSON";
    }

    void boundsAreCheckedOnTheRawText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const auto read = BoundedJson::read(text);
        QCOMPARE(read.has_value(), error.isEmpty());
        if (!read)
            QVERIFY2(read.error().contains(error), qPrintable(read.error()));
        // Refused text is also given to parse(), which throws where read() returns the error.
        if (error.isEmpty())
            QCOMPARE(*read, BoundedJson::Json::parse(text.toStdString()));
        else
            QVERIFY_THROWS_EXCEPTION(HalvixException, BoundedJson::parse(QByteArrayView(text)));
    }

    void lengthIsBoundedPerCall()
    {
        const QByteArray text = "\"" + QByteArray(100, 'x') + "\"";
        // The 100 letters and two quotes make 102 bytes: a limit of 101 refuses them and 102 lets
        // them through, so the bound is inclusive. The second number in the braces is the depth.
        QVERIFY(BoundedJson::read(text, {101, 64}).error().contains("longer than 101 bytes"));
        QVERIFY(BoundedJson::read(text, {102, 64}).has_value());
        QVERIFY(BoundedJson::read(nestedArrays(3), {1000, 2}).error().contains("deeper than 2 levels"));
    }

    void orderAndRepeatedKeysAsTheStockParser()
    {
        // The repeated key keeps its first place but takes its last value, so b comes before a and
        // holds 3.
        const auto read = BoundedJson::read(R"({"b":1,"a":2,"b":3})");
        QVERIFY(read.has_value());
        QCOMPARE(read->dump(), std::string(R"({"b":3,"a":2})"));
    }
};

QTEST_GUILESS_MAIN(TestBoundedJson)
#include "tst_bounded_json.moc"
