#include "halvix/errors.h"

namespace {
std::string platformErrorText(const QString& code, const std::optional<QString>& message)
{
    return QStringLiteral("PlatformError(code: %1, message: %2)")
        .arg(code, message ? *message : QStringLiteral("null"))
        .toStdString();
}
} // namespace

PlatformError::PlatformError(QString code, std::optional<QString> message)
    : std::runtime_error(platformErrorText(code, message)), m_code(std::move(code)), m_message(std::move(message))
{
}

StateError::StateError(const QString& message)
    : std::logic_error((QStringLiteral("Bad state: ") + message).toStdString())
{
}

QString StateError::message() const
{
    return QString::fromUtf8(what()).mid(int(qstrlen("Bad state: ")));
}

HalvixException::HalvixException(const QString& text) : std::runtime_error(text.toStdString()) {}

TypeError::TypeError(const QString& message) : std::logic_error(("TypeError: " + message).toStdString()) {}
