/*
 * Gives the route records their log text, equality and hash. The text is built by TextForm, with
 * small text() overloads turning the field types into strings and secret() or kRedacted standing
 * in for passwords and codes. Hashes go through combine(), which XORs one hashOf() per field into
 * the seed. Equality and hash have to agree: records that compare equal must hash equally, so a
 * field that operator== ignores must stay out of qHash as well.
 */
#include "core/router/route_args.h"

#include <QHash>

namespace {
const QString kNull = QStringLiteral("null");
const QString kRedacted = QStringLiteral("<redacted>");

QString text(const OptionalText& v) { return v ? *v : kNull; }
// Shows whether a password is set without showing it: "abc" gives <redacted>, no value gives null.
QString secret(const OptionalText& v) { return v ? kRedacted : kNull; }
QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString text(const QStringList& list) { return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']'); }

// QMap iterates in key order, so the same entries print the same way whatever order they were
// inserted in: b=2 followed by a=1 gives {a: 1, b: 2}.
QString text(const DeepLinkData& map)
{
    QStringList entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries << it.key() + QStringLiteral(": ") + it.value();
    return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString text(const UserResponse::Device& d)
{
    return QStringLiteral("Device{id: %1, name: %2, created: %3}")
        .arg(QString::fromStdString(d.id()), QString::fromStdString(d.name()))
        .arg(d.created());
}

// "<Name>{key: …, field: value, …}"
class TextForm {
public:
    // The key opens the text without a leading comma, which lets field() put one before each
    // addition. An AddEmailArgs without a key starts as "AddEmailArgs{key: null", and done() adds
    // the closing brace.
    TextForm(const char* name, const OptionalText& key)
        : m_text(QLatin1String(name) + QStringLiteral("{key: ") + text(key)) {}
    TextForm& field(const char* name, const QString& value)
    {
        m_text += QStringLiteral(", ") + QLatin1String(name) + QStringLiteral(": ") + value;
        return *this;
    }
    QString done() const { return m_text + QLatin1Char('}'); }

private:
    QString m_text;
};

size_t hashOf(const OptionalText& v) { return v ? qHash(*v) : 0; }
size_t hashOf(const QString& v) { return qHash(v); }
size_t hashOf(bool v) { return qHash(v); }
size_t hashOf(AuthFlow v) { return qHash(int(v)); }
size_t hashOf(const QStringList& v) { return qHashRange(v.cbegin(), v.cend()); }
size_t hashOf(const UserResponse::Device& d)
{
    return qHash(QString::fromStdString(d.id())) ^ qHash(QString::fromStdString(d.name())) ^ qHash(qint64(d.created()));
}
size_t hashOf(const std::optional<DeepLinkData>& v)
{
    if (!v)
        return 0;
    size_t h = 0;
    // XOR makes the result independent of the order of the entries. The factor 31 keeps a key and
    // a value with the same text from simply cancelling each other out.
    for (auto it = v->cbegin(); it != v->cend(); ++it)
        h ^= qHash(it.key()) ^ (qHash(it.value()) * 31);
    return h;
}

template <class... Fields>
size_t combine(size_t seed, const Fields&... fields)
{
    // A left fold: seed ^ h1 ^ h2 and so on. XOR ignores position, so email "a" with code "b"
    // hashes like email "b" with code "a"; that is only a collision, which operator== resolves.
    return (seed ^ ... ^ hashOf(fields));
}

// Protobuf messages have no operator==, so the fields are compared one by one. This is also why
// DeviceLimitReachedArgs can't default its own.
bool sameDevice(const UserResponse::Device& a, const UserResponse::Device& b)
{
    return a.id() == b.id() && a.name() == b.name() && a.created() == b.created();
}
} // namespace

QString ReportIssueArgs::toString() const
{
    return TextForm("ReportIssueArgs", key).field("description", text(description)).field("type", text(type)).done();
}

QString AddEmailArgs::toString() const
{
    return TextForm("AddEmailArgs", key).field("authFlow", enumText(authFlow)).field("password", secret(password)).done();
}

QString ConfirmEmailArgs::toString() const
{
    return TextForm("ConfirmEmailArgs", key)
        .field("email", email)
        .field("password", secret(password))
        .field("authFlow", enumText(authFlow))
        .done();
}

QString CreatePasswordArgs::toString() const
{
    // The code is a plain string rather than an optional, so it prints as redacted even when
    // empty.
    return TextForm("CreatePasswordArgs", key)
        .field("email", email)
        .field("authFlow", enumText(authFlow))
        .field("code", kRedacted)
        .done();
}

