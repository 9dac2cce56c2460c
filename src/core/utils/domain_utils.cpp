/*
 * Checks host names and addresses, and reduces links to their registrable domain with libpsl's
 * public suffix list. hostToExclude ties the parts together: it handles a lone IPv6 address
 * itself, sends other text through extractDomain and accepts the result only if isValidHost does.
 * Both of those share one suffix list and have a fallback for when there is none.
 */
#include "core/utils/domain_utils.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <libpsl.h>

namespace DomainUtils {

namespace {
// Loaded on first use and kept for the rest of the run. The result is null when libpsl has no
// built-in list either, so callers must test it.
const psl_ctx_t* publicSuffixes()
{
    // The newer of the system's list and the one built into libpsl.
    static const psl_ctx_t* ctx = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return ctx;
}

bool isAsciiLabel(QStringView label)
{
    if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
        return false;
    return std::all_of(label.begin(), label.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
}
} // namespace

// The lookahead and lookbehind refuse a hyphen at either end of the label, as in "-a.com" and
// "a-.com". The suffix takes letters only, so an "xn--" top-level label fails here.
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

    // The encoded form is pure ASCII, so the Latin-1 conversion below loses nothing.
    const QString host = url.host(QUrl::FullyEncoded);
    // Addresses must leave before the suffix lookup, which would treat their groups as labels of a
    // name.
    if (!QHostAddress(host).isNull() || !publicSuffixes())
        return host;
    const QByteArray ascii = host.toLatin1();
    // The result points into the buffer of "ascii", so it must be copied into a QString before
    // that array goes.
    const char* registrable = psl_registrable_domain(publicSuffixes(), ascii.constData());
    return registrable ? QString::fromLatin1(registrable) : host;
}

bool isValidHost(const QString& text)
{
    const QHostAddress address(text);
    // Being parsed as IPv4 is not enough: the text must also have all four decimal groups.
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return isValidIPv4(text);
    // A scope, as in "fe80::1%eth0", ties the address to one local interface, so such text is
    // refused.
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return address.scopeId().isEmpty();

    if (text.size() > 253)
        return false;
    const QStringList labels = text.split(QLatin1Char('.'));
    // At least two labels are needed, so "localhost" fails. An empty label fails too, which rules
    // out "a..com" and the trailing dot of "example.com.".
    if (labels.size() < 2 || !std::all_of(labels.begin(), labels.end(), [](const QString& l) { return isAsciiLabel(l); }))
        return false;
    // An "xn--" label that does not decode is no internationalised name.
    const QByteArray ascii = text.toLower().toLatin1();
    // The name must survive decoding and encoding unchanged. It is lower-cased first, or capitals
    // alone could make the two sides differ.
    if (QUrl::toAce(QUrl::fromAce(ascii)) != ascii)
        return false;
    const QByteArray topLevel = labels.last().toLower().toLatin1();
    if (!publicSuffixes())
        return std::all_of(topLevel.begin(), topLevel.end(), [](char c) { return c >= 'a' && c <= 'z'; })
               && topLevel.size() >= 2;
    // Without the implicit "*" rule an unknown top-level label is no suffix.
    return psl_is_public_suffix2(publicSuffixes(), topLevel.constData(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
}

QString hostToExclude(const QString& text)
{
    QString bare = text.trimmed();
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    // An address alone: with "https://" in front its first group would be read as the host.
    if (bare.contains(QLatin1Char(':'))) {
        const QHostAddress address(bare);
        // Text with a colon that is no IPv6 address, such as "example.com:8443", goes on to
        // extractDomain, which drops the port.
        if (address.protocol() == QAbstractSocket::IPv6Protocol)
            return address.scopeId().isEmpty() ? address.toString() : QString();
    }
    QString host;
    try {
        host = extractDomain(text.trimmed());
    } catch (const InvalidLinkError&) {
        return {};
    }
    const QHostAddress address(host);
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        host = address.toString();
    return isValidHost(host) ? host.toLower() : QString();
}

} // namespace DomainUtils
