#include "core/localization/qt_translations.h"
#include "core/widgets/font_fallbacks.h"

#include <QCoreApplication>
#include <QFont>
#include <QtTest>

// What changes with the language besides the program's own texts: Qt's texts and the faces
// that draw the scripts the kit's fonts lack.
class TestLanguageResources : public QObject {
    Q_OBJECT
private slots:
    void chineseFacesFollowTheScriptOfTheLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("first");
        QTest::newRow("traditional") << "zh_Hant" << "Noto Sans CJK TC";
        QTest::newRow("simplified") << "zh_Hans" << "Noto Sans CJK SC";
        QTest::newRow("other language") << "ru_RU" << "Noto Sans CJK SC";
    }
    void chineseFacesFollowTheScriptOfTheLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, first);
        const QStringList families = FontFallbacks::familiesFor(code);
        const qsizetype sc = families.indexOf("Noto Sans CJK SC");
        const qsizetype tc = families.indexOf("Noto Sans CJK TC");
        QVERIFY(sc >= 0 && tc >= 0);
        QCOMPARE(families.at(std::min(sc, tc)), first);
        // Cyrillic must come from Noto Sans, not from the Latin and Cyrillic copies in the CJK faces.
        QVERIFY(families.indexOf("Noto Sans") < std::min(sc, tc));
        for (const char* script : {"Noto Sans Arabic", "Noto Sans Devanagari", "Noto Sans Bengali",
                                   "Noto Sans Myanmar", "Noto Sans Thai"})
            QVERIFY2(families.contains(script), script);
    }

    void switchingLanguagesReordersTheFallbacksAndKeepsOtherSubstitutes()
    {
        QFont::insertSubstitution("IBMPlexMono", "IBM Plex Mono");
        FontFallbacks::apply("zh_Hans");
        FontFallbacks::apply("zh_Hant");
        // Qt keeps family names in lower case.
        const auto lower = [](QStringList l) {
            for (QString& s : l)
                s = s.toLower();
            return l;
        };
        QCOMPARE(lower(QFont::substitutes("Urbanist")), lower(FontFallbacks::familiesFor("zh_Hant")));
        QCOMPARE(lower(QFont::substitutes("IBMPlexMono")),
                 lower(QStringList{"IBM Plex Mono"} + FontFallbacks::familiesFor("zh_Hant")));
        FontFallbacks::apply("fa_IR");
        QCOMPARE(lower(QFont::substitutes("Urbanist")), lower(FontFallbacks::familiesFor("fa_IR")));
    }

    void qtTextsFollowTheLanguage()
    {
        // A standard button's text, written differently in the two Chinese scripts.
        const auto save = [] { return QCoreApplication::translate("QPlatformTheme", "Save"); };
        QtTranslations::apply(QLocale("ru_RU"));
        QVERIFY2(save() != "Save", "no Russian catalogue of Qt was installed");
        QtTranslations::apply(QLocale("zh_Hans"));
        const QString simplified = save();
        QtTranslations::apply(QLocale("zh_Hant"));
        const QString traditional = save();
        QVERIFY(simplified != "Save" && traditional != "Save");
        QVERIFY2(simplified != traditional, "both Chinese scripts got the same catalogue of Qt");
        // A language Qt has no catalogue for drops the previous one.
        QtTranslations::apply(QLocale("ms_MY"));
        QCOMPARE(save(), QStringLiteral("Save"));
    }
};

QTEST_MAIN(TestLanguageResources)
#include "tst_language_resources.moc"
