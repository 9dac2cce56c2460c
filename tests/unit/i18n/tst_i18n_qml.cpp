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
    void cleanup()
    {
        Localization::table().clear();
        Localization::setCurrentLocaleCode("en_US");
    }

    void bindingsFollowTheLanguage()
    {
        Localization::table().add("en-US", {{"greeting", "Hello"}, {"count", "%d servers"}});
        Localization::table().add("fa-IR", {{"greeting", "Salam"}, {"count", "%d server-ha"}});

        for (int round = 0; round < 2; ++round) { // a second engine gets its own working singleton
            QQmlEngine engine;
            engine.addImportPath("qrc:/qt/qml");
            QQmlComponent component(&engine);
            component.setData("import QtQuick\nimport Halvix\nItem {\n"
                              "  property string text: I18n.tr(\"greeting\")\n"
                              "  property string filled: I18n.fill(\"count\", [3])\n"
                              "  property string missing: I18n.tr(\"no_such_key\")\n"
                              "  property int revision: I18n.revision\n}",
                              QUrl("qrc:/test.qml"));
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            QCOMPARE(object->property("text").toString(), "Hello");
            QCOMPARE(object->property("filled").toString(), "3 servers");
            QCOMPARE(object->property("missing").toString(), "no_such_key");
            const int revision = object->property("revision").toInt();

            Localization::setCurrentLocaleCode("fa_IR");
            QCOMPARE(object->property("text").toString(), "Salam");
            QCOMPARE(object->property("filled").toString(), "3 server-ha");
            QCOMPARE(object->property("revision").toInt(), revision + 1);

            Localization::setCurrentLocaleCode("en_US");
            QCOMPARE(object->property("text").toString(), "Hello");
        }
    }
};

QTEST_MAIN(TestI18nQml)
#include "tst_i18n_qml.moc"
