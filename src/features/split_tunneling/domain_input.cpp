/*
 * Turns the text of the website field into websites to add, messages to show and the text to leave
 * in the field. Entries are split and deduplicated, then each is sorted into new, already added or
 * invalid, and the messages are built last.
 */
#include "features/split_tunneling/domain_input.h"

#include "core/localization/localization.h"
#include "core/utils/domain_utils.h"

DomainInputResult DomainInput::validateAndExtractDomain(const QString& text, const QList<Website>& current)
{
    DomainInputResult result;
    result.fieldText = text;
    const QString input = text.trimmed();
    if (input.isEmpty()) {
        result.errors.append(Localization::i18n(QStringLiteral("enter_url_or_domain")));
        return result;
    }
    // Blank and repeated entries drop out: "a.com, ,b.com,a.com" leaves a.com and b.com.
    QStringList parts;
    for (const QString& raw : input.split(QLatin1Char(','))) {
        const QString part = raw.trimmed();
        if (!part.isEmpty() && !parts.contains(part))
            parts.append(part);
    }
    QStringList invalid;
    QStringList alreadyAdded;
    for (const QString& part : parts) {
        const QString domain = DomainUtils::hostToExclude(part);
        if (domain.isEmpty())
            invalid.append(part);
        else if (current.contains(Website{0, domain}))
            alreadyAdded.append(domain);
        else
            result.websites.append(Website{0, domain});
    }
    if (!invalid.isEmpty())
        result.errors.append(Localization::fill(Localization::i18n(QStringLiteral("invalid_domains")),
                                                {invalid.join(QStringLiteral(", "))}));
    for (const QString& domain : alreadyAdded)
        result.errors.append(Localization::fill(Localization::i18n(QStringLiteral("domain_already_added")), {domain}));
    if (!result.websites.isEmpty())
        result.fieldText = invalid.join(QStringLiteral(", "));
    return result;
}
