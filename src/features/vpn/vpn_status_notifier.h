#pragma once

#include "core/common/async_value.h"
#include "core/common/state_container.h"
#include "core/models/halvix_status.h"

#include <QObject>
#include <QQmlEngine>

class HalvixService;

// Republishes the tunnel status messages of the core as they arrive: loading until the
// first message, then the latest one; a message the bridge could not read becomes an error
// value. Every change is also reported with the value before it, for holders that react
// to transitions.
class VPNStatusNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(VPNStatusNotifier)
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasStreamError READ hasStreamError NOTIFY changed)
    // The VPNStatus of the latest message as its index (disconnected while loading).
    Q_PROPERTY(int status READ statusIndex NOTIFY changed)
    // The error text the latest message carries ("" when none).
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    using Value = AsyncValue<HalvixStatus>;

    // Listens to the given facade's stream; none leaves the messages to the caller (tests).
    explicit VPNStatusNotifier(HalvixService* source);

    const Value& value() const { return m_value; }
    bool isLoading() const { return m_value.isLoading(); }
    bool hasStreamError() const { return m_value.hasError(); }
    int statusIndex() const;
    QString errorText() const;

public slots:
    // A message of the status stream.
    void onStatus(const HalvixStatus& status);
    // An error event of the status stream (a message that could not be read).
    void onStreamError(const QString& error);

signals:
    void changed();
    // Every new value, with the one it replaced.
    void valueChanged(const VPNStatusNotifier::Value& previous, const VPNStatusNotifier::Value& next);

private:
    // Made by the state container only: QML must reach the container's instance through
    // create(), which it ignores when a public default constructor exists.
    friend class StateContainer;
    // Listens to the status stream of the container's facade.
    VPNStatusNotifier();

    void setValue(Value next);

    Value m_value = Value::loading();
};
