#include "halvix/failures.h"

#include "core/localization/i18n.h"
#include "halvix/errors.h"

#include <array>
#include <nlohmann/json.hpp>

namespace {
struct Row {
    const char* substring;
    const char* key;
};

// Order matters: the first row whose text occurs in the message wins.
constexpr std::array<Row, 13> kRows{{
    {"proxy_error", "proxy_error"},
    {"VPN client not setup", "vpn_client_not_setup"},
    {"user_not_found", "user_not_found"},
    {"invalid_code", "invalid_code"},
    {"recovery_not_found", "recovery_not_found"},
    {"wrong-link-code", "wrong_link_code"},
    {"we_are_experiencing_technical_difficulties", "we_are_experiencing_technical_difficulties"},
    {"unexpected status 400 body missing verifier or salt ", "user_not_found"},
    {"user already exists", "signup_error_user_exists"},
    {"user with this legacy user ID already exists", "signup_error_user_exists"},
    {"err_while_sending_code", "err_while_sending_code"},
    {"error-wrong-code", "invalid_code"},
    {"<error-email-not-verified>", "invalid_code"},
}};
} // namespace

QString failureKeyFor(const QString& message)
{
    for (const Row& row : kRows)
        if (message.contains(QString::fromUtf8(row.substring)))
            return QString::fromUtf8(row.key);
    return {};
}

QString localizedDescription(const std::exception& error)
{
    if (const auto* p = dynamic_cast<const PlatformError*>(&error)) {
        const QString message = p->message().value_or(QString());
        const QString key = failureKeyFor(message);
        return key.isEmpty() ? message : i18n(key);
    }
    if (const auto* s = dynamic_cast<const StateError*>(&error))
        return s->message();
    // Faults of the program (and of values of the wrong kind) are not shown as they are.
    if (dynamic_cast<const TypeError*>(&error) || dynamic_cast<const std::logic_error*>(&error)
        || dynamic_cast<const nlohmann::json::type_error*>(&error)
        || dynamic_cast<const nlohmann::json::out_of_range*>(&error)
        || dynamic_cast<const nlohmann::json::invalid_iterator*>(&error))
        return i18n(QStringLiteral("error_occurred"));
    return QString::fromUtf8(error.what());
}

QString localizedDescription(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return localizedDescription(e);
    } catch (...) {
    }
    return i18n(QStringLiteral("error_occurred"));
}

QString errorText(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

Failure toFailure(const std::exception& error)
{
    return Failure{QString::fromUtf8(error.what()), localizedDescription(error)};
}

Failure toFailure(const std::exception_ptr& error)
{
    return Failure{errorText(error), localizedDescription(error)};
}

QString failureText(const Failure& failure)
{
    return QStringLiteral("Failure(error: %1, localizedErrorMessage: %2)")
        .arg(failure.error, failure.localizedErrorMessage);
}
