/*
 * Keeps the application settings in m_state, stores them and passes changes on to the core and the
 * title bar. The constructor runs build(), which loads the stored record or creates a first one;
 * afterwards changes go through update(), which stores the record, replaces m_state and signals.
 * Settings the core must accept are changed first and put back if it reports an error. Two marker
 * files in the application directory carry the environment and the telemetry consent outside the
 * stored record.
 */
#include "features/setting/app_setting_notifier.h"

#include "core/common/service_locator.h"
#include "core/common/stack_trace.h"
#include "core/desktop/desktop_window.h"
#include "core/localization/locale_codes.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/logging/logger.h"
#include "core/utils/app_storage_utils.h"
#include "core/widgets/theme.h"
#include "features/setting/app_directory_wipe.h"
#include "features/setting/title_bar_brightness.h"
#include "halvix/halvix_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <exception>

namespace {

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Looked up at each call, so the lambdas in fromProgram() hold no reference of their own.
HalvixService& facade() { return *StateContainer::instance().read<HalvixService>(); }

// The application directory; empty (and logged) when it cannot be made.
QString appDirectory()
{
    try {
        return AppStorageUtils::getAppDirectory();
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Could not get the app directory"), QString::fromUtf8(e.what()));
        return {};
    }
}
} // namespace

AppSettingNotifier::Dependencies AppSettingNotifier::Dependencies::fromProgram()
{
    Dependencies d;
    // A missing storage service leaves storage null. The code below tests for that, and the
    // settings then live only in memory for this run.
    try {
        d.storage = sl().get<LocalStorageService>();
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Settings are not stored: the storage service is missing"),
                          QString::fromUtf8(e.what()));
    }
    d.setRoutingMode = [](bool smart) { return facade().setRoutingMode(smart); };
    d.setBlockAdsEnabled = [](bool enabled) { return facade().setBlockAdsEnabled(enabled); };
    d.setSplitTunnelingEnabled = [](bool enabled) { return facade().setSplitTunnelingEnabled(enabled); };
    d.updateTelemetryEvents = [](bool consent) { return facade().updateTelemetryEvents(consent); };
    d.deviceLocale = [] { return QLocale::system().name(); };
    d.platformIsDark = [] { return StateContainer::instance().read<Theme>()->systemDark(); };
    d.applyTitleBarBrightness = [](bool dark) { TitleBarBrightness::apply(DesktopWindow::instance().window(), dark); };
    return d;
}

AppSettingNotifier::AppSettingNotifier(QObject* parent) : AppSettingNotifier(Dependencies::fromProgram(), parent) {}

AppSettingNotifier::AppSettingNotifier(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    build();
}

AppSettingNotifier::~AppSettingNotifier() = default;

// Runs once, from the constructor. A stored record with a locale is taken over; otherwise a first
// record is built from the device's locale.
void AppSettingNotifier::build()
{
    // Stays empty when there is no storage, no record or a failed read; all three lead to the
    // first-record path below.
    std::optional<AppSetting> stored;
    if (m_deps.storage) {
        try {
            stored = m_deps.storage->getAppSetting();
        } catch (...) {
            appLogger().error(QStringLiteral("Could not read the stored settings"), describeException(std::current_exception()));
        }
    }

    if (stored && !stored->locale.isEmpty()) {
        const QString mapped = normalizeLocaleTag(stored->locale);
        m_state = *stored;
        // A provider's token left by an earlier version is wiped with this write.
        if (mapped != stored->locale || !stored->oAuthToken.isEmpty())
            update([&mapped](AppSetting& s) { s.locale = mapped; });
        updateToolbarThemeMode();
        return;
    }

    AppSetting first;
    // A stored record without a locale is replaced in its own row; a second row would never
    // be read, and the first record would be built again at every start.
    if (stored)
        first.id = stored->id;
    first.locale = detectDeviceLocale();
    m_state = first;
    // The empty change is enough to store the new record and announce it.
    update([](AppSetting&) {});
    applyDesktopBrightness(m_state.themeMode);
    // Deferred to the event loop, so the directory is looked at only after construction has
    // finished. This happens only on the first-record path; a loaded record keeps its stored
    // environment.
    QTimer::singleShot(0, this, &AppSettingNotifier::detectEnvironmentFromFile);
}

