/*
 * Keeps the latest event of the core's status stream as one value: both stream callbacks end in
 * setValue, which stores it and tells the listeners.
 */
#include "features/vpn/vpn_status_notifier.h"

#include "halvix/halvix_service.h"

VPNStatusNotifier::VPNStatusNotifier()
    : VPNStatusNotifier(StateContainer::instance().read<HalvixService>())
{
}

VPNStatusNotifier::VPNStatusNotifier(HalvixService* source)
{
    if (source)
        source->watchVPNStatus(
            this, [this](const HalvixStatus& status) { onStatus(status); },
            [this](const QString& error) { onStreamError(error); });
}

int VPNStatusNotifier::statusIndex() const
{
    return static_cast<int>(m_value.hasValue() ? m_value.value().status : VPNStatus::disconnected);
}

QString VPNStatusNotifier::errorText() const
{
    return m_value.hasValue() ? m_value.value().error.value_or(QString()) : QString();
}

void VPNStatusNotifier::onStatus(const HalvixStatus& status) { setValue(Value::data(status)); }

void VPNStatusNotifier::onStreamError(const QString& error) { setValue(Value::failure(error)); }

void VPNStatusNotifier::setValue(Value next)
{
    // Stored before the signals go out, so a slot that calls value() sees the new value. A
    // repeated message is not filtered out: listeners compare previous and next themselves.
    const Value previous = std::exchange(m_value, std::move(next));
    emit valueChanged(previous, m_value);
    emit changed();
}
