#pragma once

#include "features/private_server/manage_server_notifier.h"
#include "features/private_server/private_server_notifier.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>
#include <optional>

// The parts of an access key that the core needs to reach a server set up by hand.
struct AccessKeyParts {
    QString ip;
    QString port;
    QString token;
    bool operator==(const AccessKeyParts&) const = default;
};

// The manual setup page's logic: one per open page.
class ManuallyServerSetupModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString instructionsUrl READ instructionsUrl CONSTANT)
public:
    explicit ManuallyServerSetupModel(QObject* parent = nullptr);
    ManuallyServerSetupModel(PrivateServerNotifier* notifier, QObject* parent);

    static QString instructionsUrl();
    // The query's "ip", "port" and "token" ("" when missing); none when the key is no URI.
    // Blanks around the key (usual after a paste) do not count.
    static std::optional<AccessKeyParts> parseAccessKey(const QString& accessKey);
    // What is wrong with the key, for the user; "" when it is usable or still empty.
    Q_INVOKABLE static QString keyProblem(const QString& accessKey);
    // "" when the nickname may be used; the reason otherwise (taken by another server).
    Q_INVOKABLE QString nameProblem(const QString& name) const;

    Q_INVOKABLE bool canVerify(const QString& accessKey, const QString& name) const;
    // Hands the key's parts and the name to the core; the end arrives as progress.
    Q_INVOKABLE void verifyServer(const QString& accessKey, const QString& name);
    // Selects the server this page added and connects to it.
    Q_INVOKABLE void connectNow();

signals:
    void serverReady();
    void saveFailed(const QString& message);

private:
    QPointer<PrivateServerNotifier> m_notifier;
    QString m_pendingName; // the job this page started
    QString m_readyName;   // the server it added
};

// The join page's logic: one per open page.
class JoinPrivateServerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit JoinPrivateServerModel(QObject* parent = nullptr);
    JoinPrivateServerModel(PrivateServerNotifier* notifier, QObject* parent);

    // The name a link proposes ("alias" with "-" read as blanks) and its access key.
    Q_INVOKABLE static QString initialName(const QVariantMap& deepLinkData);
    Q_INVOKABLE static QString initialAccessKey(const QVariantMap& deepLinkData);
    Q_INVOKABLE bool canJoin(const QString& accessKey, const QString& name) const;
    // "" when the nickname may be used; the reason otherwise (taken by another server).
    Q_INVOKABLE QString nameProblem(const QString& name) const;
    // The clipboard's text, "" when empty (the field then keeps its text).
    Q_INVOKABLE QString pastedAccessKey() const;
    // Starts joining; only ever from the user's press, behind the trust warning.
    Q_INVOKABLE void joinServer(const QString& accessKey, const QString& name);

signals:
    void serverReady();
    void joinFailed(const QString& message);
    void saveFailed(const QString& message);

private:
    QPointer<PrivateServerNotifier> m_notifier;
    QString m_pendingName; // the job this page started
};

// The management page's logic: the invitation it made last (kept while the page is open),
// sharing and removal.
class ManagePrivateServerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString aliasDraft MEMBER m_aliasDraft NOTIFY aliasDraftChanged)
public:
    explicit ManagePrivateServerModel(QObject* parent = nullptr);
    ManagePrivateServerModel(PrivateServerNotifier* notifier, ManageServerNotifier* servers, QObject* parent);

    // The claims of a signed token's payload, read without checking the signature.
    static std::optional<QJsonObject> decodeClaims(const QString& token);

    // Shares at once with the kept invitation; false when there is none usable (ask for an
    // alias then).
    Q_INVOKABLE bool shareAccessKey(const QString& serverName);
    // Asks the core for an invitation under `alias` (trimmed) and shares it.
    Q_INVOKABLE void generateAccessKey(const QString& serverName, const QString& alias);
    Q_INVOKABLE void deleteServer(const QString& serverName);

    QString cachedInvitation() const { return m_invitation; }

signals:
    void aliasDraftChanged();
    void inviteFailed(const QString& message);

private:
    const PrivateServerEntity* ownServer(const QString& serverName) const;
    bool shareWith(const PrivateServerEntity& server, const QString& invitation);

    QPointer<PrivateServerNotifier> m_notifier;
    QPointer<ManageServerNotifier> m_servers;
    QString m_invitation;
    QString m_aliasDraft;
};