// The change is made on a copy, so m_state keeps its old values until the storage call has
// returned. Listeners of settingChanged() already see the new state.
void AppSettingNotifier::update(const std::function<void(AppSetting&)>& change)
{
    AppSetting next = m_state;
    change(next);
    // A provider's signed token is a credential that nothing reads back: it is never kept.
    next.oAuthToken.clear();
    if (m_deps.storage) {
        try {
            m_deps.storage->updateAppSetting(next);
        } catch (...) {
            // What a failed write means is the storage service's business; the state still
            // follows the user's choice for this run.
            appLogger().error(QStringLiteral("Could not store the settings"), describeException(std::current_exception()));
        }
    }
    m_state = next;
    emit settingChanged();
}

void AppSettingNotifier::detectEnvironmentFromFile()
{
    const QString dir = appDirectory();
    // Only the marker's existence counts, not its content. Without a directory the environment is
    // prod.
    const bool stage = !dir.isEmpty() && QFileInfo::exists(dir + QLatin1Char('/') + kEnvironmentMarker);
    const QString environment = stage ? QStringLiteral("stage") : QStringLiteral("prod");
    appLogger().info(QStringLiteral("Detected environment from file: ") + environment);
    update([&environment](AppSetting& s) { s.environment = environment; });
}

// Reduces the normalized tag to language and region: "fa_IR" stays as it is, and a code without an
// underscore gives the language alone. Without a deviceLocale function the empty text becomes
// "en_US".
QString AppSettingNotifier::detectDeviceLocale() const
{
    const QString mapped = normalizeLocaleTag(m_deps.deviceLocale ? m_deps.deviceLocale() : QString());
    const QStringList parts = mapped.split(QLatin1Char('_'));
    const QString language = parts.value(0);
    const QString region = parts.size() >= 2 ? parts.at(1) : QString();
    return region.isEmpty() ? language : language + QLatin1Char('_') + region;
}

// Maps a locale text to a supported code, trying in turn the exact tag, the tag with its case
// corrected, and the first supported code of the same language. Whatever matches none becomes
// "en_US", so the result is never empty.
QString AppSettingNotifier::normalizeLocaleTag(const QString& text)
{
    static const QString kDefault = QStringLiteral("en_US");
    const QStringList& supported = LocaleCodes::supportedLanguageCodes();

    QString tag = text.trimmed();
    if (tag.isEmpty())
        return kDefault;
    tag.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString lower = tag.toLower();
    // "C" and "POSIX" name the system's neutral locale, not a language.
    if (lower == QLatin1String("c") || lower == QLatin1String("posix"))
        return kDefault;
    if (supported.contains(tag))
        return tag;

    const QStringList parts = tag.split(QLatin1Char('_'));
    const QString language = parts.at(0).toLower();
    // English that is not supported as written goes straight to the default, without looking for
    // another English region.
    if (language.isEmpty() || language == QLatin1String("en"))
        return kDefault;
    if (parts.size() >= 2 && !parts.at(1).isEmpty()) {
        QString region = parts.at(1);
        // Two letters are taken as a country and put in upper case, anything else gets one
        // capital: "fa-ir" becomes "fa_IR" and "zh-hant" becomes "zh_Hant".
        region = region.size() == 2 ? region.toUpper() : region.left(1).toUpper() + region.mid(1).toLower();
        const QString candidate = language + QLatin1Char('_') + region;
        if (supported.contains(candidate))
            return candidate;
    }
    // The underscore keeps a short code from matching a longer one: "fi_" does not match "fil_PH".
    // When several regions fit, the order of the supported list decides.
    const QString prefix = language + QLatin1Char('_');
    for (const QString& code : supported) {
        if (code.startsWith(prefix))
            return code;
    }
    return kDefault;
}

