// The readers of link texts that come from outside the program (start arguments, later
// starts, the web). They touch no program state, so they are kept apart from the handlers.
#include "core/common/app_secrets.h"
#include "core/deeplink/deep_link_handler.h"
#include "core/deeplink/deep_link_source.h"
#include "core/deeplink/single_instance.h"

#include <QUrl>
#include <charconv>

namespace {
// The widest span of time a point in time may lie from 1970, in seconds (100 million days).
constexpr qint64 kMaxEpochSeconds = 8'640'000'000'000;

QString decodeQueryComponent(QString text)
{
    // The '+' has to be replaced before percent-decoding: `a+b%2Bc` becomes `a b%2Bc` and then `a
    // b+c`. In the other order the encoded plus would end up as a space too.
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}
} // namespace

std::optional<QString> DeepLinkSource::linkFromArguments(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments.at(i).startsWith(QLatin1Char('-')))
            return arguments.at(i);
    return std::nullopt;
}

bool DeepLinkSource::isAcceptedLink(const QString& link)
{
    if (link.size() > kMaxLinkLength)
        return false;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    return url.scheme() == QLatin1String("halvix") || isProductWebLink(url);
}

bool DeepLinkSource::isProductWebLink(const QUrl& url)
{
    const QString webHost = AppSecrets::webHost().toLower();
    const QString host = url.host().toLower();
    // Without the isEmpty check, an https URL with no host would match when no web host is set.
    return url.scheme() == QLatin1String("https") && !webHost.isEmpty()
        && (host == webHost || host == QStringLiteral("www.") + webHost);
}

QString DeepLinkHandler::buildPrivateServerAccessKey(const QUrl& link, const QString& linkText)
{
    if (!DeepLinkSource::isProductWebLink(link))
        return linkText;
    // mid(1) drops the path's leading slash, so `/private-server` with query `ip=a` gives
    // `halvix//private-server?ip=a`.
    QString key = QStringLiteral("halvix//") + link.path(QUrl::FullyEncoded).mid(1);
    if (link.hasQuery())
        key += QLatin1Char('?') + link.query(QUrl::FullyEncoded);
    return key;
}

DeepLinkHandler::Parameters DeepLinkHandler::queryParameters(const QUrl& link)
{
    Parameters params;
    // Split while still encoded, so that a `%26` or `%3D` inside a value is not taken for a
    // separator.
    const QString query = link.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return params;
    for (const QString& item : query.split(QLatin1Char('&'))) {
        // Only the first '=' separates: `a=b=c` gives the name `a` and the value `b=c`. An item
        // such as `=x` has no name and is skipped; a bare `a` gets a null value.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq == 0 || item.isEmpty())
            continue;
        if (eq < 0)
            params.insert(decodeQueryComponent(item), QString());
        else
            params.insert(decodeQueryComponent(item.left(eq)), decodeQueryComponent(item.mid(eq + 1)));
    }
    return params;
}

QString DeepLinkHandler::withoutQuery(const QString& link)
{
    QUrl url(link);
    if (!url.hasQuery())
        return link;
    // An empty but non-null query keeps the '?', so the log still shows that the link had one.
    url.setQuery(QStringLiteral(""));
    return url.toString();
}

std::optional<qint64> DeepLinkHandler::expiryMsecsSinceEpoch(const std::optional<QString>& exp)
{
    if (!exp)
        return std::nullopt;
    QByteArray digits = exp->trimmed().toLatin1();
    // from_chars takes a minus sign but no plus, so one leading plus is removed. `+-5` is left
    // whole and fails to parse; stripped, it would pass as -5.
    if (digits.startsWith('+') && !digits.startsWith("+-"))
        digits.remove(0, 1);
    qint64 seconds = 0;
    const char* end = digits.constData() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.constData(), end, seconds);
    // Comparing ptr with end refuses trailing text such as `12x`; ec reports missing digits and
    // numbers too large for 64 bits.
    if (digits.isEmpty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    // Checked before the multiplication below, which therefore cannot overflow.
    if (seconds > kMaxEpochSeconds || seconds < -kMaxEpochSeconds)
        return std::nullopt;
    return seconds * 1000;
}

SingleInstance::Message SingleInstance::readMessage(const QByteArray& received)
{
    // UTF-8 takes at most four bytes a character; the line's end comes after.
    constexpr qsizetype kMaxBytes = DeepLinkSource::kMaxLinkLength * 4 + 1;
    const qsizetype end = received.indexOf('\n');
    // Without a line end the rest may still be on its way, unless more than 8192 * 4 + 1 = 32769
    // bytes have come already.
    if (end < 0)
        return {received.size() > kMaxBytes ? Message::Kind::refused : Message::Kind::incomplete, {}};
    if (end > kMaxBytes)
        return {Message::Kind::refused, {}};
    const QString link = QString::fromUtf8(received.constData(), end).trimmed();
    // The byte limit alone is too loose: 9000 ASCII characters pass it but exceed the 8192
    // allowed.
    if (link.size() > DeepLinkSource::kMaxLinkLength)
        return {Message::Kind::refused, {}};
    return {Message::Kind::link, link};
}
