#include "core/utils/domain_utils.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>
#include <libpsl.h>

namespace DomainUtils {

namespace {
const psl_ctx_t* publicSuffixes()
{
    // The newer of the system's list and the one built into libpsl.
    static const psl_ctx_t* ctx = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return ctx;
}
} // namespace

bool isValidDomain(const QString& text)
{
    // Anchored at the very end: "$" alone would also accept a trailing line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(?!-)[A-Za-z0-9-]{1,63}(?<!-)\\.[A-Za-z]{2,6}")));
    return pattern.match(text).hasMatch();
}

bool isValidIPv4(const QString& text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(?:[0-9]{1,3}\\.){3}[0-9]{1,3}")));
    if (!pattern.match(text).hasMatch())
        return false;
    const auto parts = text.split(QLatin1Char('.'));
    return std::all_of(parts.begin(), parts.end(), [](const QString& p) { return p.toInt() < 256; });
}

bool isValidDomainOrIP(const QString& text) { return isValidDomain(text) || isValidIPv4(text); }

QString extractDomain(const QString& text)
{
    QString link = text;
    if (!link.startsWith(QLatin1String("http://")) && !link.startsWith(QLatin1String("https://")))
        link.prepend(QLatin1String("https://"));
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw InvalidLinkError(("Invalid link " + text + ": " + url.errorString()).toStdString());

    const QString host = url.host(QUrl::FullyEncoded);
    if (!QHostAddress(host).isNull() || !publicSuffixes())
        return host;
    const QByteArray ascii = host.toLatin1();
    const char* registrable = psl_registrable_domain(publicSuffixes(), ascii.constData());
    return registrable ? QString::fromLatin1(registrable) : host;
}

} // namespace DomainUtils