void AppSettingNotifier::setUserLoggedIn(bool loggedIn)
{
    update([loggedIn](AppSetting& s) { s.userLoggedIn = loggedIn; });
}

void AppSettingNotifier::setEmail(const QString& email)
{
    update([&email](AppSetting& s) { s.email = email; });
}

// Stores the code as given; build() normalizes it at the next start.
void AppSettingNotifier::setLocale(const QString& localeCode)
{
    update([&localeCode](AppSetting& s) { s.locale = localeCode; });
}

void AppSettingNotifier::setThemeMode(const QString& mode)
{
    update([&mode](AppSetting& s) { s.themeMode = mode; });
    applyDesktopBrightness(mode);
}

// The new mode is stored and shown at once, before the core answers. The returned future carries
// the core's result after any rollback has been made.
QFuture<Result<void>> AppSettingNotifier::setRoutingMode(RoutingMode mode)
{
    // Taken before update() overwrites it; the continuation needs it to restore the old mode.
    const QString previous = m_state.routingModeRaw;
    const QString next = RoutingModeX::storedValue(mode);
    appLogger().info(QStringLiteral("Setting routing mode to: ") + next);
    update([&next](AppSetting& s) { s.routingModeRaw = next; });

    QFuture<Result<void>> answer = m_deps.setRoutingMode(mode == RoutingMode::smart);
    // With this as context the continuation runs in the notifier's thread, where m_state may be
    // changed.
    return answer.then(this, [this, previous](Result<void> result) {
        if (!result) {
            appLogger().error(QStringLiteral("Failed to set routing mode"), result.error().error);
            // Only this field is put back, so other settings changed while waiting are kept.
            update([&previous](AppSetting& s) { s.routingModeRaw = previous; });
        }
        return result;
    });
}

void AppSettingNotifier::setBlockAds(bool enabled)
{
    const bool previous = m_state.blockAds;
    update([enabled](AppSetting& s) { s.blockAds = enabled; });
    // This call answers directly, so a refused change is already undone when the method returns.
    const Result<void> result = m_deps.setBlockAdsEnabled(enabled);
    if (!result) {
        appLogger().error(QStringLiteral("setBlockAdsEnabled failed: ") + result.error().error);
        update([previous](AppSetting& s) { s.blockAds = previous; });
    }
}

QFuture<void> AppSettingNotifier::setSplitTunnelingEnabled(bool enabled)
{
    const bool previous = m_state.isSplitTunnelingOn;
    update([enabled](AppSetting& s) { s.isSplitTunnelingOn = enabled; });
    appLogger().info(QStringLiteral("Setting split tunneling: ") + boolText(enabled));
    // The caller's future finishes after the rollback and carries no result; a failure shows only
    // in the log and in the restored setting.
    return m_deps.setSplitTunnelingEnabled(enabled).then(this, [this, previous](Result<void> result) {
        if (!result) {
            appLogger().error(QStringLiteral("setSplitTunnelingEnabled failed: ") + result.error().error);
            update([previous](AppSetting& s) { s.isSplitTunnelingOn = previous; });
        }
    });
}

// Stores the choice first; updateTelemetryConsent() then tells the core and reverses the stored
// value if that fails.
void AppSettingNotifier::updateAnonymousDataConsent(bool consent)
{
    update([consent](AppSetting& s) { s.telemetryConsent = consent; });
    updateTelemetryConsent(consent);
}

