/*
 * Checks the way of a translated text from catalogue to caller: PoReader parses the entries,
 * Localization loads them into tables by locale, i18n looks a key up for the current locale, and
 * fill puts values into a text. LocaleCodes is checked beside them for turning codes such as en_US
 * into tags such as en-US. The table and the current locale belong to the process, so the tests
 * that set them rely on cleanup() running in between.
 */
#include "core/localization/i18n.h"
#include "core/localization/locale_codes.h"
#include "core/localization/localization.h"
#include "core/localization/po_reader.h"
#include "core/localization/translation_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Makes the parent folder first, since opening a file for writing does not create it. QVERIFY
// returns from this helper only, so the calling test runs on after a failure here. The file is
// closed, and its text written out, when f goes out of scope.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

class TestLocalization : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after each test function and each data row. Without it, tables added by one
    // row would still answer lookups in the next.
    void cleanup()
    {
        Localization::table().clear();
        Localization::setCurrentLocaleCode(QStringLiteral("en_US"));
    }

    void lookupFallsBack_data()
    {
        QTest::addColumn<QString>("localeCode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact tag") << "fa_IR" << "hello" << "salam";
        // Neither zh-Hans nor zh holds this key, so the answer has to come from the zh-Hant table.
        QTest::newRow("same language, other script") << "zh_Hans" << "only_hant" << "hant text";
        QTest::newRow("same language, other region") << "es_CU" << "hello" << "hola";
        QTest::newRow("shorter tag before other regions") << "zh_Hans" << "hello" << "zh text";
        QTest::newRow("only English") << "fa_IR" << "only_en" << "English only";
        QTest::newRow("missing everywhere") << "fa_IR" << "nowhere" << "nowhere";
        QTest::newRow("empty code asks for en-US") << "" << "hello" << "hello en";
        QTest::newRow("lower-case region") << "fa_ir" << "hello" << "salam";
    }
    void lookupFallsBack()
    {
        QFETCH(QString, localeCode);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        auto& t = Localization::table();
        t.add("en-US", {{"hello", "hello en"}, {"only_en", "English only"}});
        t.add("fa-IR", {{"hello", "salam"}});
        t.add("zh-Hant", {{"only_hant", "hant text"}, {"hello", "hant hello"}});
        // Added after zh-Hant, so a lookup that took the first Chinese table added would answer
        // "hant hello" and fail its row.
        t.add("zh", {{"hello", "zh text"}});
        t.add("es-ES", {{"hello", "hola"}});
        Localization::setCurrentLocaleCode(localeCode);
        QCOMPARE(i18n(key), expected);
    }

    void normalizesTags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tag");
        QTest::newRow("region") << "en_US" << "en-US";
        QTest::newRow("script") << "ZH-HANS" << "zh-Hans";
        QTest::newRow("blanks and empty parts") << " fa__ir " << "fa-IR";
        // The four-letter part is written as a script, rs as a region in capitals, and x1 stays as
        // it came.
        QTest::newRow("third part upper, fourth kept") << "sr_latn_rs_x1" << "sr-Latn-RS-x1";
        QTest::newRow("language only") << "FA" << "fa";
        QTest::newRow("nothing") << " _ " << "";
    }
    void normalizesTags()
    {
        QFETCH(QString, text);
        QFETCH(QString, tag);
        // A text without a tag becomes an empty string here, so the "nothing" row holds for no
        // value and for an empty one alike.
        QCOMPARE(LocaleCodes::normalizeTag(text).value_or(QString()), tag);
    }

    void convertsCodes()
    {
        QCOMPARE(LocaleCodes::toBCP47("en_US"), "en-US");
        // toBCP47 puts what follows the underscore in capitals, so a script comes out as HANS
        // where normalizeTag gives Hans.
        QCOMPARE(LocaleCodes::toBCP47("zh_Hans"), "zh-HANS");
        QCOMPARE(LocaleCodes::toBCP47("fa"), "fa");
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(LocaleCodes::toLocale("en"), (LocaleCodes::LanguageAndCountry{"en", ""}));
        QCOMPARE(LocaleCodes::toLocale("zh_Hant"), (LocaleCodes::LanguageAndCountry{"zh", "Hant"}));
        QCOMPARE(LocaleCodes::supportedLanguageCodes().size(), 19);
        QCOMPARE(LocaleCodes::supportedLanguageCodes().first(), "en_US");
    }

    void displaysLanguages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("en_US") << "en_US" << "English";
        QTest::newRow("ru_RU") << "ru_RU" << "русский";
        QTest::newRow("unknown") << "zz_ZZ" << "English";
        QTest::newRow("fixed name wins over the table") << "my_MM" << "မြန်မာစာ";
        QTest::newRow("simplified Chinese") << "zh_Hans" << "中文 (简体)";
        QTest::newRow("language only") << "tk" << "Türkmençe";
    }
    void displaysLanguages()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(LocaleCodes::displayLanguage(code), name);
    }

    void readsCatalogues()
    {
        // Left out of the result are the header with its empty msgid, the entry with an empty
        // translation, the one with plural forms and the old one behind #~. The strings after
        // "multi" join into one text. The last entry ends without a line break, so the reader must
        // also close an entry at the end of the text.
        const QString text = QStringLiteral(
            "# comment\n"
            "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
            "msgid \"multi\"\nmsgstr \"\"\n\"first \"\n\"second\"\n\n"
            "msgid \"escapes\"\nmsgstr \"a \\\"q\\\" \\\\ b\\n\\tc\"\n\n"
            "msgid \"empty\"\nmsgstr \"\"\n\n"
            "msgctxt \"menu\"\nmsgid \"with_context\"\nmsgstr \"ctx\"\n\n"
            "msgid \"apple\"\nmsgid_plural \"apples\"\nmsgstr[0] \"one\"\nmsgstr[1] \"many\"\n\n"
            "#~ msgid \"old\"\n#~ msgstr \"gone\"\n"
            "msgid \"last\"\nmsgstr \"end\"");
        const auto parsed = PoReader::parse(text);
        QVERIFY2(parsed.has_value(), qPrintable(parsed.error()));
        QList<QPair<QString, QString>> pairs;
        for (const auto& e : *parsed)
            pairs.append({e.key, e.text});
        const QList<QPair<QString, QString>> expected{
            {"multi", "first second"}, {"escapes", "a \"q\" \\ b\n\tc"}, {"with_context", "ctx"}, {"last", "end"}};
        QCOMPARE(pairs, expected);
    }

    void reportsMalformedCatalogues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("unterminated") << "msgid \"a\"\nmsgstr \"b" << "line 2";
        QTest::newRow("unknown field") << "msgid \"a\"\nmsgtext \"b\"" << "line 2";
        QTest::newRow("stray string") << "\"b\"" << "line 1";
        QTest::newRow("msgstr without msgid") << "msgstr \"b\"" << "line 1";
        QTest::newRow("bad escape") << "msgid \"a\"\nmsgstr \"\\q\"" << "line 2";
    }
    void reportsMalformedCatalogues()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        const auto parsed = PoReader::parse(text);
        QVERIFY(!parsed.has_value());
        QVERIFY2(parsed.error().startsWith(line + ":"), qPrintable(parsed.error()));
    }

    void laterFileOfALocaleReplacesTheEarlierAndBrokenFilesAreSkipped()
    {
        QTemporaryDir assets;
        writeFile(assets.filePath("locales/fa-IR.extra.po"), "msgid \"a\"\nmsgstr \"first\"\nmsgid \"b\"\nmsgstr \"only first\"\n");
        // By name as well as by time of writing, this file comes after fa-IR.extra.po ('e' sorts
        // before 'p'). Its table replaces the earlier one whole, so fa-IR loses the key b.
        writeFile(assets.filePath("locales/fa-IR.po"), "msgid \"a\"\nmsgstr \"second\"\n");
        writeFile(assets.filePath("locales/en-US.po"), "msgid \"a\"\nmsgstr \"english\"\nmsgid \"b\"\nmsgstr \"english b\"\n");
        writeFile(assets.filePath("locales/ru-RU.po"), "msgid \"a\"\nmsgstr \"broken");
        writeFile(assets.filePath("locales/notes.txt"), "msgid \"a\"\nmsgstr \"not a catalogue\"\n");

        // Has to be set up before the load; the test also fails if this warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Could not load the translations of .*ru-RU.po"));
        const auto problems = Localization::loadTranslations(assets.path());
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().path.endsWith("ru-RU.po"));

        Localization::setCurrentLocaleCode("fa_IR");
        QCOMPARE(i18n("a"), "second");
        // A merge of the two fa-IR files would give "only first" here.
        QCOMPARE(i18n("b"), "english b");
        // Nothing of the broken file was kept, so ru_RU falls back to English.
        Localization::setCurrentLocaleCode("ru_RU");
        QCOMPARE(i18n("a"), "english");
    }

    void fillsPlaceholdersInOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text and number") << "%s costs %d" << QVariantList{"Server", 8} << "Server costs 8";
        QTest::newRow("percent sign") << "100%% of %s" << QVariantList{"it"} << "100% of it";
        QTest::newRow("more placeholders than values") << "%s %s %n" << QVariantList{"a"} << "a %s %n";
        // The text is gone through once. Filling value after value from the start would end in "b
        // and %s".
        QTest::newRow("value with placeholders is not filled again") << "%s and %s" << QVariantList{"%s", "b"} << "%s and b";
    }
    void fillsPlaceholdersInOrder()
    {
        QFETCH(QString, text);
        QFETCH(QVariantList, values);
        QFETCH(QString, expected);
        QCOMPARE(Localization::fill(text, values), expected);
    }
};

QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
