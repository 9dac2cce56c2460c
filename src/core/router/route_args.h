#pragma once

#include "core/common/enums.h"
#include "halvix/protos/user.pb.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

// The argument records of the routes that take arguments. Every record starts with `key`,
// an optional view key. toString() prints every field in order, except that passwords and
// e-mailed codes print as "<redacted>" so that a record can be logged safely. Equality and
// hash cover the fields that identify the page (never callbacks or the fixed provider).

using OptionalText = std::optional<QString>;

struct ReportIssueArgs {
    OptionalText key;
    OptionalText description;
    OptionalText type;

    QString toString() const;
    bool operator==(const ReportIssueArgs&) const = default;
};

struct AddEmailArgs {
    OptionalText key;
    AuthFlow authFlow = AuthFlow::signUp;
    OptionalText password;

    QString toString() const;
    bool operator==(const AddEmailArgs&) const = default;
};

struct ConfirmEmailArgs {
    OptionalText key;
    QString email;
    OptionalText password;
    AuthFlow authFlow = AuthFlow::signUp;

    QString toString() const;
    bool operator==(const ConfirmEmailArgs&) const = default;
};

struct CreatePasswordArgs {
    OptionalText key;
    QString email;
    AuthFlow authFlow = AuthFlow::signUp;
    QString code;

    QString toString() const;
    bool operator==(const CreatePasswordArgs&) const = default;
};

struct SignInPasswordArgs {
    OptionalText key;
    QString email;
    bool fromChangeEmail = false;

    QString toString() const;
    bool operator==(const SignInPasswordArgs&) const = default;
};

struct ResetPasswordEmailArgs {
    OptionalText key;
    OptionalText email;

    QString toString() const;
    bool operator==(const ResetPasswordEmailArgs&) const = default;
};

struct ResetPasswordArgs {
    OptionalText key;
    QString email;
    QString code;

    QString toString() const;
    bool operator==(const ResetPasswordArgs&) const = default;
};

struct DeviceLimitReachedArgs {
    OptionalText key;
    QList<UserResponse::Device> devices;

    QString toString() const;
    bool operator==(const DeviceLimitReachedArgs& other) const;
};

struct PrivateServerLocationArgs {
    OptionalText key;
    QStringList location;
    QString selectedLocation;
    std::function<void(const QString&)> onLocationSelected;
    // Only one provider is offered; kept for the page, outside equality.
    static constexpr CloudProvider provider = CloudProvider::digitalOcean;

    QString toString() const;
    bool operator==(const PrivateServerLocationArgs& other) const;
};

struct PrivateServerDetailsArgs {
    OptionalText key;
    QStringList accounts;
    static constexpr CloudProvider provider = CloudProvider::digitalOcean;
    bool isPreFilled = false;

    QString toString() const;
    bool operator==(const PrivateServerDetailsArgs& other) const;
};

struct PrivateServerDeployArgs {
    OptionalText key;
    QString serverName;

    QString toString() const;
    bool operator==(const PrivateServerDeployArgs&) const = default;
};

using DeepLinkData = QMap<QString, QString>;

struct JoinPrivateServerArgs {
    OptionalText key;
    std::optional<DeepLinkData> deepLinkData;

    QString toString() const;
    bool operator==(const JoinPrivateServerArgs&) const = default;
};

size_t qHash(const ReportIssueArgs& a, size_t seed = 0);
size_t qHash(const AddEmailArgs& a, size_t seed = 0);
size_t qHash(const ConfirmEmailArgs& a, size_t seed = 0);
size_t qHash(const CreatePasswordArgs& a, size_t seed = 0);
size_t qHash(const SignInPasswordArgs& a, size_t seed = 0);
size_t qHash(const ResetPasswordEmailArgs& a, size_t seed = 0);
size_t qHash(const ResetPasswordArgs& a, size_t seed = 0);
size_t qHash(const DeviceLimitReachedArgs& a, size_t seed = 0);
size_t qHash(const PrivateServerLocationArgs& a, size_t seed = 0);
size_t qHash(const PrivateServerDetailsArgs& a, size_t seed = 0);
size_t qHash(const PrivateServerDeployArgs& a, size_t seed = 0);
size_t qHash(const JoinPrivateServerArgs& a, size_t seed = 0);

// No record, or one of the twelve.
using RouteArgs = std::variant<std::monostate, ReportIssueArgs, AddEmailArgs, ConfirmEmailArgs, CreatePasswordArgs,
                               SignInPasswordArgs, ResetPasswordEmailArgs, ResetPasswordArgs, DeviceLimitReachedArgs,
                               PrivateServerLocationArgs, PrivateServerDetailsArgs, PrivateServerDeployArgs,
                               JoinPrivateServerArgs>;

// The text form of whichever record is held ("null" for none).
QString routeArgsText(const RouteArgs& args);
