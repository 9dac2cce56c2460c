/*
 * Converts locale codes between the underscore form and the dashed tags used for lookups, and
 * finds the names shown for languages. The current code reaches a lookup in two passes: toBCP47
 * turns "zh_Hans" into "zh-HANS", then normalizeTag gives the script its case back, "zh-Hans". The
 * functions share no changing state; their tables are constant and built at the first call.
 */
#include "core/localization/locale_codes.h"

namespace LocaleCodes {

// Accepts loosely written text: " en__us " gives "en-US", because the blanks go first and the
// empty part between the underscores is dropped. The length of the second part decides its case,
// so "hans" becomes "Hans" while "ir" becomes "IR".
std::optional<QString> normalizeTag(const QString& text)
{
    QString cleaned = text;
    // Blanks of any ASCII kind go; asked for with every translated text, so without a pattern.
    cleaned.removeIf([](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    });
    cleaned.replace(QLatin1Char('_'), QLatin1Char('-'));
    QStringList parts = cleaned.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // Empty text, or blanks and separators alone, leave no parts, and the indexing below needs at
    // least one.
    if (parts.isEmpty())
        return std::nullopt;
    parts[0] = parts[0].toLower();
    if (parts.size() > 1) {
        const QString& second = parts[1];
        if (second.size() == 4)
            parts[1] = second.left(1).toUpper() + second.mid(1).toLower();
        else
            parts[1] = second.toUpper();
    }
    if (parts.size() > 2)
        parts[2] = parts[2].toUpper();
    return parts.join(QLatin1Char('-'));
}

// Unlike normalizeTag, this keeps blanks and empty parts and puts a script in capitals, so its
// result has to pass through normalizeTag before it can match a tag such as "zh-Hans".
QString toBCP47(const QString& code)
{
    QString dashed = code;
    dashed.replace(QLatin1Char('_'), QLatin1Char('-'));
    // Splitting without SkipEmptyParts returns at least one part even for an empty code, so
    // parts[0] exists.
    const QStringList parts = dashed.split(QLatin1Char('-'));
    if (parts.size() == 1)
        return parts[0].toLower();
    return parts[0].toLower() + QLatin1Char('-') + parts[1].toUpper();
}

LanguageAndCountry toLocale(const QString& code)
{
    // Only the underscore separates here: "zh_Hans" gives "zh" and "Hans", but "en-US" comes back
    // whole as the language, with an empty country.
    const QStringList parts = code.split(QLatin1Char('_'));
    return {parts[0], parts.size() >= 2 ? parts[1] : QString()};
}

const QStringList& supportedLanguageCodes()
{
    // A code added here needs its language in languageNames or its whole code among the fixed
    // names of displayLanguage; otherwise it is shown as "English".
    static const QStringList codes{
        QStringLiteral("en_US"), QStringLiteral("fa_IR"), QStringLiteral("zh_Hans"), QStringLiteral("zh_Hant"),
        QStringLiteral("ms_MY"), QStringLiteral("my_MM"), QStringLiteral("ru_RU"), QStringLiteral("tr_TR"),
        QStringLiteral("hi_IN"), QStringLiteral("ur_IN"), QStringLiteral("ar_EG"), QStringLiteral("vi_VN"),
        QStringLiteral("th_TH"), QStringLiteral("es_ES"), QStringLiteral("es_CU"), QStringLiteral("fr_FR"),
        QStringLiteral("bn_BD"), QStringLiteral("ps_AF"), QStringLiteral("tk_TM"),
    };
    return codes;
}

const QHash<QString, QString>& languageNames()
{
    // Keys are compared as written, so they must stay in lower case to be found.
    static const QHash<QString, QString> names{
        {"hy", "Հայերեն"}, {"zh", "中文"}, {"ps", "پښتو"}, {"ks", "کٲشُر"}, {"dz", "རྫོང་ཁ"},
        {"tr", "Türkçe"}, {"or", "ଓଡ଼ିଆ"}, {"mk", "македонски"}, {"qu", "Runasimi"}, {"sl", "slovenščina"},
        {"hu", "magyar"}, {"mr", "मराठी"}, {"lt", "lietuvių"}, {"ee", "Eʋegbe"}, {"is", "íslenska"},
        {"bn", "বাংলা"}, {"fo", "føroyskt"}, {"mg", "Malagasy"}, {"ha", "Hausa"}, {"ig", "Igbo"},
        {"yo", "Èdè Yorùbá"}, {"bo", "བོད་སྐད་"}, {"kk", "қазақ тілі"}, {"nl", "Nederlands"}, {"lu", "Tshiluba"},
        {"ms", "Bahasa Melayu"}, {"os", "ирон"}, {"gd", "Gàidhlig"}, {"ja", "日本語"}, {"de", "Deutsch"},
        {"om", "Oromoo"}, {"mt", "Malti"}, {"ru", "русский"}, {"pl", "polski"}, {"uk", "українська"},
        {"kl", "kalaallisut"}, {"lg", "Luganda"}, {"ky", "кыргызча"}, {"fi", "suomi"}, {"ta", "தமிழ்"},
        {"eo", "esperanto"}, {"gv", "Gaelg"}, {"ug", "ئۇيغۇرچە"}, {"ur", "اردو"}, {"sk", "slovenčina"},
        {"ml", "മലയാളം"}, {"az", "azərbaycan"}, {"pt", "português"}, {"rm", "rumantsch"}, {"be", "беларуская"},
        {"en", "English"}, {"ka", "ქართული"}, {"pa", "ਪੰਜਾਬੀ"}, {"my", "မြန်မာ"}, {"sg", "Sängö"},
        {"yi", "ייִדיש"}, {"km", "ខ្មែរ"}, {"it", "italiano"}, {"sr", "српски"}, {"hr", "hrvatski"},
        {"tl", "Tagalog"}, {"zu", "isiZulu"}, {"et", "eesti"}, {"kn", "ಕನ್ನಡ"}, {"rw", "Kinyarwanda"},
        {"cy", "Cymraeg"}, {"sq", "shqip"}, {"to", "lea fakatonga"}, {"sh", "srpskohrvatski"}, {"ga", "Gaeilge"},
        {"kw", "kernewek"}, {"rn", "Ikirundi"}, {"ne", "नेपाली"}, {"bs", "bosanski"}, {"fr", "français"},
        {"am", "አማርኛ"}, {"nd", "isiNdebele"}, {"br", "brezhoneg"}, {"gu", "ગુજરાતી"}, {"el", "Ελληνικά"},
        {"bg", "български"}, {"ro", "română"}, {"ff", "Pulaar"}, {"hi", "हिंदी"}, {"ca", "català"},
        {"mn", "монгол"}, {"si", "සිංහල"}, {"ko", "한국어"}, {"eu", "euskara"}, {"gl", "galego"},
        {"he", "עברית"}, {"se", "davvisámegiella"}, {"sn", "chiShona"}, {"vi", "Tiếng Việt"}, {"fa", "فارسی"},
        {"lo", "ລາວ"}, {"cs", "čeština"}, {"te", "తెలుగు"}, {"as", "অসমীয়া"}, {"id", "Bahasa Indonesia"},
        {"uz", "oʻzbekcha"}, {"lv", "latviešu"}, {"no", "norsk"}, {"af", "Afrikaans"}, {"sw", "Kiswahili"},
        {"da", "dansk"}, {"ti", "ትግርኛ"}, {"th", "ไทย"}, {"fy", "Frysk"}, {"sv", "svenska"},
        {"nn", "nynorsk"}, {"ki", "Gikuyu"}, {"bm", "bamanakan"}, {"lb", "Lëtzebuergesch"}, {"es", "español"},
        {"ar", "العربية"}, {"ak", "Akan"}, {"nb", "norsk bokmål"}, {"ln", "lingála"}, {"ii", "ꆈꌠꉙ"},
        {"tk", "Türkmençe"},
    };
    return names;
}

QString displayLanguage(const QString& code)
{
    // Whole codes are tried first because the language alone cannot tell "zh_Hans" from "zh_Hant".
    // Other codes use the part before the underscore: "es_ES" gives "español", while "es_CU" has
    // its own name here.
    static const QHash<QString, QString> fixed{
        {"ar_EG", "العربية"}, {"fa_IR", "فارسی"}, {"zh_Hans", "中文 (简体)"},
        {"zh_Hant", "中文 (繁體)"}, {"es_CU", "Español (Cuba)"}, {"my_MM", "မြန်မာစာ"},
    };
    if (auto it = fixed.constFind(code); it != fixed.constEnd())
        return *it;
    const QString language = code.section(QLatin1Char('_'), 0, 0);
    return languageNames().value(language, QStringLiteral("English"));
}

} // namespace LocaleCodes
