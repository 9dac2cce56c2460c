#pragma once

#include "core/common/result.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Where links reach the program: the one it was started with (its command-line argument, as
// the desktop's handler for the halvix: scheme passes it) and those that later starts hand
// over to the running instance. Only links of the program's own scheme and https links on
// the product's web host are passed on; anything else is dropped.
class DeepLinkSource : public QObject {
    Q_OBJECT
public:
    // Longest link text accepted.
    static constexpr qsizetype kMaxLinkLength = 8192;

    static DeepLinkSource& instance();

    // The link among the program's arguments (the first one that is not an option).
    static std::optional<QString> linkFromArguments(const QStringList& arguments);
    // Whether the program handles links of this form.
    static bool isAcceptedLink(const QString& link);
    // An https link whose host is the product's web host, with or without a "www." prefix.
    static bool isProductWebLink(const QUrl& url);

    void setInitialLink(const std::optional<QString>& link) { m_initialLink = link; }
    // The start link, once; a failure when the program was started with something that is
    // not a link it handles.
    Result<std::optional<QString>> takeInitialLink();

    // A link from outside while the program runs; emitted when it is accepted. Links that
    // arrive before anything listens (the program is still starting) are kept, in order, and
    // emitted once the first listener connects.
    void receive(const QString& link);

    // How many links are kept while nobody listens; beyond it the oldest go.
    static constexpr qsizetype kMaxWaitingLinks = 16;

signals:
    void linkReceived(const QString& link);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void emitWaitingLinks();

    std::optional<QString> m_initialLink;
    QStringList m_waiting;
};
