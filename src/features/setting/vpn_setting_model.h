#pragma once

#include <QObject>
#include <QQmlEngine>
#include <memory>

class SettingServices;

// The VPN settings page: ad blocking and anonymous usage data (which the settings holder
// puts back when the core refuses them) and whether private servers are stored.
class VpnSettingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool blockAds READ blockAds NOTIFY changed)
    Q_PROPERTY(bool telemetryConsent READ telemetryConsent NOTIFY changed)
    Q_PROPERTY(bool smartRouting READ smartRouting NOTIFY changed)
    Q_PROPERTY(bool hasPrivateServers READ hasPrivateServers NOTIFY changed)

public:
    explicit VpnSettingModel(QObject* parent = nullptr);
    explicit VpnSettingModel(std::shared_ptr<SettingServices> services, QObject* parent = nullptr);
    ~VpnSettingModel() override;

    bool blockAds() const;
    bool telemetryConsent() const;
    bool smartRouting() const;
    bool hasPrivateServers() const { return m_hasPrivateServers; }

    // The switch asks for its new position.
    Q_INVOKABLE void setBlockAds(bool enabled);
    // A tap on the row turns the stored value over.
    Q_INVOKABLE void toggleBlockAds();
    Q_INVOKABLE void setAnonymousUsageData(bool consent);
    // Reads the stored private servers again (the page is on top again).
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    std::shared_ptr<SettingServices> m_services;
    bool m_hasPrivateServers = false;
};