QString SignInPasswordArgs::toString() const
{
    return TextForm("SignInPasswordArgs", key).field("email", email).field("fromChangeEmail", text(fromChangeEmail)).done();
}

QString ResetPasswordEmailArgs::toString() const
{
    return TextForm("ResetPasswordEmailArgs", key).field("email", text(email)).done();
}

QString ResetPasswordArgs::toString() const
{
    return TextForm("ResetPasswordArgs", key).field("email", email).field("code", kRedacted).done();
}

QString DeviceLimitReachedArgs::toString() const
{
    QStringList items;
    for (const auto& d : devices)
        items << text(d);
    return TextForm("DeviceLimitReachedArgs", key).field("devices", text(items)).done();
}

bool DeviceLimitReachedArgs::operator==(const DeviceLimitReachedArgs& other) const
{
    // With both end iterators given, std::equal returns false for lists of different length
    // instead of reading past the shorter one. The order of the devices counts.
    return key == other.key
        && std::equal(devices.cbegin(), devices.cend(), other.devices.cbegin(), other.devices.cend(), sameDevice);
}

QString PrivateServerLocationArgs::toString() const
{
    return TextForm("PrivateServerLocationArgs", key)
        .field("location", text(location))
        .field("selectedLocation", selectedLocation)
        .field("onLocationSelected", onLocationSelected ? QStringLiteral("<function>") : kNull)
        .field("provider", enumText(provider))
        .done();
}

bool PrivateServerLocationArgs::operator==(const PrivateServerLocationArgs& other) const
{
    // Two std::function objects can't be compared, so this operator is written by hand and leaves
    // onLocationSelected out.
    return key == other.key && location == other.location && selectedLocation == other.selectedLocation;
}

QString PrivateServerDetailsArgs::toString() const
{
    return TextForm("PrivateServerDetailsArgs", key)
        .field("accounts", text(accounts))
        .field("provider", enumText(provider))
        .field("isPreFilled", text(isPreFilled))
        .done();
}

bool PrivateServerDetailsArgs::operator==(const PrivateServerDetailsArgs& other) const
{
    return key == other.key && accounts == other.accounts && isPreFilled == other.isPreFilled;
}

QString PrivateServerDeployArgs::toString() const
{
    return TextForm("PrivateServerDeployArgs", key).field("serverName", serverName).done();
}

QString JoinPrivateServerArgs::toString() const
{
    return TextForm("JoinPrivateServerArgs", key)
        .field("deepLinkData", deepLinkData ? text(*deepLinkData) : kNull)
        .done();
}

// The defaulted operator== of this record picks up a new field by itself, while the list here has
// to be extended by hand.
size_t qHash(const ReportIssueArgs& a, size_t seed) { return combine(seed, a.key, a.description, a.type); }
size_t qHash(const AddEmailArgs& a, size_t seed) { return combine(seed, a.key, a.authFlow, a.password); }
size_t qHash(const ConfirmEmailArgs& a, size_t seed) { return combine(seed, a.key, a.email, a.password, a.authFlow); }
size_t qHash(const CreatePasswordArgs& a, size_t seed) { return combine(seed, a.key, a.email, a.authFlow, a.code); }
size_t qHash(const SignInPasswordArgs& a, size_t seed) { return combine(seed, a.key, a.email, a.fromChangeEmail); }
size_t qHash(const ResetPasswordEmailArgs& a, size_t seed) { return combine(seed, a.key, a.email); }
size_t qHash(const ResetPasswordArgs& a, size_t seed) { return combine(seed, a.key, a.email, a.code); }
size_t qHash(const DeviceLimitReachedArgs& a, size_t seed)
{
    // Devices are XORed in, so the same devices in another order hash alike although the records
    // are unequal.
    size_t h = combine(seed, a.key);
    for (const auto& d : a.devices)
        h ^= hashOf(d);
    return h;
}
size_t qHash(const PrivateServerLocationArgs& a, size_t seed)
{
    return combine(seed, a.key, a.location, a.selectedLocation);
}
size_t qHash(const PrivateServerDetailsArgs& a, size_t seed) { return combine(seed, a.key, a.accounts, a.isPreFilled); }
size_t qHash(const PrivateServerDeployArgs& a, size_t seed) { return combine(seed, a.key, a.serverName); }
size_t qHash(const JoinPrivateServerArgs& a, size_t seed) { return combine(seed, a.key, a.deepLinkData); }

QString routeArgsText(const RouteArgs& args)
{
    return std::visit(
        [](const auto& a) -> QString {
            // std::monostate has no toString(), so the branch must be settled at compile time; a
            // plain if wouldn't compile.
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::monostate>)
                return kNull;
            else
                return a.toString();
        },
        args);
}
