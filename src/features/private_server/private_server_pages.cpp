/*
 * Backs the manual setup, join and manage pages with input checks and calls to the shared
 * PrivateServerNotifier. The setup and join models work in two stages: the call's own result only
 * closes the loading dialog or reports an early failure, and the real end comes later as
 * serverStored or serverStoreFailed. The trimmed nickname in m_pendingName links the two stages,
 * so it has to be set before the call and cleared once the job ends. The manage model asks for an
 * invitation, keeps it and shares it, and only for servers that were not joined.
 */
#include "features/private_server/private_server_pages.h"

#include "core/common/app_urls.h"
#include "core/common/bounded_json.h"
#include "core/common/common_helpers.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "core/services/logging/logger.h"
#include "halvix/failures.h"

#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace {
// The QML constructors get the notifier here; the other constructors take it as an argument, so a
// model can run on a notifier made elsewhere.
PrivateServerNotifier* sharedNotifier() { return StateContainer::instance().read<PrivateServerNotifier>(); }
} // namespace

// ---- manual setup ----

ManuallyServerSetupModel::ManuallyServerSetupModel(QObject* parent)
    : ManuallyServerSetupModel(sharedNotifier(), parent)
{
}

// The notifier must not be null here, because connect needs a sender. Later calls still test
// m_notifier, which turns null if the notifier is destroyed first. Both connections have the page
// as their context and end with it.
ManuallyServerSetupModel::ManuallyServerSetupModel(PrivateServerNotifier* notifier, QObject* parent)
    : QObject(parent), m_notifier(notifier)
{
    // Only the outcome of this page's own job: a deployment finishing meanwhile is not it.
    connect(notifier, &PrivateServerNotifier::serverStored, this, [this](const QString& name, bool joined) {
        // Three filters pick out this page's job: it is not a join, a job is pending, and the
        // nickname matches. With "Home" pending, a deployment stored as "Office" passes by and is
        // left for others to announce.
        if (joined || m_pendingName.isEmpty() || name != m_pendingName)
            return;
        // The claim is made inside the handler, before it returns, so the notifier knows that this
        // page tells the user.
        m_notifier->claimAnnouncement();
        // The name moves over before serverReady is emitted, so a handler that calls connectNow at
        // once finds it, and a repeated signal for the same name no longer matches.
        m_readyName = std::exchange(m_pendingName, QString());
        emit serverReady();
    });
    connect(notifier, &PrivateServerNotifier::serverStoreFailed, this,
            [this](const QString& name, const QString& message, bool joined) {
                if (joined || m_pendingName.isEmpty() || name != m_pendingName)
                    return;
                m_notifier->claimAnnouncement();
                m_pendingName.clear();
                emit saveFailed(message);
            });
}

QString ManuallyServerSetupModel::instructionsUrl() { return AppUrls::baseUrl() + QStringLiteral("/private-server/manual-setup"); }

