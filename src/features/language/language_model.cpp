/*
 * Lists the supported languages for a view, marks the stored one and applies a new choice. Rows
 * come straight from LocaleCodes, and the mark compares each code with m_selected, a cached copy
 * of the stored locale in shortened form. choose() writes to the settings holder, whose change
 * signal then updates the cache and the marks.
 */
#include "features/language/language_model.h"

#include "core/localization/locale_codes.h"
#include "core/services/logging/logger.h"
#include "features/setting/app_setting_notifier.h"
#include "features/setting/setting_services.h"

#include <QCoreApplication>

namespace {
// "zh_Hant" stays; "xx_YY_ZZ" keeps its first and second part.
QString languageAndRegion(const QString& locale)
{
    // split() gives at least one part even for an empty text, so at(0) is valid: "en" stays "en".
    const QStringList parts = locale.split(QLatin1Char('_'));
    return parts.size() >= 2 ? parts.at(0) + QLatin1Char('_') + parts.at(1) : parts.at(0);
}
// The chosen code as the text before the first "_" and after the last one.
QString firstAndLast(const QString& code)
{
    // "zh_Hant_TW" becomes "zh_TW", while a code with a single "_" comes out unchanged.
    const int first = code.indexOf(QLatin1Char('_'));
    if (first < 0)
        return code;
    return code.left(first) + QLatin1Char('_') + code.mid(code.lastIndexOf(QLatin1Char('_')) + 1);
}
} // namespace

LanguageModel::LanguageModel(QObject* parent) : LanguageModel(SettingServices::fromRegistry(), parent) {}

LanguageModel::LanguageModel(std::shared_ptr<SettingServices> services, QObject* parent)
    : QAbstractListModel(parent), m_services(std::move(services))
{
    m_selected = selectedCode();
    connect(m_services->settings(), &AppSettingNotifier::settingChanged, this, [this] {
        const QString now = selectedCode();
        // Changes that leave the shortened locale as it was are ignored here, so the list is not
        // redrawn for them.
        if (now == m_selected)
            return;
        // Updated before the signals, because data() compares against it when the view reads the
        // rows again.
        m_selected = now;
        emit selectedCodeChanged();
        // The mark leaves one row and appears on another; reporting the whole range for this one
        // role saves finding both.
        emit dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
    });
}

LanguageModel::~LanguageModel() = default;

int LanguageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(LocaleCodes::supportedLanguageCodes().size());
}

QVariant LanguageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QString code = LocaleCodes::supportedLanguageCodes().at(index.row());
    switch (role) {
    case CodeRole:
        return code;
    case NameRole:
    case Qt::DisplayRole:
        return LocaleCodes::displayLanguage(code);
    case SelectedRole:
        return code == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> LanguageModel::roleNames() const
{
    return {{CodeRole, "code"}, {NameRole, "name"}, {SelectedRole, "selected"}};
}

QString LanguageModel::selectedCode() const { return languageAndRegion(m_services->settings()->locale()); }

bool LanguageModel::choose(const QString& code)
{
    if (code.isEmpty())
        return false;
    const QString locale = firstAndLast(code);
    // The application is the context and only the text is captured, so the outcome is still logged
    // if the page and this model are gone by then.
    m_services->updateLocale(locale).then(QCoreApplication::instance(), [locale](const Result<void>& result) {
        if (result)
            appLogger().debug(QStringLiteral("Locale updated to: ") + locale);
        else
            appLogger().error(QStringLiteral("Error updating locale: ") + result.error().localizedErrorMessage);
    });
    // Stored without waiting for the core's answer. A failure there is only logged, so true means
    // the choice was accepted here, not that the core took it.
    m_services->settings()->setLocale(locale);
    emit closeRequested();
    return true;
}
