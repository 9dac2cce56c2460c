#include "halvix/failures.h"

#include "core/localization/i18n.h"
#include "core/services/logging/logger.h"
#include "halvix/errors.h"

#include <array>
#include <nlohmann/json.hpp>

namespace {
struct Row {
    const char* substring;
    const char* key;
};

// Every error text the core answers, each to the translation key of what the user reads.
// Order matters: the first row whose text occurs in the message wins, so a longer text
// comes before a shorter one it contains. Case does not matter: some screens pass the
// core's text on in title case.
constexpr std::array kRows{
    Row{"proxy_error", "proxy_error"},
    Row{"VPN client not setup", "vpn_client_not_setup"},
    Row{"user_not_found", "user_not_found"},
    Row{"invalid_code", "invalid_code"},
    Row{"recovery_not_found", "recovery_not_found"},
    Row{"code_expired", "code_expired"},
    Row{"too_many_attempts", "code_too_many_attempts"},
    Row{"wrong-link-code", "wrong_link_code"},
    Row{"we_are_experiencing_technical_difficulties", "we_are_experiencing_technical_difficulties"},
    Row{"unexpected status 400 body missing verifier or salt ", "user_not_found"},
    Row{"user already exists", "signup_error_user_exists"},
    Row{"user with this legacy user ID already exists", "signup_error_user_exists"},
    Row{"err_while_sending_code", "err_while_sending_code"},
    Row{"error-wrong-code", "invalid_code"},
    Row{"<error-email-not-verified>", "invalid_code"},
    // Accounts.
    Row{"The email or password is not correct.", "wrong_email_or_password"},
    Row{"invalid email address", "invalid_email"},
    Row{"not signed in to the provider", "provider_sign_in_needed"},
    Row{"not signed in", "not_signed_in"},
    Row{"device not found", "device_not_found"},
    // Identity providers.
    Row{"unknown identity provider", "sign_in_provider_unsupported"},
    Row{"sign-in page cannot be reached", "sign_in_page_unreachable"},
    Row{"The sign-in token is not valid", "sign_in_token_invalid"},
    // Cloud providers and deployments.
    Row{"account is not active", "provider_account_not_active"},
    Row{"unknown provider account", "provider_choice_invalid"},
    Row{"choose an account first", "provider_choice_invalid"},
    Row{"unknown project", "provider_choice_invalid"},
    Row{"choose a project first", "provider_choice_invalid"},
    Row{"unknown region", "provider_choice_invalid"},
    Row{"A server name is required", "server_name_required"},
    Row{"a deployment is already running", "deployment_already_running"},
    Row{"no deployment is running", "no_deployment_running"},
    Row{"no free capacity", "region_no_capacity"},
    Row{"Droplet creation failed", "deployment_failed"},
    // Private servers and their invitations.
    Row{"Invalid access key: the server address", "invalid_access_key_address"},
    Row{"Invalid access key: the port", "invalid_access_key_port"},
    Row{"Invalid access key: the token is missing", "invalid_access_key_token"},
    Row{"cannot be reached", "server_unreachable"},
    Row{"An alias is required for an invitation", "invitation_alias_required"},
    Row{"Only the owner of this server can invite others", "invitation_owner_only"},
    Row{"This is not a private-server invitation link", "invitation_not_valid"},
    Row{"This invitation is not valid", "invitation_not_valid"},
    Row{"This invitation has expired", "invitation_expired"},
    Row{"location_not_found", "location_not_found"},
    Row{"private_server_not_found", "private_server_not_found"},
    Row{"report_not_saved", "report_not_saved"},
};
} // namespace

QString failureKeyFor(const QString& message)
{
    for (const Row& row : kRows)
        if (message.contains(QString::fromUtf8(row.substring), Qt::CaseInsensitive))
            return QString::fromUtf8(row.key);
    return {};
}

QString localizedCoreError(const QString& message)
{
    const QString key = failureKeyFor(message);
    if (!key.isEmpty())
        return i18n(key);
    // The core's own words are for the log; the user reads a text in their language.
    appLogger().warning(QStringLiteral("Core error without a translation: ") + message);
    return i18n(QStringLiteral("error_occurred"));
}

QString localizedDescription(const std::exception& error)
{
    if (const auto* p = dynamic_cast<const PlatformError*>(&error)) {
        // An error without any message has nothing to tell the user.
        return p->message() ? localizedCoreError(*p->message()) : QString();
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
