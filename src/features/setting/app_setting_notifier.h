#pragma once

#include "core/common/result.h"
#include "core/common/state_container.h"
#include "core/models/entity/app_setting.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <functional>
#include <memory>

class LocalStorageService;

// Holds the stored settings record, and is the only holder of it. Every change makes a new record the
// state (views redraw at once) and writes it to the store; the four settings the core must
// accept are put back when the core refuses them. Also keeps the two marker files of the
// application directory and the brightness of the window's title bar.
class AppSettingNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(AppSettingNotifier)

    Q_PROPERTY(bool isSplitTunnelingOn READ isSplitTunnelingOn NOTIFY settingChanged)
    Q_PROPERTY(QString locale READ locale NOTIFY settingChanged)
    Q_PROPERTY(bool userLoggedIn READ userLoggedIn NOTIFY settingChanged)
    Q_PROPERTY(bool blockAds READ blockAds NOTIFY settingChanged)
    Q_PROPERTY(QString email READ email NOTIFY settingChanged)
    Q_PROPERTY(bool showSplashScreen READ showSplashScreen NOTIFY settingChanged)
    Q_PROPERTY(bool telemetryDialogDismissed READ telemetryDialogDismissed NOTIFY settingChanged)
    Q_PROPERTY(bool telemetryConsent READ telemetryConsent NOTIFY settingChanged)
    Q_PROPERTY(bool successfulConnection READ successfulConnection NOTIFY settingChanged)
    Q_PROPERTY(QString routingModeRaw READ routingModeRaw NOTIFY settingChanged)
    Q_PROPERTY(bool smartRouting READ smartRouting NOTIFY settingChanged)
    Q_PROPERTY(bool onboardingCompleted READ onboardingCompleted NOTIFY settingChanged)
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY settingChanged)
    Q_PROPERTY(QString environment READ environment NOTIFY settingChanged)

public:
    static inline const QString kEnvironmentMarker = QStringLiteral(".orvet_env");
    static inline const QString kTelemetryMarker = QStringLiteral(".telemetry_enabled");

    // What the holder reaches outside itself; the program's defaults come from
    // `fromProgram()`, tests replace single entries.
    struct Dependencies {
        // The storage service; none when start-up could not register it (nothing is stored).
        std::shared_ptr<LocalStorageService> storage;
        std::function<QFuture<Result<void>>(bool smart)> setRoutingMode;
        std::function<Result<void>(bool enabled)> setBlockAdsEnabled;
        std::function<QFuture<Result<void>>(bool enabled)> setSplitTunnelingEnabled;
        std::function<QFuture<Result<void>>(bool consent)> updateTelemetryEvents;
        // The platform's locale as "language_REGION".
        std::function<QString()> deviceLocale;
        // The desktop's current brightness.
        std::function<bool()> platformIsDark;
        // Sets the title bar of the program's window light or dark; throws on failure.
        std::function<void(bool dark)> applyTitleBarBrightness;

        static Dependencies fromProgram();
    };

    explicit AppSettingNotifier(Dependencies dependencies, QObject* parent = nullptr);
    ~AppSettingNotifier() override;

    const AppSetting& state() const { return m_state; }

    bool isSplitTunnelingOn() const { return m_state.isSplitTunnelingOn; }
    QString locale() const { return m_state.locale; }
    bool userLoggedIn() const { return m_state.userLoggedIn; }
    bool blockAds() const { return m_state.blockAds; }
    QString email() const { return m_state.email; }
    bool showSplashScreen() const { return m_state.showSplashScreen; }
    bool telemetryDialogDismissed() const { return m_state.telemetryDialogDismissed; }
    bool telemetryConsent() const { return m_state.telemetryConsent; }
    bool successfulConnection() const { return m_state.successfulConnection; }
    QString routingModeRaw() const { return m_state.routingModeRaw; }
    bool smartRouting() const { return m_state.routingMode() == RoutingMode::smart; }
    bool onboardingCompleted() const { return m_state.onboardingCompleted; }
    QString themeMode() const { return m_state.themeMode; }
    QString environment() const { return m_state.environment; }

    Q_INVOKABLE void setUserLoggedIn(bool loggedIn);
    Q_INVOKABLE void setEmail(const QString& email);
    Q_INVOKABLE void setLocale(const QString& localeCode);
    // "light", "dark" or "system"; then the title bar follows.
    Q_INVOKABLE void setThemeMode(const QString& mode);
    // Stored at once; put back and returned when the core refuses.
    QFuture<Result<void>> setRoutingMode(RoutingMode mode);
    // Stored at once; put back when the core refuses.
    Q_INVOKABLE void setBlockAds(bool enabled);
    QFuture<void> setSplitTunnelingEnabled(bool enabled);
    // Stores the consent, then tells the core without waiting for it.
    Q_INVOKABLE void updateAnonymousDataConsent(bool consent);
    // Tells the core; on success keeps the marker file in step, on refusal stores the opposite.
    QFuture<void> updateTelemetryConsent(bool consent);
    Q_INVOKABLE void setShowTelemetryDialog();
    Q_INVOKABLE void setSuccessfulConnection();
    Q_INVOKABLE void setOnboardingCompleted();
    // Stores the environment, closes the store and wipes the application directory (the
    // program must restart); a stage environment leaves the marker file behind.
    Q_INVOKABLE void setEnvironment(bool stage);
    // Applies the state's theme mode to the title bar (the desktop's brightness changed).
    Q_INVOKABLE void syncDesktopBrightnessFromCurrentTheme();

    // Maps any locale text to a supported code, falling back to "en_US".
    static QString normalizeLocaleTag(const QString& text);

signals:
    void settingChanged();

private:
    // Builds the state from the store (the first use of the holder, made by the container).
    explicit AppSettingNotifier(QObject* parent = nullptr);

    void build();
    void update(const std::function<void(AppSetting&)>& change);
    void detectEnvironmentFromFile();
    QString detectDeviceLocale() const;
    void updateToolbarThemeMode();
    void applyDesktopBrightness(const QString& themeMode);

    Dependencies m_deps;
    AppSetting m_state;
};
