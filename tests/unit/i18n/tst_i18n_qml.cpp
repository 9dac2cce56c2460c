/*
 * Small QML documents are built from text, and their properties are read before and after the
 * language changes. The texts come from two tiny catalogues put into the shared Localization
 * table, so the shipped ones play no part. Each document goes through English, Persian and back to
 * English while the same object stays alive, so a new value can only come from its bindings being
 * evaluated again.
 */
#include "core/localization/localization.h"
#include "core/localization/translation_table.h"
#include "support/test_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

// Texts bound in QML follow a change of language without the view doing anything.
class TestI18nQml : public QObject {
    Q_OBJECT
private slots:
    // The table and the current language are shared by the whole process. Qt Test runs this after
    // each row, even a failed one, so the next row starts in English with an empty table.
    void cleanup()
    {
        Localization::table().clear();
        Localization::setCurrentLocaleCode("en_US");
    }

    void bindingsFollowTheLanguage_data()
    {
        QTest::addColumn<QByteArray>("qml");
        // An engine follows once it uses one of the program's singletons: I18n, or a state
        // holder such as the theme, as every page does.
        QTest::newRow("with I18n") << QByteArray("import QtQuick\nimport Halvix\nItem {\n"
                                                 "  property bool second: false\n"
                                                 "  property string text: qsTrId(\"greeting\")\n"
                                                 "  property string picked: second ? qsTrId(\"count\") : qsTrId(\"greeting\")\n"
                                                 "  property string filled: I18n.fill(qsTrId(\"count\"), [3])\n"
                                                 "  property string missing: qsTrId(\"no_such_key\")\n"
                                                 "  property int revision: I18n.revision\n}");
        QTest::newRow("with Theme") << QByteArray("import QtQuick\nimport Halvix\nItem {\n"
                                                  "  property real padding: Theme.defaultPadding\n"
                                                  "  property bool second: false\n"
                                                  "  property string text: qsTrId(\"greeting\")\n"
                                                  "  property string picked: second ? qsTrId(\"count\") : qsTrId(\"greeting\")\n"
                                                  "  property string missing: qsTrId(\"no_such_key\")\n}");
    }

    void bindingsFollowTheLanguage()
    {
        QFETCH(QByteArray, qml);
        // The table is keyed with a hyphen, "en-US", while the current language is set with an
        // underscore, "en_US"; the lookups below rely on the two being matched.
        Localization::table().add("en-US", {{"greeting", "Hello"}, {"count", "%d servers"}});
        Localization::table().add("fa-IR", {{"greeting", "Salam"}, {"count", "%d server-ha"}});
        // Only the first document has the properties "filled" and "revision", so their checks are
        // skipped for the other.
        const bool usesSingleton = qml.contains("I18n.");

        for (int round = 0; round < 2; ++round) { // a second engine follows as well as the first
            // Made anew in each round and destroyed at its end. The object is declared later and
            // so goes first, while its engine still exists.
            QQmlEngine engine;
            // Lets the engine find the program's own module among the compiled-in resources when
            // the document imports it.
            engine.addImportPath("qrc:/qt/qml");
            QQmlComponent component(&engine);
            component.setData(qml, QUrl("qrc:/test.qml"));
            std::unique_ptr<QObject> object(component.create());
            // A document that does not compile gives a null object, and the component's error text
            // then explains why.
            QVERIFY2(object, qPrintable(component.errorString()));
            QCOMPARE(object->property("text").toString(), "Hello");
            QCOMPARE(object->property("picked").toString(), "Hello");
            // An unknown key shows as itself, as the C++ lookup does.
            QCOMPARE(object->property("missing").toString(), "no_such_key");
            if (usesSingleton)
                QCOMPARE(object->property("filled").toString(), "3 servers");
            // Kept as a starting point because the counter may already have moved in an earlier
            // round. Without the property this is 0 and is not used.
            const int revision = object->property("revision").toInt();

            Localization::setCurrentLocaleCode("fa_IR");
            QCOMPARE(object->property("text").toString(), "Salam");
            QCOMPARE(object->property("picked").toString(), "Salam");
            // Switches the binding to a key it has not looked up so far, after the language
            // change. The result keeps its "%d" because qsTrId() does not fill in numbers;
            // I18n.fill() does that.
            object->setProperty("second", true);
            QCOMPARE(object->property("picked").toString(), "%d server-ha");
            QCOMPARE(object->property("missing").toString(), "no_such_key");
            if (usesSingleton) {
                QCOMPARE(object->property("filled").toString(), "3 server-ha");
                // One change of language must raise the counter by exactly one.
                QCOMPARE(object->property("revision").toInt(), revision + 1);
            }

            // Checks the way back and also leaves English set for the second round, whose first
            // comparisons expect it.
            Localization::setCurrentLocaleCode("en_US");
            QCOMPARE(object->property("text").toString(), "Hello");
            QCOMPARE(object->property("picked").toString(), "%d servers");
        }
    }
};

// The documents create Qt Quick items, so this test runs with a full application and not just a
// core one.
QTEST_MAIN(TestI18nQml)
#include "tst_i18n_qml.moc"
