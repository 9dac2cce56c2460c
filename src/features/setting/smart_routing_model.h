#pragma once

#include "core/common/result.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <memory>

class SettingServices;

// The routing mode page. A tap on a mode, the current one included, asks the core for it;
// a refusal is shown in a snack bar (the holder has put the old mode back), and either way
// the page asks to be closed afterwards.
class SmartRoutingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool smartRouting READ smartRouting NOTIFY changed)

public:
    explicit SmartRoutingModel(QObject* parent = nullptr);
    explicit SmartRoutingModel(std::shared_ptr<SettingServices> services, QObject* parent = nullptr);
    ~SmartRoutingModel() override;

    bool smartRouting() const;

    Q_INVOKABLE void choose(bool smart);
    // The same, for tests: completes when the core has answered and the close is asked for.
    QFuture<Result<void>> chooseMode(bool smart);

signals:
    void changed();
    // The core has answered; the page closes when it is still shown.
    void closeRequested();

private:
    std::shared_ptr<SettingServices> m_services;
};
