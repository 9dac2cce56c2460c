#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class TranslationTable;

// The program's translations: the table filled from the catalogues of the asset
// directory, the current locale code, and the lookup every visible text goes through.
namespace Localization {

// A catalogue file that could not be read or parsed.
struct LoadProblem {
    QString path;
    QString error;
};

// The texts of every "*.po" under `<assets>/locales` by locale (the file name up to its
// first "."), read in path order; a later file of the same locale replaces an earlier one
// whole. Files that cannot be read or parsed are left out and reported in `problems`.
QMap<QString, QMap<QString, QString>> fromAssetDirectory(const QString& assetsDir, QList<LoadProblem>* problems = nullptr);

// Fills the process-wide table from the asset directory, in place of what it held. Problems
// are printed to the console and returned; start-up goes on with the catalogues that could
// be read.
QList<LoadProblem> loadTranslations(const QString& assetsDir);

// The same in two steps, so that the table can be made on a worker and the UI thread only
// puts it in place: the table of catalogues read with fromAssetDirectory (any thread; it
// reads only the process-wide table's default tag, which never changes), then that table put
// in place of the process-wide one, with the problems printed (UI thread only).
TranslationTable tableOf(const QMap<QString, QMap<QString, QString>>& byLocale);
void installTable(TranslationTable made, const QList<LoadProblem>& problems);

// The process-wide table (created with the default tag "en-US").
TranslationTable& table();

// "en_US" at start; the root view sets the stored locale at every build.
QString currentLocaleCode();
void setCurrentLocaleCode(const QString& code);

// The tag lookups ask for: the normalised BCP 47 form of the current code, "en-US" when
// that gives none.
QString requestedTag();

// The text of `key` in the current language.
QString i18n(const QString& key);

// `key` when `text` is its text in some language (a translated text that was stored), else
// `text`: shown through the key, such a text follows the current language.
QString keyOfStoredText(const QString& key, const QString& text);

// Replaces "%s" and "%d" in a translated text by `values` in order ("%%" is a percent
// sign). The text is never handed to a printf-style function, so a translation cannot
// read arguments it was not given: a placeholder without a value stays as written.
QString fill(const QString& text, const QVariantList& values);

// Tells when the current locale changes, so views can look their texts up again.
class Notifier : public QObject {
    Q_OBJECT
public:
    static Notifier& instance();
signals:
    void localeChanged();
};

} // namespace Localization
