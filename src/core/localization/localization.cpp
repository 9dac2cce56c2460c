/*
 * Holds the process-wide table and the current locale code, and answers text lookups from the two.
 * Catalogue files go through PoReader into a map by locale, then into a new TranslationTable,
 * which replaces the shared one as a whole. A change of language moves no texts: it stores the
 * code and signals the Notifier's listeners, and later lookups derive their tag from the new code.
 */
#include "core/localization/localization.h"

#include "core/localization/catalogue_translator.h"
#include "core/localization/locale_codes.h"
#include "core/localization/po_reader.h"
#include "core/localization/translation_table.h"
#include "core/services/logging/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <algorithm>

namespace Localization {

namespace {
QString& localeCode()
{
    static QString code = QStringLiteral("en_US");
    return code;
}
} // namespace

TranslationTable& table()
{
    // The literal has parts, so normalizeTag returns a value, "en-US", and the dereference is
    // valid.
    static TranslationTable t(*LocaleCodes::normalizeTag(QStringLiteral("en_US")));
    return t;
}

QMap<QString, QMap<QString, QString>> fromAssetDirectory(const QString& assetsDir, QList<LoadProblem>* problems)
{
    const QString root = QDir(assetsDir).filePath(QStringLiteral("locales"));
    QStringList paths;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().endsWith(QLatin1String(".po")))
            paths.append(path);
    }
    // QDirIterator promises no order. Since a later file replaces an earlier one of the same
    // locale, sorting makes the winner the same on each run.
    std::sort(paths.begin(), paths.end());

    QMap<QString, QMap<QString, QString>> byLocale;
    for (const QString& path : paths) {
        const QString fileName = QFileInfo(path).fileName();
        // This becomes the table's tag as written, so a file is named in the dashed form lookups
        // ask for: "zh-Hans.po" gives "zh-Hans".
        const QString locale = fileName.section(QLatin1Char('.'), 0, 0);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (problems)
                problems->append({path, file.errorString()});
            continue;
        }
        const auto parsed = PoReader::parse(QString::fromUtf8(file.readAll()));
        if (!parsed) {
            if (problems)
                problems->append({path, parsed.error()});
            continue;
        }
        QMap<QString, QString> texts;
        // A key that occurs twice in one file, for instance under two contexts, keeps the later
        // text.
        for (const auto& entry : *parsed)
            texts.insert(entry.key, entry.text);
        byLocale.insert(locale, texts);
    }
    return byLocale;
}

TranslationTable tableOf(const QMap<QString, QMap<QString, QString>>& byLocale)
{
    TranslationTable made(table().defaultTag());
    // QMap iterates in key order, so texts are added sorted by locale; lookup relies on that order
    // to choose between equally near tags.
    for (auto it = byLocale.constBegin(); it != byLocale.constEnd(); ++it) {
        QList<QPair<QString, QString>> texts;
        for (auto t = it->constBegin(); t != it->constEnd(); ++t)
            texts.append({t.key(), t.value()});
        made.add(it.key(), texts);
    }
    return made;
}

void installTable(TranslationTable made, const QList<LoadProblem>& problems)
{
    table() = std::move(made);
    for (const LoadProblem& p : problems)
        qWarning().noquote() << "Could not load the translations of" << escapedForLog(p.path) << ":" << escapedForLog(p.error);
}

QList<LoadProblem> loadTranslations(const QString& assetsDir)
{
    QList<LoadProblem> problems;
    // The problems are passed by reference, so installTable sees what fromAssetDirectory appended,
    // whichever argument is evaluated first.
    installTable(tableOf(fromAssetDirectory(assetsDir, &problems)), problems);
    return problems;
}

QString currentLocaleCode() { return localeCode(); }

void setCurrentLocaleCode(const QString& code)
{
    if (localeCode() == code)
        return;
    // Stored before the signal, because listeners look their texts up again through this code.
    localeCode() = code;
    emit Notifier::instance().localeChanged();
}

QString requestedTag()
{
    // An empty code leaves normalizeTag no parts, which is when the fallback applies.
    return LocaleCodes::normalizeTag(LocaleCodes::toBCP47(localeCode())).value_or(QStringLiteral("en-US"));
}

QString i18n(const QString& key) { return table().lookup(key, requestedTag()); }

QString keyOfStoredText(const QString& key, const QString& text)
{
    return table().isTextOf(key, text) ? key : text;
}

// One pass over the text, so a "%s" inside an inserted value is not filled again. "%d of %s,
// 100%%" with 3 and "x" gives "3 of x, 100%"; "%s %s" with only "a" gives "a %s". Surplus values
// are ignored.
QString fill(const QString& text, const QVariantList& values)
{
    QString out;
    out.reserve(text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%') || i + 1 >= text.size()) {
            out.append(c);
            continue;
        }
        const QChar spec = text.at(i + 1);
        if (spec == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            ++i;
        } else if ((spec == QLatin1Char('s') || spec == QLatin1Char('d')) && next < values.size()) {
            out.append(values.at(next++).toString());
            ++i;
        } else {
            // Only the percent sign is copied; the character after it is handled by the next round
            // as ordinary text.
            out.append(c);
        }
    }
    return out;
}

Notifier& Notifier::instance()
{
    static Notifier n;
    return n;
}

} // namespace Localization

// QML's id lookups need the catalogue translator from the moment the application exists.
static void installCatalogueTranslatorAtStart() { Localization::installCatalogueTranslator(); }
Q_COREAPP_STARTUP_FUNCTION(installCatalogueTranslatorAtStart)