// Does not store the consent on success, only its opposite on failure: a refused true is stored as
// false. The marker file is touched only after the core has accepted the change.
QFuture<void> AppSettingNotifier::updateTelemetryConsent(bool consent)
{
    return m_deps.updateTelemetryEvents(consent).then(this, [this, consent](Result<void> result) {
        if (!result) {
            update([consent](AppSetting& s) { s.telemetryConsent = !consent; });
            appLogger().error(QStringLiteral("updateTelemetryEvents failed: ") + result.error().error);
            return;
        }
        appLogger().info(QStringLiteral("Telemetry consent updated: ") + boolText(consent));
        const QString dir = appDirectory();
        if (dir.isEmpty())
            return;
        const QString marker = dir + QLatin1Char('/') + kTelemetryMarker;
        if (consent) {
            QFile file(marker);
            // Opening for writing creates the empty file. An existing marker is not opened, so
            // repeating the consent changes nothing.
            if (!file.exists() && !file.open(QIODevice::WriteOnly))
                appLogger().error(QStringLiteral("Could not create ") + marker, file.errorString());
        } else if (QFile::exists(marker) && !QFile::remove(marker)) {
            appLogger().error(QStringLiteral("Could not delete ") + marker);
        }
    });
}

// Records that the telemetry dialog was dismissed; the flag is only ever set to true here.
void AppSettingNotifier::setShowTelemetryDialog()
{
    update([](AppSetting& s) { s.telemetryDialogDismissed = true; });
}

void AppSettingNotifier::setSuccessfulConnection()
{
    update([](AppSetting& s) { s.successfulConnection = true; });
}

void AppSettingNotifier::setOnboardingCompleted()
{
    update([](AppSetting& s) { s.onboardingCompleted = true; });
}

// Switches the environment by wiping the application directory, leaving a marker for stage.
// detectEnvironmentFromFile() reads that marker when a first record is built again; no marker
// means prod. The wipe also takes the telemetry marker, which lies in the same directory.
void AppSettingNotifier::setEnvironment(bool stage)
{
    update([stage](AppSetting& s) { s.environment = stage ? QStringLiteral("stage") : QStringLiteral("prod"); });

    const QString dir = appDirectory();
    // The storage is closed before the files in the directory are deleted.
    if (m_deps.storage)
        m_deps.storage->close();
    if (dir.isEmpty())
        return;
    // When the wipe is refused or fails, no marker is written.
    if (!AppDirectoryWipe::removeAppDirectory(dir))
        return;
    // Asked for again because the wipe removed the directory itself. The marker has to be written
    // after the wipe, which would otherwise delete it.
    const QString recreated = appDirectory();
    if (stage && !recreated.isEmpty()) {
        QFile marker(recreated + QLatin1Char('/') + kEnvironmentMarker);
        if (!marker.open(QIODevice::WriteOnly))
            appLogger().error(QStringLiteral("Could not create ") + marker.fileName(), marker.errorString());
    }
}

void AppSettingNotifier::syncDesktopBrightnessFromCurrentTheme() { applyDesktopBrightness(m_state.themeMode); }

// Reads the theme from the stored record, not from m_state; without storage, without a record or
// after a failed read, "system" applies.
void AppSettingNotifier::updateToolbarThemeMode()
{
    QString mode = QStringLiteral("system");
    if (m_deps.storage) {
        try {
            if (const std::optional<AppSetting> stored = m_deps.storage->getAppSetting())
                mode = stored->themeMode;
        } catch (...) {
            appLogger().error(QStringLiteral("Could not read the stored settings"), describeException(std::current_exception()));
        }
    }
    applyDesktopBrightness(mode);
}

void AppSettingNotifier::applyDesktopBrightness(const QString& themeMode)
{
    bool dark = false;
    if (themeMode == QLatin1String("dark"))
        dark = true;
    else if (themeMode != QLatin1String("light"))
        dark = m_deps.platformIsDark && m_deps.platformIsDark();
    if (!m_deps.applyTitleBarBrightness)
        return;
    // A title bar that cannot be coloured must not stop a settings change or the constructor, so
    // the exception ends here in the log.
    try {
        m_deps.applyTitleBarBrightness(dark);
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to set desktop toolbar brightness: ") + describeException(std::current_exception()),
                          std::nullopt, currentStackTrace());
    }
}