// A result means only that the text parsed as a URL, not that the parts are there. A query of
// "port=9000&token=a%2Bb" gives an empty ip, port "9000" and token "a+b", so callers must test for
// empty parts themselves.
std::optional<AccessKeyParts> ManuallyServerSetupModel::parseAccessKey(const QString& accessKey)
{
    const QUrl url(accessKey.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // QUrlQuery leaves a "+" as it is: tokens are base64 and may hold one.
    const QUrlQuery query(url);
    // Full decoding turns "%2B" into "+", while a bare "+" stays as it is, so both spellings give
    // the same token.
    const auto value = [&query](const char* key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    return AccessKeyParts{value("ip"), value("port"), value("token")};
}

// Runs from the broadest problem to the narrowest and returns the first one found, so the user
// sees one reason at a time.
QString ManuallyServerSetupModel::keyProblem(const QString& accessKey)
{
    const QString key = accessKey.trimmed();
    if (key.isEmpty())
        return {};
    // Outer blanks are already gone, so this finds breaks inside the key, such as a line wrap
    // copied along. It comes before parsing so that the user gets this more exact reason.
    if (std::any_of(key.begin(), key.end(), [](QChar c) { return c.isSpace(); }))
        return i18n(QStringLiteral("access_key_has_spaces"));
    const std::optional<AccessKeyParts> parts = parseAccessKey(key);
    // QUrl also accepts relative references: the plain word "hello" is a valid URL with an empty
    // scheme. The scheme test is what turns such text away.
    if (!parts || QUrl(key).scheme().isEmpty())
        return i18n(QStringLiteral("access_key_not_a_link"));
    // Parts are tested in the order ip, port, token. A key with only a port is reported as missing
    // "ip", and "token" is named once the ip is there.
    for (const auto& [part, value] : {std::pair{"ip", parts->ip}, {"port", parts->port}, {"token", parts->token}})
        if (value.isEmpty())
            return Localization::fill(i18n(QStringLiteral("access_key_missing_part")), {QString::fromLatin1(part)});
    return {};
}

QString ManuallyServerSetupModel::nameProblem(const QString& name) const
{
    // Without a notifier no name counts as taken; verifyServer then stops at its own notifier
    // test.
    return m_notifier ? m_notifier->nameProblem(name) : QString();
}

bool ManuallyServerSetupModel::canVerify(const QString& accessKey, const QString& name) const
{
    // keyProblem returns an empty text for a blank key too, so blank input needs its own test
    // here.
    return !accessKey.trimmed().isEmpty() && !name.trimmed().isEmpty() && keyProblem(accessKey).isEmpty()
           && nameProblem(name).isEmpty();
}

// Repeats the checks of canVerify at the moment of the press, because a job started since then may
// have taken the nickname.
void ManuallyServerSetupModel::verifyServer(const QString& accessKey, const QString& name)
{
    const QString key = accessKey.trimmed();
    if (key.isEmpty()) {
        appLogger().error(QStringLiteral("Scanner value is empty"));
        return;
    }
    // The field shows the reason; the log says that the press was refused.
    if (const QString problem = keyProblem(key); !problem.isEmpty()) {
        // The problem text names at most the missing part, so the key and the token in it stay out
        // of the log.
        appLogger().warning(QStringLiteral("Access key refused: ") + problem);
        return;
    }
    if (const QString problem = nameProblem(name); !problem.isEmpty()) {
        appLogger().warning(QStringLiteral("Server nickname refused: already in use"));
        return;
    }
    const std::optional<AccessKeyParts> parts = parseAccessKey(key);
    if (!parts || !m_notifier)
        return;
    // Set before the call, so an outcome that arrives ahead of the call's result still matches. It
    // is trimmed because the notifier tracks jobs by trimmed nickname.
    m_pendingName = name.trimmed();
    DialogExtensions::showLoadingDialog();
    m_notifier->addServerManually(parts->ip, parts->port, parts->token, name).then(this, [this](const Result<void>& result) {
        DialogExtensions::hideLoadingDialog();
        if (!result) {
            // No outcome is awaited after a failed call, and a name left here could match a later
            // job of the same nickname. On success it stays until the store signal comes.
            m_pendingName.clear();
            appLogger().error(QStringLiteral("Failed to add server: ") + result.error().localizedErrorMessage);
            SnackBarExtensions::showSnackBar(result.error().localizedErrorMessage);
            return;
        }
        appLogger().info(QStringLiteral("Server added successfully."));
    });
}

void ManuallyServerSetupModel::connectNow()
{
    // m_readyName is empty until a server of this page has been stored, so an earlier call does
    // nothing.
    if (m_notifier && !m_readyName.isEmpty())
        m_notifier->selectAndConnect(m_readyName);
}

// ---- join ----

JoinPrivateServerModel::JoinPrivateServerModel(QObject* parent) : JoinPrivateServerModel(sharedNotifier(), parent) {}

// Mirrors the manual setup page with the joined test reversed, so when both pages wait for the
// same nickname, each takes up only its own kind of outcome.
JoinPrivateServerModel::JoinPrivateServerModel(PrivateServerNotifier* notifier, QObject* parent)
    : QObject(parent), m_notifier(notifier)
{
    connect(notifier, &PrivateServerNotifier::serverStored, this, [this](const QString& name, bool joined) {
        if (!joined || m_pendingName.isEmpty() || name != m_pendingName)
            return;
        m_notifier->claimAnnouncement();
        m_pendingName.clear();
        emit serverReady();
    });
    connect(notifier, &PrivateServerNotifier::serverStoreFailed, this,
            [this](const QString& name, const QString& message, bool joined) {
                if (!joined || m_pendingName.isEmpty() || name != m_pendingName)
                    return;
                m_notifier->claimAnnouncement();
                m_pendingName.clear();
                emit saveFailed(message);
            });
}

QString JoinPrivateServerModel::initialName(const QVariantMap& deepLinkData)
{
    // "my-home-server" becomes "my home server". A link without an alias gives an empty name.
    return deepLinkData.value(QStringLiteral("alias")).toString().replace(QLatin1Char('-'), QLatin1Char(' '));
}

QString JoinPrivateServerModel::initialAccessKey(const QVariantMap& deepLinkData)
{
    return deepLinkData.value(QStringLiteral("accessKey")).toString();
}

bool JoinPrivateServerModel::canJoin(const QString& accessKey, const QString& name) const
{
    // The key only has to be non-blank: unlike canVerify, this does not judge its form, since
    // joinServer hands the key over whole.
    return !accessKey.trimmed().isEmpty() && !name.trimmed().isEmpty() && nameProblem(name).isEmpty();
}

QString JoinPrivateServerModel::nameProblem(const QString& name) const
{
    return m_notifier ? m_notifier->nameProblem(name) : QString();
}

QString JoinPrivateServerModel::pastedAccessKey() const { return CommonHelpers::pasteFromClipboard(); }

// Failures before the store step go out through joinFailed instead of a snack bar. A key that does
// not parse, or has no ip, skips the duplicate test and still goes to the core.
void JoinPrivateServerModel::joinServer(const QString& accessKey, const QString& name)
{
    if (!m_notifier)
        return;
    const QString key = accessKey.trimmed();
    if (const QString problem = nameProblem(name); !problem.isEmpty()) {
        appLogger().warning(QStringLiteral("Server nickname refused: already in use"));
        emit joinFailed(problem);
        return;
    }
    // The same invitation (or another one to a server already in the list) adds nothing new.
    if (const std::optional<AccessKeyParts> parts = ManuallyServerSetupModel::parseAccessKey(key);
        parts && !parts->ip.isEmpty() && m_notifier->hasServerAt(parts->ip, parts->port)) {
        appLogger().info(QStringLiteral("Join refused: the server is already in the list"));
        emit joinFailed(i18n(QStringLiteral("private_server_already_added")));
        return;
    }
    // Set only after both refusals, so a refused press leaves the name of a job already pending
    // untouched.
    m_pendingName = name.trimmed();
    DialogExtensions::showLoadingDialog();
    m_notifier->addServerBasedOnURLs(key, name).then(this, [this](const Result<void>& result) {
        DialogExtensions::hideLoadingDialog();
        if (!result) {
            m_pendingName.clear();
            appLogger().error(QStringLiteral("Failed to join private server: ") + failureText(result.error()));
            emit joinFailed(result.error().localizedErrorMessage);
            return;
        }
        appLogger().info(QStringLiteral("Successfully started joining private server."));
    });
}

// ---- manage ----

ManagePrivateServerModel::ManagePrivateServerModel(QObject* parent)
    : ManagePrivateServerModel(sharedNotifier(), StateContainer::instance().read<ManageServerNotifier>(), parent)
{
}

ManagePrivateServerModel::ManagePrivateServerModel(PrivateServerNotifier* notifier, ManageServerNotifier* servers,
                                                   QObject* parent)
    : QObject(parent), m_notifier(notifier), m_servers(servers)
{
}

// Expects three parts split by dots. "a.b" fails on the count, and "a..c" has three parts but an
// empty payload, so both give none.
std::optional<QJsonObject> ManagePrivateServerModel::decodeClaims(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3 || parts.at(1).isEmpty())
        return std::nullopt;
    // Without the abort flag Qt skips invalid characters and decodes the rest, so a damaged
    // payload could pass as a different one.
    const auto decoded = QByteArray::fromBase64Encoding(parts.at(1).toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    // The bounds check comes before the parser, so a payload it rejects is never parsed.
    if (!decoded || BoundedJson::rejection(*decoded))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    // An array is valid JSON too but holds no named claims, so only an object is accepted.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Joined servers are passed over, so they can be neither shared nor used for an invitation. The
// pointer is for immediate use; work that finishes later needs a copy.
const PrivateServerEntity* ManagePrivateServerModel::ownServer(const QString& serverName) const
{
    if (!m_servers)
        return nullptr;
    for (const PrivateServerEntity& s : m_servers->servers())
        if (s.serverName == serverName && !s.isJoined)
            return &s;
    return nullptr;
}

// An invitation with unreadable claims stops here, before anything is shared.
bool ManagePrivateServerModel::shareWith(const PrivateServerEntity& server, const QString& invitation)
{
    const std::optional<QJsonObject> claims = decodeClaims(invitation);
    if (!claims)
        return false;
    // The link carries the invitation, never the owner's own access token.
    CommonHelpers::sharePrivateAccessKey(ShareableServer{server.externalIp, server.port, server.serverName}, invitation,
                                         *claims);
    return true;
}

bool ManagePrivateServerModel::shareAccessKey(const QString& serverName)
{
    const PrivateServerEntity* server = ownServer(serverName);
    if (!server || m_invitation.isEmpty())
        return false;
    return shareWith(*server, m_invitation);
}

void ManagePrivateServerModel::generateAccessKey(const QString& serverName, const QString& alias)
{
    const QString trimmed = alias.trimmed();
    if (trimmed.isEmpty()) {
        SnackBarExtensions::showSnackBar(i18n(QStringLiteral("server_alias_cannot_be_empty")));
        return;
    }
    const PrivateServerEntity* found = ownServer(serverName);
    if (!found || !m_notifier)
        return;
    // The answer comes later, when the list may have changed or the server been removed, so the
    // callback works on this copy.
    const PrivateServerEntity server = *found;
    DialogExtensions::showLoadingDialog();
    m_notifier->inviteToServerManagerInstance(server.externalIp, server.port, server.accessToken, trimmed)
        .then(this, [this, server](const Result<QString>& result) {
            DialogExtensions::hideLoadingDialog();
            if (!result) {
                emit inviteFailed(result.error().localizedErrorMessage);
                return;
            }
            // Kept before sharing, so shareAccessKey can use it again without another request to
            // the core.
            m_invitation = *result;
            shareWith(server, m_invitation);
        });
}

void ManagePrivateServerModel::deleteServer(const QString& serverName)
{
    if (m_servers)
        m_servers->deleteServer(serverName);
}
