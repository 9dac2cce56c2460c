#include "features/split_tunneling/domain_input.h"

#include "core/utils/domain_utils.h"

#include <QRegularExpression>

namespace {
// The reduced domain is a registrable domain, whose public suffix may have several labels
// ("bbc.co.uk"); the one-suffix rule alone would refuse every such domain.
bool isValidReducedDomain(const QString& domain)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(?!-)[A-Za-z0-9-]{1,63}(?<!-)(?:\\.[A-Za-z]{2,63})*\\.[A-Za-z]{2,6}")));
    return DomainUtils::isValidDomainOrIP(domain) || pattern.match(domain).hasMatch();
}
} // namespace

DomainInputResult DomainInput::validateAndExtractDomain(const QString& text, const QList<Website>& current)
{
    DomainInputResult result;
    const QString input = text.trimmed();
    if (input.isEmpty()) {
        result.errors.append(kEmptyInput);
        return result;
    }
    QStringList parts;
    for (const QString& raw : input.split(QLatin1Char(','))) {
        const QString part = raw.trimmed();
        if (!part.isEmpty() && !parts.contains(part))
            parts.append(part);
    }
    for (const QString& part : parts) {
        QString domain;
        try {
            domain = DomainUtils::extractDomain(part);
        } catch (const std::exception&) {
            result.errors.append(kInvalidDomain);
            continue;
        }
        if (!isValidReducedDomain(domain))
            result.errors.append(kInvalidDomain);
        else if (current.contains(Website{0, domain}))
            result.errors.append(domain + QStringLiteral(" already added"));
        else
            result.websites.append(Website{0, domain});
    }
    result.clearField = !result.websites.isEmpty();
    if (!result.errors.isEmpty())
        result.websites.clear();
    return result;
}
